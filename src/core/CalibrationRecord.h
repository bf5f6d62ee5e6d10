#pragma once
// What a calibration run found and left: per step the first reading (as found) and the latest
// (as left), the recent trend of its averages, and the card it was taken on.

#include "CalibrationCheck.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <cmath>
#include <cstdint>
#include <limits>

namespace core {

struct Reading {
    int counts = 0;
    double volts = 0;
    double noise = std::numeric_limits<double>::quiet_NaN(); // counts
    Verdict verdict = Verdict::NoReading;
};

struct TrendPoint {
    qint64 ms = 0; // on the record's own clock
    double volts = 0;
};

struct StepEntry {
    bool measured = false;
    Reading asFound;
    Reading asLeft;
    QList<TrendPoint> trend; // the last kTrendMs of averages
};

class CalibrationRecord {
public:
    static constexpr qint64 kTrendMs = 10000;

    // A new run: forgets every reading.
    void start(const QDateTime& when, const QString& card, uint16_t base, bool simulated);
    // A reading of a measurement step (1..4) taken `ms` into the run. Going back to a step
    // keeps what it was found at; only the card as first seen counts as found.
    void add(int step, const Reading& reading, qint64 ms);

    bool anyMeasured() const;
    const StepEntry& entry(int step) const; // step 1..4

    QDateTime startedAt() const { return startedAt_; }
    QString card() const { return card_; }
    uint16_t base() const { return base_; }
    QString baseText() const; // upper-case hex, at least four digits
    bool simulated() const { return simulated_; }

    // A header row, then one row per measured step, the step number first. Every volts field is
    // one number: a step whose target is a range gives its two ends.
    QString csv() const;

private:
    QDateTime startedAt_;
    QString card_;
    uint16_t base_ = 0;
    bool simulated_ = false;
    StepEntry steps_[4];
};

} // namespace core
