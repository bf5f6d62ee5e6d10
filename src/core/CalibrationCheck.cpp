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
    t.lowCounts = int(std::ceil((centre - volts) / kUnipolarVoltsPerCount));
    t.highCounts = int(std::floor((centre + volts) / kUnipolarVoltsPerCount));
    t.targetLow = t.targetHigh = centre;
    return t;
}

const StepTolerance kSteps[4] = {
    // Reads 0.000: one count either side is as close as the converter's noise allows.
    {1, true, kBipolarVoltsPerCount, -1, 1, 0.0, 0.0},
    // Flickers between 0.000 and 0.003: the offset sits between count 0 and count 1.
    {2, false, kUnipolarVoltsPerCount, 0, 1, 0.0, 0.003},
    // As close to 9.900 as it gets: 9.900 V lies between counts 2027 and 2028.
    {3, true, kBipolarVoltsPerCount, 2027, 2028, 9.9, 9.9},
    unipolarWithin(4, 9.95, 0.010),
};

} // namespace

const StepTolerance* stepTolerance(int step) {
    return step >= 1 && step <= 4 ? &kSteps[step - 1] : nullptr;
}

QString targetText(const StepTolerance& t, const QString& decimalPoint) {
    QString s = formatVolts(t.targetLow, decimalPoint);
    if (t.targetHigh != t.targetLow)
        s += QStringLiteral(" to ") + formatVolts(t.targetHigh, decimalPoint);
    return s + QStringLiteral(" V");
}

QString toleranceText(const StepTolerance& t, const QString& decimalPoint) {
    return formatVolts(t.lowVolts(), decimalPoint) + QStringLiteral(" to ") +
           formatVolts(t.highVolts(), decimalPoint) + QStringLiteral(" V");
}

Verdict judge(const StepTolerance& t, int averageCounts, bool allSamplesGood) {
    if (!allSamplesGood)
        return Verdict::NoReading;
    return averageCounts >= t.lowCounts && averageCounts <= t.highCounts ? Verdict::InTolerance
                                                                         : Verdict::OutOfTolerance;
}

QString verdictText(Verdict v) {
    switch (v) {
    case Verdict::InTolerance:
        return QStringLiteral("In tolerance");
    case Verdict::OutOfTolerance:
        return QStringLiteral("Out of tolerance");
    case Verdict::NoReading:
        break;
    }
    return QStringLiteral("No reading");
}

double noiseCounts(std::span<const int> samples) {
    if (samples.size() < 2)
        return std::numeric_limits<double>::quiet_NaN();
    double mean = 0;
    for (int s : samples)
        mean += s;
    mean /= double(samples.size());
    double squares = 0;
    for (int s : samples)
        squares += (s - mean) * (s - mean);
    return std::sqrt(squares / double(samples.size() - 1));
}

} // namespace core
