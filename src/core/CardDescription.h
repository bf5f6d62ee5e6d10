#pragma once
// The installed-cards list's description of one card of the family.

#include <QString>
#include <cstdint>

namespace core {

constexpr uint32_t kDeviceRX7430 = 0xACA8;
constexpr uint32_t kDeviceRX7430A = 0xACA9;

// Two lines (model, then base address in upper-case hex, at least four digits); empty for a
// device id outside the family.
QString cardDescription(uint32_t deviceId, uint32_t base);

} // namespace core
