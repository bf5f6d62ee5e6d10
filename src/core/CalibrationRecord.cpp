#include "CalibrationRecord.h"

#include "Conversion.h"

#include <QStringList>

namespace core {

namespace {

QString field(const QString& s) {
    if (!s.contains(QLatin1Char(',')) && !s.contains(QLatin1Char('"')))
        return s;
    QString quoted = s;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Machine-readable: always a decimal point, whatever the user's locale.
QString volts(double v) {
    return formatVolts(v, QStringLiteral("."));
}

QString noise(double n) {
    return std::isnan(n) ? QString() : QString::number(n, 'f', 2);
}

QStringList readingFields(const Reading& r) {
    return {QString::number(r.counts), volts(r.volts), noise(r.noise), verdictText(r.verdict)};
}

} // namespace

void CalibrationRecord::start(const QDateTime& when, const QString& card, uint16_t base,
                              bool simulated) {
    startedAt_ = when;
    card_ = card;
    base_ = base;
    simulated_ = simulated;
    for (StepEntry& e : steps_)
        e = StepEntry{};
}

void CalibrationRecord::add(int step, const Reading& reading, qint64 ms) {
    if (step < 1 || step > 4)
        return;
    StepEntry& e = steps_[step - 1];
    if (!e.measured)
        e.asFound = reading;
    e.measured = true;
    e.asLeft = reading;
    e.trend.append({ms, reading.volts});
    qsizetype old = 0;
    while (old < e.trend.size() && e.trend[old].ms < ms - kTrendMs)
        ++old;
    e.trend.remove(0, old);
}

bool CalibrationRecord::anyMeasured() const {
    for (const StepEntry& e : steps_)
        if (e.measured)
            return true;
    return false;
}

const StepEntry& CalibrationRecord::entry(int step) const {
    return steps_[qBound(1, step, 4) - 1];
}

QString CalibrationRecord::baseText() const {
    return QString::number(base_, 16).toUpper().rightJustified(4, QLatin1Char('0'));
}

QString CalibrationRecord::csv() const {
    QStringList lines{
        QStringLiteral("step,adjustment,target low (V),target high (V),tolerance low (V),"
                       "tolerance high (V),"
                       "as found (counts),as found (V),as found noise (counts),as found verdict,"
                       "as left (counts),as left (V),as left noise (counts),as left verdict,"
                       "date,card,base,simulated")};
    for (int step = 1; step <= 4; ++step) {
        const StepEntry& e = steps_[step - 1];
        if (!e.measured)
            continue;
        const StepTolerance& t = *stepTolerance(step);
        QStringList row{QString::number(step), QString::fromLatin1(kStepTitles[step - 1]),
                        volts(t.targetLow),    volts(t.targetHigh),
                        volts(t.lowVolts()),   volts(t.highVolts())};
        row << readingFields(e.asFound) << readingFields(e.asLeft);
        row << startedAt_.toString(Qt::ISODate) << card_ << baseText()
            << (simulated_ ? QStringLiteral("yes") : QStringLiteral("no"));
        for (QString& f : row)
            f = field(f);
        lines << row.join(QLatin1Char(','));
    }
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

} // namespace core
