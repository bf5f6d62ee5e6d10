/*
 * Keeps a sliding one-second list of passes, each with its good samples, failed count and shown
 * counts. add appends to the list, trims it, and restarts it after a pause; the queries read only
 * what it holds. steady also needs a full second since the last restart, whose time restart and
 * add set.
 */
#include "RecentReadings.h"

#include <cmath>

namespace core {

void RecentReadings::restart(qint64 ms) {
    passes_.clear();
    enteredMs_ = ms;
}

void RecentReadings::add(qint64 ms, std::span<const int> goodSamples, int failedSamples,
                         int shownCounts) {
    // The gap is measured from the newest pass, or from entering when there is none. For example,
    // entered at 0 with a first pass at 600 restarts, so the second is counted from 600.
    if (ms - (passes_.isEmpty() ? enteredMs_ : passes_.last().ms) > kPauseMs)
        restart(ms);
    passes_.append(
        {ms, QList<int>(goodSamples.begin(), goodSamples.end()), failedSamples, shownCounts});
    qsizetype old = 0;
    // Passes at or before ms − 1000 are dropped; the pass just added always stays.
    while (old < passes_.size() && passes_[old].ms <= ms - kWindowMs)
        ++old;
    passes_.remove(0, old);
}

bool RecentReadings::steady(qint64 nowMs) const {
    if (passes_.isEmpty() || nowMs - enteredMs_ < kWindowMs || anyFailed())
        return false;
    double sum = 0;
    for (const Pass& p : passes_)
        sum += sampleStats(p.good).mean;
    const double mean = sum / double(passes_.size());
    for (const Pass& p : passes_)
        if (std::abs(sampleStats(p.good).mean - mean) > kSteadyCounts)
            return false;
    return true;
}

bool RecentReadings::anyFailed() const {
    for (const Pass& p : passes_)
        if (p.failed > 0 || p.good.isEmpty())
            return true;
    return false;
}

SampleStats RecentReadings::stats() const {
    QList<int> all;
    for (const Pass& p : passes_)
        all += p.good;
    return sampleStats(all);
}

Verdict RecentReadings::flicker() const {
    if (anyFailed())
        return Verdict::NoReading;
    QList<int> shown;
    for (const Pass& p : passes_)
        shown << p.shown;
    return judgeFlicker(shown, stats().mean);
}

} // namespace core
