/*
 * Builds a calibration run's record and reports on it. start() clears the four step entries and
 * stores the card and id, addPass() feeds each step's ten-second trend, and take() stores captures
 * and notes when step 3's as-left must be taken again. The const methods turn the entries into the
 * completion step's summary lines, the overall line and a CSV export. revision_ rises on start, on
 * each capture and on each change of details, but not on addPass or setOrigin. Readers clamp a
 * step to 1..4, while addPass and take drop a step outside that range.
 */
#include "CalibrationRecord.h"

#include "Conversion.h"

namespace core {

namespace {

// CSV quoting: a value holding a comma, a quote, CR or LF is wrapped in quotes with each inner
// quote doubled, so a"b,c becomes "a""b,c"; any other value passes through unchanged.
QString field(const QString& s) {
    if (!s.contains(QLatin1Char(',')) && !s.contains(QLatin1Char('"')) &&
        !s.contains(QLatin1Char('\n')) && !s.contains(QLatin1Char('\r')))
        return s;
    QString quoted = s;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Machine-readable: always a decimal point, whatever the user's locale; five decimals keep a
// tenth of the smallest count (2.4 mV).
QString number(double v, int decimals) {
    // NaN gives an empty field rather than "nan", which is how csv() leaves the statistics of a
    // point not taken blank.
    return std::isnan(v) ? QString() : QString::number(v, 'f', decimals);
}

// Surrounding whitespace is trimmed, so a field of spaces also reads "not given".
QString given(const QString& s) {
    return s.trimmed().isEmpty() ? QStringLiteral("not given") : s.trimmed();
}

QString shortVolts(double v) {
    return formatVolts(v, QStringLiteral(".")) + QStringLiteral(" V");
}

} // namespace

// Only the low 16 bits of `random` are used, as four upper-case hex digits padded with zeros:
// 0x12347F3A gives "7F3A". The time is turned to UTC first, so one instant gives the same id in
// any time zone.
QString makeRecordId(const QDateTime& when, quint32 random) {
    return QStringLiteral("CR-") + when.toUTC().toString(QStringLiteral("yyyyMMdd-HHmmss")) +
           QStringLiteral("Z-") +
           QString::number(random & 0xFFFF, 16).toUpper().rightJustified(4, QLatin1Char('0'));
}

QString isoTime(const QDateTime& t) {
    if (!t.isValid())
        return QStringLiteral("not taken");
    // A local time on its own says nothing about when it was: give its offset from UTC, as
    // +00:00 too rather than Z, so that every time reads alike.
    QString s = t.toOffsetFromUtc(t.offsetFromUtc()).toString(Qt::ISODate);
    // A zero offset can come out of Qt::ISODate as a trailing Z; it is rewritten as +00:00.
    if (s.endsWith(QLatin1Char('Z'))) {
        s.chop(1);
        s += QStringLiteral("+00:00");
    }
    return s;
}

// The negative check has its own band; any other point uses its step's, with the step clamped to
// 1..4 so stepTolerance never returns the nullptr that is dereferenced here.
const StepTolerance& pointTolerance(int step, CapturePoint point) {
    if (point == CapturePoint::NegativeCheck)
        return negativeCheckTolerance();
    return *stepTolerance(qBound(1, step, 4));
}

// NegativeCheck breaks out to the final return, which also covers any value outside the three
// enumerators.
QString pointName(CapturePoint point) {
    switch (point) {
    case CapturePoint::AsFound:
        return QStringLiteral("as found");
    case CapturePoint::AsLeft:
        return QStringLiteral("as left");
    case CapturePoint::NegativeCheck:
        break;
    }
    return QStringLiteral("-9.900 V check");
}

// Every step entry is reset (measured flag, captures, stale mark and trend), but details_, host_
// and version_ are kept. The rise in revision puts any record saved before it out of date.
void CalibrationRecord::start(const QDateTime& when, const CardIdentity& card, const QString& id) {
    id_ = id;
    startedAt_ = when;
    card_ = card;
    for (StepEntry& e : steps_)
        e = StepEntry{};
    ++revision_;
}

// Out-of-range steps are ignored, and revision_ does not change. Only the front of the trend is
// scanned, so this relies on `ms` rising from pass to pass.
void CalibrationRecord::addPass(int step, double volts, qint64 ms) {
    if (step < 1 || step > 4)
        return;
    StepEntry& e = at(step);
    e.measured = true;
    e.trend.append({ms, volts});
    qsizetype old = 0;
    // Drops points older than kTrendMs before `ms`. With ms = 25000, points before 15000 go and
    // one at 15000 stays.
    while (old < e.trend.size() && e.trend[old].ms < ms - kTrendMs)
        ++old;
    e.trend.remove(0, old);
}

void CalibrationRecord::take(int step, CapturePoint point, const Capture& c) {
    // A negative check is only accepted in step 3; anything else is dropped without a trace.
    if (step < 1 || step > 4 || (point == CapturePoint::NegativeCheck && step != 3))
        return;
    StepEntry& e = at(step);
    switch (point) {
    case CapturePoint::AsFound:
        e.asFound = c;
        break;
    case CapturePoint::AsLeft:
        e.asLeft = c;
        // A new step 3 as-left clears the mark. A step 4 as-left sets it only when step 3's
        // as-left was already taken, since with none there is nothing to retake.
        if (step == 3)
            e.asLeftStale = false;
        else if (step == 4 && at(3).asLeft.taken)
            at(3).asLeftStale = true;
        break;
    case CapturePoint::NegativeCheck:
        e.negativeCheck = c;
        break;
    }
    ++revision_;
}

bool CalibrationRecord::anyMeasured() const {
    for (const StepEntry& e : steps_)
        if (e.measured)
            return true;
    return false;
}

// A negative check counts as well as as-found and as-left.
bool CalibrationRecord::anyTaken() const {
    for (const StepEntry& e : steps_)
        if (e.asFound.taken || e.asLeft.taken || e.negativeCheck.taken)
            return true;
    return false;
}

// Clamps rather than rejects: step 0 reads step 1, and step 9 reads step 4.
const StepEntry& CalibrationRecord::entry(int step) const {
    return steps_[qBound(1, step, 4) - 1];
}

const Capture& CalibrationRecord::capture(int step, CapturePoint point) const {
    const StepEntry& e = entry(step);
    switch (point) {
    case CapturePoint::AsFound:
        return e.asFound;
    case CapturePoint::AsLeft:
        return e.asLeft;
    case CapturePoint::NegativeCheck:
        break;
    }
    return e.negativeCheck;
}

// Base 0x2e0 gives "0x02E0"; the padding never cuts digits.
QString CalibrationRecord::baseText() const {
    return QStringLiteral("0x") +
           QString::number(card_.base, 16).toUpper().rightJustified(4, QLatin1Char('0'));
}

// False when either date is unknown. A reference due on the run's own start date is not yet
// overdue.
bool CalibrationRecord::calibratorOverdue() const {
    return details_.calibratorDue.isValid() && startedAt_.isValid() &&
           details_.calibratorDue < startedAt_.date();
}

// Each point's mean is scaled by the volts per count of its own tolerance, so the -9.900 V check
// uses its own scale. Step 3 gets an extra line for its check, after its as-found and as-left
// line.
QStringList CalibrationRecord::summaryLines() const {
    QStringList lines;
    const auto point = [this](int step, CapturePoint p) {
        const Capture& c = capture(step, p);
        if (!c.taken)
            return pointName(p) + QStringLiteral(" not taken");
        QString s = pointName(p) + QStringLiteral(" ") +
                    shortVolts(c.meanCounts * pointTolerance(step, p).voltsPerCount) +
                    QStringLiteral(", ") + verdictText(c.verdict);
        if (step == 3 && p == CapturePoint::AsLeft && entry(3).asLeftStale)
            s += QStringLiteral(", to be taken again");
        return s;
    };
    for (int step = 1; step <= 4; ++step) {
        lines << QStringLiteral("Step %1: ").arg(step) + point(step, CapturePoint::AsFound) +
                     QStringLiteral("; ") + point(step, CapturePoint::AsLeft);
        if (step == 3)
            lines << QStringLiteral("Step 3: ") + point(3, CapturePoint::NegativeCheck);
    }
    return lines;
}

// Only as-left points and the -9.900 V check count, so as-found readings never fail the card. The
// tests run in the order not taken, stale, verdict, so each failing point is named once, with its
// first reason.
QString CalibrationRecord::overallLine() const {
    // The card as left: every as-left and the -9.900 V check.
    QStringList failing;
    const auto check = [&](int step, CapturePoint p) {
        const Capture& c = capture(step, p);
        const QString name = QStringLiteral("step %1 ").arg(step) + pointName(p);
        if (!c.taken)
            failing << name + QStringLiteral(" (not taken)");
        else if (step == 3 && p == CapturePoint::AsLeft && entry(3).asLeftStale)
            failing << name + QStringLiteral(" (to be taken again)");
        else if (c.verdict != Verdict::InTolerance)
            failing << name + QStringLiteral(" (") + verdictText(c.verdict) + QLatin1Char(')');
    };
    for (int step = 1; step <= 4; ++step) {
        check(step, CapturePoint::AsLeft);
        if (step == 3)
            check(3, CapturePoint::NegativeCheck);
    }
    if (failing.isEmpty())
        return QStringLiteral("All points in tolerance");
    return QStringLiteral("Not in tolerance as left: ") + failing.join(QStringLiteral(", "));
}

// Writes nine data rows: as found and as left for each of the four steps, plus step 3's check. The
// card, details, host, version and times repeat on every row, so each row stands on its own.
QString CalibrationRecord::csv(const QDateTime& issued) const {
    QStringList lines{QStringLiteral(
        "record id,step,adjustment,range,point,target low (V),target high (V),"
        "tolerance low (V),tolerance high (V),resolution (V),decision rule,taken at,"
        "n (conversions),mean (counts),mean (V),SD of single conversions (counts),"
        "SD of single conversions (V),SD of the mean (counts),SD of the mean (V),verdict,"
        "to be taken again,card,base,address,simulated,technician,calibrator model,"
        "calibrator serial,calibrator due,calibrator overdue,ambient temperature,"
        "card asset or serial,host,program version,run started,issued")};
    const RecordDetails& d = details_;
    for (int step = 1; step <= 4; ++step) {
        QList<CapturePoint> points{CapturePoint::AsFound, CapturePoint::AsLeft};
        if (step == 3)
            points << CapturePoint::NegativeCheck;
        for (CapturePoint p : points) {
            const StepTolerance& t = pointTolerance(step, p);
            const Capture& c = capture(step, p);
            const double vpc = t.voltsPerCount;
            // Used for every statistic of a point not taken, so number() leaves those fields
            // empty.
            const double nan = std::numeric_limits<double>::quiet_NaN();
            // Step 2's decision rule also carries the flicker rule, as its verdict also depends on
            // it.
            QStringList row{id_,
                            QString::number(step),
                            QString::fromLatin1(kStepTitles[step - 1]),
                            t.rangeText(),
                            pointName(p),
                            number(t.targetLow, 3),
                            number(t.targetHigh, 3),
                            number(t.lowVolts(), 5),
                            number(t.highVolts(), 5),
                            number(t.resolutionVolts(), 5),
                            QString::fromLatin1(kDecisionRule) +
                                (step == 2
                                     ? QStringLiteral("; and ") + QString::fromLatin1(kFlickerRule)
                                     : QString()),
                            c.taken ? isoTime(c.at) : QStringLiteral("not taken"),
                            c.taken ? QString::number(c.n) : QString(),
                            number(c.taken ? c.meanCounts : nan, 3),
                            number(c.taken ? c.meanCounts * vpc : nan, 5),
                            number(c.taken ? c.sdCounts : nan, 3),
                            number(c.taken ? c.sdCounts * vpc : nan, 5),
                            number(c.taken ? c.sdMeanCounts : nan, 3),
                            number(c.taken ? c.sdMeanCounts * vpc : nan, 5),
                            c.taken ? verdictText(c.verdict) : QStringLiteral("not taken"),
                            step == 3 && p == CapturePoint::AsLeft && entry(3).asLeftStale
                                ? QStringLiteral("yes")
                                : QStringLiteral("no"),
                            card_.model,
                            baseText(),
                            card_.address.isEmpty() ? QStringLiteral("not known") : card_.address,
                            card_.simulated ? QStringLiteral("yes") : QStringLiteral("no"),
                            given(d.technician),
                            given(d.calibratorModel),
                            given(d.calibratorSerial),
                            d.calibratorDue.isValid() ? d.calibratorDue.toString(Qt::ISODate)
                                                      : QStringLiteral("not given"),
                            calibratorOverdue() ? QStringLiteral("yes") : QStringLiteral("no"),
                            given(d.ambient),
                            given(d.asset),
                            host_,
                            version_,
                            isoTime(startedAt_),
                            isoTime(issued)};
            // Quoting comes last, over every field, since free text such as the technician or the
            // ambient temperature may hold commas or quotes.
            for (QString& f : row)
                f = field(f);
            lines << row.join(QLatin1Char(','));
        }
    }
    // CRLF ends every line, the last row included.
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

} // namespace core
