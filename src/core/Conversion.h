#pragma once
// Decoding and display of the card's 12-bit converter results.

#include <QString>
#include <cstdint>

namespace core {

// Bipolar results are 12-bit two's complement; bits 12..15 are only forced on for negatives.
inline int16_t decodeBipolar(uint16_t word) {
    if (word & 0x0800)
        word |= 0xF000;
    return static_cast<int16_t>(word);
}

inline uint16_t decodeUnipolar(uint16_t word) {
    return word & 0x0FFF;
}

// Five samples summed in 16 bits (wrapping); bipolar sums are signed and truncate toward zero.
inline int averageOfFive(uint16_t sum, bool bipolar) {
    return bipolar ? static_cast<int16_t>(sum) / 5 : sum / 5;
}

constexpr double kBipolarVoltsPerCount = 10.0 / 2048;
constexpr double kUnipolarVoltsPerCount = 10.0 / 4096;

// Three decimals, halves away from zero, the given decimal separator.
QString formatVolts(double volts, const QString& decimalPoint);

} // namespace core
