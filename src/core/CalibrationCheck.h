#pragma once
// Judging a calibration step's reading: the band of averages each step accepts, the verdict
// and the noise of one pass.

#include <QString>
#include <cstdint>
#include <span>

namespace core {

// The wizard's title of each measurement step, 1..4.
inline constexpr const char* kStepTitles[4] = {"Adjust Bipolar Offset RP1",
                                               "Adjust Unipolar Offset RP2", "Adjust Unipolar RP3",
                                               "Adjust Gain RP3"};

enum class Verdict : uint8_t {
    InTolerance,
    OutOfTolerance,
    NoReading, // a sample of the pass failed, so its average means nothing
};

struct StepTolerance {
    int step = 0;
    bool bipolar = true;
    double voltsPerCount = 0;
    int lowCounts = 0; // accepted averages, both ends included
    int highCounts = 0;
    double targetLow = 0; // volts, as the step's instruction puts it
    double targetHigh = 0;
    double lowVolts() const { return lowCounts * voltsPerCount; }
    double highVolts() const { return highCounts * voltsPerCount; }
};

// The four measurement steps (1..4); nullptr for any other step.
const StepTolerance* stepTolerance(int step);

// "0.000 V" or "0.000 to 0.003 V"; the accepted band as "-0.005 to 0.005 V".
QString targetText(const StepTolerance& t, const QString& decimalPoint);
QString toleranceText(const StepTolerance& t, const QString& decimalPoint);

Verdict judge(const StepTolerance& t, int averageCounts, bool allSamplesGood);
QString verdictText(Verdict v);

// Sample standard deviation of the good samples, in counts; NaN for fewer than two.
double noiseCounts(std::span<const int> samples);

} // namespace core
