/*
 * Computes the volt range and the polylines of a strip chart, and paints them. paintStripChart
 * first derives the range from the band and the readings of the span, then maps both through that
 * same range, so the shaded band and the lines stay aligned.
 */
#include "StripChart.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace core {

StripChartRange stripChartRange(const QList<TrendPoint>& trend, qint64 nowMs, qint64 spanMs,
                                double bandLow, double bandHigh) {
    double low = bandLow, high = bandHigh;
    for (const TrendPoint& t : trend) {
        if (t.ms < nowMs - spanMs || std::isnan(t.volts))
            continue;
        low = std::min(low, t.volts);
        high = std::max(high, t.volts);
    }
    // The band takes at most a third of the height; readings keep a little room at the edges.
    const double bandWidth = std::max(bandHigh - bandLow, 0.001);
    // For example, band 4.9..5.1 with readings 4.95..5.05 gives margin max(0.2, 0.01) = 0.2 and
    // range 4.7..5.3, so the band fills a third. A reading at 3.0 widens the range to 2.79..5.31.
    const double margin = std::max(bandWidth, (high - low) * 0.1);
    return {low - margin, high + margin};
}

QList<QPolygonF> stripChartLines(const QRectF& area, const QList<TrendPoint>& trend, qint64 nowMs,
                                 qint64 spanMs, const StripChartRange& range) {
    QList<QPolygonF> lines;
    qint64 last = 0;
    bool broken = true;
    for (const TrendPoint& t : trend) {
        if (t.ms < nowMs - spanMs)
            continue;
        if (std::isnan(t.volts)) { // a pass without a reading: no line through it
            broken = true;
            continue;
        }
        // broken starts true, so the first reading opens a polygon and lines.last() is never taken
        // on an empty list; each polygon gets its point as soon as it is opened.
        if (broken || t.ms - last > kStripChartGapMs)
            lines.append(QPolygonF());
        broken = false;
        last = t.ms;
        // A reading at nowMs lands on the right edge and one spanMs old on the left; range.low
        // maps to the bottom.
        lines.last().append(QPointF(
            area.right() - double(nowMs - t.ms) / double(spanMs) * area.width(),
            area.bottom() - (t.volts - range.low) / (range.high - range.low) * area.height()));
    }
    return lines;
}

void paintStripChart(QPainter& p, const QRectF& area, const QList<TrendPoint>& trend, qint64 nowMs,
                     qint64 spanMs, double bandLow, double bandHigh) {
    const StripChartRange r = stripChartRange(trend, nowMs, spanMs, bandLow, bandHigh);
    const auto y = [&](double volts) {
        return area.bottom() - (volts - r.low) / (r.high - r.low) * area.height();
    };
    p.save();
    p.setClipRect(area);
    p.fillRect(area, Qt::white);
    const QRectF band(area.left(), y(bandHigh), area.width(), y(bandLow) - y(bandHigh));
    p.fillRect(band, QColor(198, 239, 198));
    p.setPen(QPen(QColor(0, 128, 0), 0, Qt::DashLine));
    p.drawLine(QPointF(area.left(), band.top()), QPointF(area.right(), band.top()));
    p.drawLine(QPointF(area.left(), band.bottom()), QPointF(area.right(), band.bottom()));

    // Plain polylines without antialiasing: they are redrawn after every pass of the wizard.
    const QList<QPolygonF> lines = stripChartLines(area, trend, nowMs, spanMs, r);
    p.setPen(QPen(QColor(0, 0, 160), 1));
    for (const QPolygonF& line : lines)
        if (line.size() > 1)
            p.drawPolyline(line);
        else // a lone reading
            p.drawPoint(line.first());
    // The newest reading is the last point of the last line, which skips NaN passes and readings
    // older than the span.
    if (!lines.isEmpty()) // the newest reading as a dot
        p.fillRect(QRectF(lines.last().last() - QPointF(1.5, 1.5), QSizeF(3, 3)),
                   QColor(0, 0, 160));
    // The border is drawn after restore, so the clip no longer cuts it at the area's edges.
    p.restore();
    p.setPen(QPen(Qt::gray, 0));
    p.drawRect(area);
}

} // namespace core
