#pragma once
// The trend of a step's averages as a strip chart: the accepted band shaded, the readings of
// the last span as a line, the newest at the right edge.

#include "CalibrationRecord.h"

#include <QList>
#include <QPolygonF>
#include <QRectF>

class QPainter;

namespace core {

struct StripChartRange {
    double low = 0;
    double high = 0;
};

// The volts the chart spans: the band and every reading in the span, with a margin, so that the
// band never fills the chart and a reading far off still shows.
StripChartRange stripChartRange(const QList<TrendPoint>& trend, qint64 nowMs, qint64 spanMs,
                                double bandLow, double bandHigh);

// Readings further apart than this are not joined: the step was left in between.
inline constexpr qint64 kStripChartGapMs = 500;

// The readings of the span as the chart's lines in `area`, the newest at its right edge; a
// gap of more than kStripChartGapMs between two readings, or a pass without a reading (NaN),
// starts a new line.
QList<QPolygonF> stripChartLines(const QRectF& area, const QList<TrendPoint>& trend, qint64 nowMs,
                                 qint64 spanMs, const StripChartRange& range);

void paintStripChart(QPainter& p, const QRectF& area, const QList<TrendPoint>& trend, qint64 nowMs,
                     qint64 spanMs, double bandLow, double bandHigh);

} // namespace core
