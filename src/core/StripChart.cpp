#include "StripChart.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace core {

StripChartRange stripChartRange(const QList<TrendPoint>& trend, qint64 nowMs, qint64 spanMs,
                                double bandLow, double bandHigh) {
    double low = bandLow, high = bandHigh;
    for (const TrendPoint& t : trend) {
        if (t.ms < nowMs - spanMs)
            continue;
        low = std::min(low, t.volts);
        high = std::max(high, t.volts);
    }
    // The band takes at most a third of the height; readings keep a little room at the edges.
    const double bandWidth = std::max(bandHigh - bandLow, 0.001);
    const double margin = std::max(bandWidth, (high - low) * 0.1);
    return {low - margin, high + margin};
}

void paintStripChart(QPainter& p, const QRectF& area, const QList<TrendPoint>& trend, qint64 nowMs,
                     qint64 spanMs, double bandLow, double bandHigh) {
    const StripChartRange r = stripChartRange(trend, nowMs, spanMs, bandLow, bandHigh);
    const auto y = [&](double volts) {
        return area.bottom() - (volts - r.low) / (r.high - r.low) * area.height();
    };
    const auto x = [&](qint64 ms) {
        return area.right() - double(nowMs - ms) / double(spanMs) * area.width();
    };
    p.save();
    p.setClipRect(area);
    p.fillRect(area, Qt::white);
    const QRectF band(area.left(), y(bandHigh), area.width(), y(bandLow) - y(bandHigh));
    p.fillRect(band, QColor(198, 239, 198));
    p.setPen(QPen(QColor(0, 128, 0), 0, Qt::DashLine));
    p.drawLine(QPointF(area.left(), band.top()), QPointF(area.right(), band.top()));
    p.drawLine(QPointF(area.left(), band.bottom()), QPointF(area.right(), band.bottom()));

    QPainterPath line;
    bool first = true;
    for (const TrendPoint& t : trend) {
        if (t.ms < nowMs - spanMs)
            continue;
        const QPointF pt(x(t.ms), y(t.volts));
        if (first)
            line.moveTo(pt);
        else
            line.lineTo(pt);
        first = false;
    }
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(QColor(0, 0, 160), 1.5));
    p.drawPath(line);
    if (!trend.isEmpty() && !first) // the newest reading as a dot
        p.drawEllipse(QPointF(x(trend.last().ms), y(trend.last().volts)), 1.5, 1.5);
    p.restore();
    p.setPen(QPen(Qt::gray, 0));
    p.drawRect(area);
}

} // namespace core
