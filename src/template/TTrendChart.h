#pragma once
// The live strip chart of the calibration panel: the present step's averages of the last ten
// seconds over its accepted band.

#include "CalibrationRecord.h"

#include <QElapsedTimer>
#include <QWidget>

class TTrendChart : public QWidget {
    Q_OBJECT
public:
    explicit TTrendChart(QWidget* parent = nullptr);

    // New data is drawn at most ten times a second (the wizard reads twenty times), or at once
    // when `now` is set.
    void setTrend(const QList<core::TrendPoint>& trend, qint64 nowMs, double bandLow,
                  double bandHigh, bool now = false);
    // Draws data that is still waiting.
    void flush();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<core::TrendPoint> trend_;
    qint64 nowMs_ = 0;
    double bandLow_ = 0;
    double bandHigh_ = 0;
    bool pending_ = false;
    QElapsedTimer sinceUpdate_;
};
