/*
 * Holds the tolerance of each of the four calibration steps and of step 3's negative check as
 * bands of converter counts. It judges a mean in counts against a band, judges step 2 by which
 * counts its passes showed, and computes the sample statistics the certificate prints. Bands are
 * inclusive at both ends.
 */
#include "CalibrationCheck.h"

#include "Conversion.h"

#include <cmath>
#include <limits>

namespace core {

namespace {

// Averages within `volts` of `centre` on the unipolar scale.
StepTolerance unipolarWithin(int step, double centre, double volts) {
    StepTolerance t;
    t.step = step;
    t.bipolar = false;
    t.voltsPerCount = kUnipolarVoltsPerCount;
    // Rounding the low end up and the high end down keeps only those counts whose voltage lies
    // within `volts` of `centre`.
    t.lowCounts = int(std::ceil((centre - volts) / kUnipolarVoltsPerCount));
    t.highCounts = int(std::floor((centre + volts) / kUnipolarVoltsPerCount));
    t.targetLow = t.targetHigh = centre;
    return t;
}

// Indexed by step - 1. Fields run in order: step, bipolar, volts per count, low and high counts,
// and the low and high target in volts.
const StepTolerance kSteps[4] = {
    // Reads 0.000: one count either side is as close as the converter's noise allows.
    {1, true, kBipolarVoltsPerCount, -1, 1, 0.0, 0.0},
    // Flickers between 0.000 and 0.003: the offset sits between count 0 and count 1.
    {2, false, kUnipolarVoltsPerCount, 0, 1, 0.0, 0.003},
    // As close to 9.900 as it gets: 9.900 V lies between counts 2027 and 2028.
    {3, true, kBipolarVoltsPerCount, 2027, 2028, 9.9, 9.9},
    unipolarWithin(4, 9.95, 0.010),
};

// Counts -2028 and -2027 lie either side of -9.900 V, as 2027 and 2028 do of 9.900 V.
const StepTolerance kNegativeCheck{3, true, kBipolarVoltsPerCount, -2028, -2027, -9.9, -9.9};

} // namespace

QString StepTolerance::rangeText() const {
    return bipolar ? QStringLiteral("bipolar") : QStringLiteral("unipolar");
}

const StepTolerance* stepTolerance(int step) {
    // Any step outside 1..4, including 0, gives nullptr.
    return step >= 1 && step <= 4 ? &kSteps[step - 1] : nullptr;
}

const StepTolerance& negativeCheckTolerance() {
    return kNegativeCheck;
}

QString targetText(const StepTolerance& t, const QString& decimalPoint) {
    QString s = formatVolts(t.targetLow, decimalPoint);
    // Only step 2 has two different ends and shows as a range. The others show a single target.
    if (t.targetHigh != t.targetLow)
        s += QStringLiteral(" to ") + formatVolts(t.targetHigh, decimalPoint);
    return s + QStringLiteral(" V");
}

QString toleranceText(const StepTolerance& t, const QString& decimalPoint) {
    return formatVolts(t.lowVolts(), decimalPoint) + QStringLiteral(" to ") +
           formatVolts(t.highVolts(), decimalPoint) + QStringLiteral(" V");
}

// Both ends are inclusive. With step 3's band of 2027..2028, a mean of 2027.4 is in tolerance and
// 2026.9 is out. A bad sample or a NaN mean gives NoReading before the band is looked at.
Verdict judge(const StepTolerance& t, double meanCounts, bool allSamplesGood) {
    if (!allSamplesGood || std::isnan(meanCounts))
        return Verdict::NoReading;
    return meanCounts >= t.lowCounts && meanCounts <= t.highCounts ? Verdict::InTolerance
                                                                   : Verdict::OutOfTolerance;
}

// Any pass count outside 0..1 is out of tolerance at once. Seeing both 0 and 1 means the offset
// flickers, and the mean is then judged against step 2's band. Only zeros cannot be judged,
// because the reading sits at the bottom of the range. Only ones is out of tolerance.
Verdict judgeFlicker(std::span<const int> passCounts, double meanCounts) {
    if (passCounts.empty() || std::isnan(meanCounts))
        return Verdict::NoReading;
    bool zero = false, one = false;
    for (int c : passCounts) {
        if (c > 1 || c < 0)
            return Verdict::OutOfTolerance;
        (c == 0 ? zero : one) = true;
    }
    if (zero && one)
        return judge(kSteps[1], meanCounts, true);
    return zero ? Verdict::CannotJudge : Verdict::OutOfTolerance;
}

QString verdictText(Verdict v) {
    switch (v) {
    case Verdict::InTolerance:
        return QStringLiteral("In tolerance");
    case Verdict::OutOfTolerance:
        return QStringLiteral("Out of tolerance");
    case Verdict::CannotJudge:
        return QStringLiteral("Cannot judge: the reading is at the bottom of the range");
    case Verdict::NoReading:
        break;
    }
    return QStringLiteral("No reading");
}

SampleStats sampleStats(std::span<const int> samples) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    SampleStats s;
    s.n = int(samples.size());
    // No samples gives n = 0 with the mean and both spreads NaN.
    if (samples.empty())
        return {0, nan, nan, nan};
    double sum = 0;
    for (int v : samples)
        sum += v;
    s.mean = sum / double(s.n);
    // A single sample has a mean but no spread, so both deviations are NaN.
    if (s.n < 2) {
        s.sd = s.sdMean = nan;
        return s;
    }
    double squares = 0;
    for (int v : samples)
        squares += (v - s.mean) * (v - s.mean);
    // The sample deviation divides by n - 1. For {0, 1, 1, 2} the mean is 1 and the squares sum to
    // 2, so sd = √(2/3) ≈ 0.816 and sdMean = 0.816 / √4 ≈ 0.408.
    s.sd = std::sqrt(squares / double(s.n - 1));
    s.sdMean = s.sd / std::sqrt(double(s.n));
    return s;
}

double noiseCounts(std::span<const int> samples) {
    // The single-conversion deviation, NaN for fewer than two samples.
    return sampleStats(samples).sd;
}

} // namespace core
