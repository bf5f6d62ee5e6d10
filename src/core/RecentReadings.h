#pragma once
// The readings of the last second of a calibration step: whether they are steady enough to be
// captured, the statistics of their conversions, and step 2's flicker verdict.

#include "CalibrationCheck.h"

#include <QList>
#include <QtGlobal>

#include <span>

namespace core {

class RecentReadings {
public:
    static constexpr qint64 kWindowMs = 1000;
    // A reading further than this from the mean of the second's readings is not steady.
    static constexpr double kSteadyCounts = 2.0;
    // Passes further apart than this were held up (a dialog open, the program busy): the
    // second starts again, as the readings before the pause say nothing about those after it.
    static constexpr qint64 kPauseMs = 500;

    // The step is entered (again) at `ms`: nothing read yet.
    void restart(qint64 ms);
    // One pass at `ms`: its good samples, how many failed, and the whole counts it showed. After
    // a pause the second starts again with it.
    void add(qint64 ms, std::span<const int> goodSamples, int failedSamples, int shownCounts);

    // A full second has been read since the step was entered, no sample of it failed, and the
    // exact mean of every pass lies within kSteadyCounts of the mean of those means.
    bool steady(qint64 nowMs) const;
    bool anyFailed() const;
    // Every good conversion of the second, pooled.
    SampleStats stats() const;
    // The step 2 rule on the counts the passes showed.
    Verdict flicker() const;
    int passes() const { return int(passes_.size()); }

private:
    struct Pass {
        qint64 ms = 0;
        QList<int> good;
        int failed = 0;
        int shown = 0;
    };
    QList<Pass> passes_;
    qint64 enteredMs_ = 0;
};

} // namespace core
