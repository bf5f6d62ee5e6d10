#pragma once
// Beside the wizard's reading: whether it is within the step's tolerance, its noise, the step's
// target and tolerance, the trend of the last ten seconds, and the buttons that capture the
// step's points. At the completion step it shows the summary of the run. It sits to the right
// of the reading panel and is shown and hidden with it.

#include "CalibrationRecord.h"

#include <QFrame>
#include <QPointer>

class QLabel;
class QPushButton;
class TTrendChart;

class TCalibrationPanel : public QFrame {
    Q_OBJECT
public:
    // `companion` is the reading panel it stands beside.
    explicit TCalibrationPanel(QWidget* companion, QWidget* parent);

    QLabel* CardLabel = nullptr;
    QLabel* VerdictLabel = nullptr;
    QLabel* NoiseLabel = nullptr;
    QLabel* TargetLabel = nullptr;
    QLabel* ToleranceLabel = nullptr;
    QLabel* HintLabel = nullptr;
    QPushButton* TakeAsFound = nullptr;
    QPushButton* TakeAsLeft = nullptr;
    QPushButton* TakeNegativeCheck = nullptr;
    QLabel* CapturesLabel = nullptr;
    QLabel* AssumptionNote = nullptr;
    QLabel* SummaryLabel = nullptr;
    QPushButton* RecordDetails = nullptr;
    TTrendChart* TrendChart = nullptr;
    // Set, the panel stands below this sibling, in line with the reading, instead of to the
    // reading's right.
    QPointer<QWidget> Below;
    void standBelow(QWidget* widget);
    // A rectangle of the parent it stays off where it can, shifting left of it: the Calibration
    // popup's place, over which the panel would stand at the foot of a small window.
    void keepClearOf(const QRect& area);

    // The card being calibrated, shown for the whole run.
    void showCard(const QString& text);
    // A measurement step (1..4) is entered: its target and tolerance, no verdict yet; step 5
    // shows the summary of `record`.
    void showStep(int step, const core::CalibrationRecord& record);
    void showReading(const core::Reading& reading, const core::StepEntry& entry, qint64 nowMs,
                     bool steady);
    // What the present step has captured.
    void showCaptures(const core::CalibrationRecord& record);

signals:
    void captureRequested(core::CapturePoint point);
    void detailsRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // A step of another height can take it past the window's foot.
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeBesideCompanion();
    void setTextIfChanged(QLabel* label, const QString& text);
    void setMode(bool summary);

    QWidget* companion_ = nullptr;
    int step_ = 0;
    int stepHeight_ = 0; // the panel's height in a measurement step
    QRect clearOf_;
};
