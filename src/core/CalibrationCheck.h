#pragma once
// Judging a calibration step's reading: the band each step accepts, the verdict on the exact
// mean of the good samples, step 2's flicker rule, and the statistics of a set of conversions.

#include <QString>
#include <cstdint>
#include <span>

namespace core {

// The wizard's title of each measurement step, 1..4.
inline constexpr const char* kStepTitles[4] = {"Adjust Bipolar Offset RP1",
                                               "Adjust Unipolar Offset RP2", "Adjust Unipolar RP3",
                                               "Adjust Gain RP3"};

// How each verdict is reached, in the words of the record.
inline constexpr const char* kDecisionRule =
    "simple acceptance: the exact mean within the band, no guard band";
// What step 2 needs besides, as it reads 0 for any offset below zero.
inline constexpr const char* kFlickerRule =
    "the passes of that second showing both 0 and 1 count and none higher";

enum class Verdict : uint8_t {
    InTolerance,
    OutOfTolerance,
    NoReading,   // a sample failed, so there is no mean to judge
    CannotJudge, // step 2 reads 0 only: the offset may lie anywhere below the range
};

struct StepTolerance {
    int step = 0;
    bool bipolar = true;
    double voltsPerCount = 0;
    int lowCounts = 0; // accepted means, both ends included
    int highCounts = 0;
    double targetLow = 0; // volts, as the step's instruction puts it
    double targetHigh = 0;
    double lowVolts() const { return lowCounts * voltsPerCount; }
    double highVolts() const { return highCounts * voltsPerCount; }
    // Half a count: what a single conversion cannot tell apart.
    double resolutionVolts() const { return voltsPerCount / 2; }
    QString rangeText() const;
};

// The four measurement steps (1..4); nullptr for any other step.
const StepTolerance* stepTolerance(int step);
// Step 3's confirmation at -9.900 V: the mirror of step 3's band.
const StepTolerance& negativeCheckTolerance();

// "0.000 V" or "0.000 to 0.003 V"; the accepted band as "-0.005 to 0.005 V".
QString targetText(const StepTolerance& t, const QString& decimalPoint);
QString toleranceText(const StepTolerance& t, const QString& decimalPoint);

// The exact mean (sum / n of the good samples, in counts) against the band.
Verdict judge(const StepTolerance& t, double meanCounts, bool allSamplesGood);
// Step 2: the whole counts the passes of the last second read, and the exact mean of their
// conversions. In tolerance only when both 0 and 1 occur, nothing above 1, and the mean lies in
// step 2's band: the truncated passes still show 1 for a mean of 1.9, which the band does not
// hold. 0 alone cannot be judged, as the range ends there.
Verdict judgeFlicker(std::span<const int> passCounts, double meanCounts);
QString verdictText(Verdict v);

struct SampleStats {
    int n = 0;
    double mean = 0;   // counts; NaN without samples
    double sd = 0;     // of single conversions, counts; NaN for fewer than two
    double sdMean = 0; // of the mean, sd / sqrt(n)
};
SampleStats sampleStats(std::span<const int> samples);

// Sample standard deviation of the good samples, in counts; NaN for fewer than two.
double noiseCounts(std::span<const int> samples);

} // namespace core
