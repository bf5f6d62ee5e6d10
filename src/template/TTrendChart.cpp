#include "TTrendChart.h"

#include "StripChart.h"

#include <QPainter>

TTrendChart::TTrendChart(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent); // the chart fills itself
}

void TTrendChart::setTrend(const QList<core::TrendPoint>& trend, qint64 nowMs, double bandLow,
                           double bandHigh, bool now) {
    trend_ = trend; // shared, not copied
    nowMs_ = nowMs;
    bandLow_ = bandLow;
    bandHigh_ = bandHigh;
    pending_ = true;
    if (now || !sinceUpdate_.isValid() || sinceUpdate_.elapsed() >= 100)
        flush();
}

void TTrendChart::flush() {
    if (!pending_)
        return;
    pending_ = false;
    sinceUpdate_.start();
    update();
}

void TTrendChart::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The outline lies inside the last row and column; under a scale factor the pixels beyond
    // it are this widget's too and would keep whatever was there.
    p.fillRect(rect(), palette().color(QPalette::Button));
    core::paintStripChart(p, QRectF(rect()).adjusted(0, 0, -1, -1), trend_, nowMs_,
                          core::CalibrationRecord::kTrendMs, bandLow_, bandHigh_);
}
