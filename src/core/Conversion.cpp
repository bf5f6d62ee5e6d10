/*
 * Formats volts to three decimals with a caller-chosen separator, from a millivolt count rounded
 * halves away from zero.
 */
#include "Conversion.h"

#include "Rounding.h"

#include <cstdlib>

namespace core {

QString formatVolts(double volts, const QString& decimalPoint) {
    const long long milli = toolkit::roundHalfAwayFromZero(volts * 1000.0);
    const long long mag = std::llabs(milli);
    // The sign is taken from the rounded count, so -0.0004 V prints "0.000" with no minus. Sign
    // and magnitude are split so -0.5 V gives "-0.500"; a quotient of -500 / 1000 would read 0 and
    // lose the sign.
    QString s = milli < 0 ? QStringLiteral("-") : QString();
    s += QString::number(mag / 1000);
    s += decimalPoint;
    s += QString::number(mag % 1000).rightJustified(3, QLatin1Char('0'));
    return s;
}

} // namespace core
