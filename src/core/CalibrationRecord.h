#pragma once
// What a calibration run found and left: per step the captures the technician took (as found,
// as left, and step 3's -9.900 V check), the trend of its readings, the card, the reference
// used and who calibrated, and the record's own identity.

#include "CalibrationCheck.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <cmath>
#include <cstdint>
#include <limits>

namespace core {

// The reading of one pass, as the calibration panel shows it.
struct Reading {
    int n = 0;                                                    // good conversions
    double meanCounts = std::numeric_limits<double>::quiet_NaN(); // exact mean
    double volts = std::numeric_limits<double>::quiet_NaN();
    double noise = std::numeric_limits<double>::quiet_NaN(); // SD of single conversions, counts
    Verdict verdict = Verdict::NoReading;
};

// A point the technician took: the conversions of the last second, pooled.
struct Capture {
    bool taken = false;
    QDateTime at;
    int n = 0;
    double meanCounts = 0;
    double sdCounts = std::numeric_limits<double>::quiet_NaN();     // single conversions
    double sdMeanCounts = std::numeric_limits<double>::quiet_NaN(); // of the mean
    Verdict verdict = Verdict::NoReading;
};

enum class CapturePoint : uint8_t { AsFound, AsLeft, NegativeCheck };

struct TrendPoint {
    qint64 ms = 0;    // on the record's own clock
    double volts = 0; // NaN: a pass without a reading, where the line breaks
};

struct StepEntry {
    bool measured = false; // read at least once
    Capture asFound;
    Capture asLeft;
    Capture negativeCheck;    // step 3 only
    bool asLeftStale = false; // step 3: RP3 was turned for step 4 after its as-left
    QList<TrendPoint> trend;  // the last kTrendMs of readings
};

// Given in the "Record Details" form; empty means not given.
struct RecordDetails {
    QString technician;
    QString calibratorModel;
    QString calibratorSerial;
    QDate calibratorDue;
    QString ambient; // as typed, with its unit
    QString asset;   // the card's asset or serial number
};

struct CardIdentity {
    QString model;
    uint16_t base = 0;
    QString address; // PCI address or bench position; empty when not known
    bool simulated = false;
};

class CalibrationRecord {
public:
    static constexpr qint64 kTrendMs = 10000;

    // A new run: forgets every reading and capture. The id is unique to the run.
    void start(const QDateTime& when, const CardIdentity& card, const QString& id);
    void setDetails(const RecordDetails& d) {
        details_ = d;
        ++revision_;
    }
    void setOrigin(const QString& host, const QString& version) {
        host_ = host;
        version_ = version;
    }

    // A pass of a measurement step (1..4) `ms` into the run: its volts for the trend, NaN when
    // a sample failed.
    void addPass(int step, double volts, qint64 ms);
    // A capture taken in step 1..4 (the negative check in step 3 only). An as-left of step 4
    // taken after step 3's marks step 3's as-left to be taken again: both trim RP3.
    void take(int step, CapturePoint point, const Capture& c);

    bool anyMeasured() const;
    bool anyTaken() const;
    // Rises with every capture and every change of the details: what was saved is known by it.
    int revision() const { return revision_; }
    const StepEntry& entry(int step) const; // step 1..4
    const Capture& capture(int step, CapturePoint point) const;

    QString id() const { return id_; }
    QDateTime startedAt() const { return startedAt_; }
    const CardIdentity& card() const { return card_; }
    uint16_t base() const { return card_.base; }
    QString baseText() const; // "0x" and upper-case hex, at least four digits
    bool simulated() const { return card_.simulated; }
    const RecordDetails& details() const { return details_; }
    QString host() const { return host_; }
    QString version() const { return version_; }
    // The reference was due for calibration before the run.
    bool calibratorOverdue() const;

    // What the completion step shows: one line a point, then the overall line.
    QStringList summaryLines() const;
    QString overallLine() const;

    // A header row, then one row a point (as found and as left of each step, step 3's check),
    // points not taken included. `issued` is when the record is written.
    QString csv(const QDateTime& issued) const;

private:
    StepEntry& at(int step) { return steps_[qBound(1, step, 4) - 1]; }

    QString id_;
    QDateTime startedAt_;
    CardIdentity card_;
    RecordDetails details_;
    QString host_;
    QString version_;
    StepEntry steps_[4];
    int revision_ = 0;
};

// "CR-20261212-201503Z-7F3A": the run's start in UTC and 16 random bits.
QString makeRecordId(const QDateTime& when, quint32 random);
// ISO 8601 with the UTC offset ("2026-12-12T20:15:03+01:00"); "not taken" for no time.
QString isoTime(const QDateTime& t);
// The volts of a point of `step` (the negative check on its own scale).
const StepTolerance& pointTolerance(int step, CapturePoint point);
QString pointName(CapturePoint point);

} // namespace core
