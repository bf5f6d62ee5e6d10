#pragma once
// Beside the wizard's reading: whether it is within the step's tolerance, its noise, the step's
// target and tolerance, and the trend of the last ten seconds. It sits to the right of the
// reading panel and is shown and hidden with it.

#include "CalibrationRecord.h"

#include <QFrame>
#include <QPointer>

class QLabel;
class TTrendChart;

class TCalibrationPanel : public QFrame {
    Q_OBJECT
public:
    // `companion` is the reading panel it stands beside.
    explicit TCalibrationPanel(QWidget* companion, QWidget* parent);

    QLabel* VerdictLabel = nullptr;
    QLabel* NoiseLabel = nullptr;
    QLabel* TargetLabel = nullptr;
    QLabel* ToleranceLabel = nullptr;
    QLabel* AssumptionNote = nullptr;
    TTrendChart* TrendChart = nullptr;
    // Set, the panel stands below this sibling, in line with the reading, instead of to the
    // reading's right.
    QPointer<QWidget> Below;
    void standBelow(QWidget* widget);

    // A measurement step (1..4) is entered: its target and tolerance, no verdict yet. Other
    // steps keep what is shown.
    void showStep(int step);
    void showReading(const core::Reading& reading, const core::StepEntry& entry, qint64 nowMs);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeBesideCompanion();
    void setTextIfChanged(QLabel* label, const QString& text);

    QWidget* companion_ = nullptr;
    int step_ = 0;
};
