#pragma once
// The card page: the photograph with its spots, the option panels their popups show, the
// calibration wizard, the main menu and the setup supporter.

#include "CalibrationCard.h"
#include "CalibrationRecord.h"
#include "DriverPorts.h"
#include "RecentReadings.h"

#include <QElapsedTimer>
#include <QList>
#include <QMainWindow>
#include <QPixmap>
#include <QRect>
#include <QString>

#include <span>

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class TBoardHighlight;
class TBoardImage;
class TCalibrationPanel;
class TRadioPanel;
class TSetupSupporter;
class TSimulatedBench;
class TTwoJumper;
namespace toolkit {
class EllipseShape;
class ValueAnnouncer;
} // namespace toolkit
namespace Ui {
class TMainForm;
}

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainForm(DriverPorts driver = linkedDriver(), QWidget* parent = nullptr);
    ~TMainForm() override;

    // Components, named as their object names.
    TBoardImage* BoardImage1 = nullptr;
    TBoardHighlight* ChannelHighlight = nullptr;
    TBoardHighlight* ClampHighlight = nullptr;
    TBoardHighlight* CalibrationHighlight = nullptr;
    TRadioPanel* ChannelPanel = nullptr;
    TTwoJumper* CH[8] = {};
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label8 = nullptr;
    QComboBox* ChannelBox = nullptr;
    TRadioPanel* ClampPanel = nullptr;
    TTwoJumper* ClampJumper = nullptr;
    QLabel* Label1 = nullptr;
    QComboBox* ClampBox = nullptr;
    TRadioPanel* CalibPanel = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label3 = nullptr;
    QPushButton* CalibButton = nullptr;
    QFrame* OutputPanel = nullptr;
    QLabel* Label9 = nullptr;
    QLabel* Label11 = nullptr;
    QLabel* ReadCount = nullptr;
    QLabel* ReadVolt = nullptr;
    QFrame* InstPanel = nullptr;
    QLabel* CTitle = nullptr;
    QLabel* CBody = nullptr;
    QLabel* CBody2 = nullptr;
    QLabel* Image1 = nullptr;
    toolkit::EllipseShape* PotMark = nullptr;
    QPushButton* Next = nullptr;
    QPushButton* Prev = nullptr;
    QPushButton* Quit = nullptr;
    QMenuBar* MainMenu1 = nullptr;
    QMenu* File1 = nullptr;
    QAction* Exit2 = nullptr;
    QMenu* Help1 = nullptr;
    QAction* Howtousethisprogram1 = nullptr;
    QAction* TechnicalSupport1 = nullptr;
    TSetupSupporter* SetSup = nullptr;
    // The calibration record: verdict panel (made when the wizard first starts), its button at
    // the completion step and its File menu entry.
    TCalibrationPanel* CalibrationPanel = nullptr;
    QPushButton* SaveRecord = nullptr;
    QAction* SaveCalibrationRecord1 = nullptr;
    // With the simulated card: the bench window (made when first shown) and its File menu
    // entry; neither exists with a real card.
    QAction* SimulatedBench1 = nullptr;
    TSimulatedBench* SimulatedBench = nullptr;

    // State of the card page.
    TTwoJumper* ChannelJumpers[9] = {}; // entries 1..8 are CH0..CH7
    uint16_t CardBase = 0;
    uint32_t CardDeviceId = 0; // of the card at CardBase
    int32_t CurrentStep = 0;
    // The cards the identification found, by driver index, and the card a calibration run is
    // taken on: chosen at "Begin Calibration", its base is where the wizard's registers are.
    QList<core::CalibrationCard> IdentifiedCards;
    core::CalibrationCard CalibCard;

    void FormCreate(QObject* sender);
    void Exit2Click(QObject* sender);
    void Howtousethisprogram1Click(QObject* sender);
    void TechnicalSupport1Click(QObject* sender);

    void ChannelClick(QObject* sender);
    void ChannelBoxChange(QObject* sender);
    void ClampJumperClick(QObject* sender);
    void ClampBoxChange(QObject* sender);
    void ClampPanelEnter(QObject* sender);

    void CalibButtonClick(QObject* sender);
    void NextClick(QObject* sender);
    void PrevClick(QObject* sender);
    void QuitClick(QObject* sender);
    void CalibStep1();
    void CalibStep2();
    void CalibStep3();
    void CalibStep4();
    void CalibStep5();

    QString SetSupGetCardString(QObject* sender, int cardIndex);
    // The card at CardBase as the identification left it; a card without a known place when
    // CardBase was given otherwise.
    core::CalibrationCard lastIdentifiedCard() const;

    void SaveRecordClick(QObject* sender);
    // Writes the record as a PDF at `pdfPath` and a CSV beside it, both or neither; says why
    // not in `error`.
    bool saveCalibrationRecord(const QString& pdfPath, QString* error);
    // A capture of the present step from the readings of the last second; nothing when they
    // are not steady.
    void TakeCaptureClick(core::CapturePoint point);
    void RecordDetailsClick(QObject* sender);
    void SimulatedBench1Click(QObject* sender);
    // Captures taken since the record was last saved.
    bool recordUnsaved() const;
    const core::CalibrationRecord& calibrationRecord() const { return record_; }

    bool wizardRunning() const { return wizardDepth_ > 0; }
    // A termination signal (logout, kill): ends a running wizard as Quit would, then closes
    // the window, which ends the program. The user's close box waits for the wizard instead.
    void endOnSignal();
    // A picture the form names by its file in assets/ (the form's pixmap function).
    static QPixmap formPicture(const QString& file);
    // Why the pictures could not be shown, if they could not.
    QString pictureError() const { return pictureError_; }
    // Where the wizard shows its instructions, reading and verdict (screen rectangles), hidden
    // or not: the secondary windows open clear of it.
    QList<QRect> wizardArea() const;

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The restored size is an overall size: once a window manager's frame is known around the
    // restored window, the client area gives way to it.
    void fitRestoredFrame();
    bool restoredFitted_ = false;
    bool formBuilt_ = false; // the form file has made every control
    struct PassSettings;
    // With more than one card of the family, asks which one to calibrate; sets CalibCard.
    // False when the user cancelled.
    bool chooseCalibrationCard();
    void measurementPass(int step);
    void settle(int milliseconds);
    // The behaviour of what the form built: handlers, fitters, fonts in pixels.
    void buildLayout(const Ui::TMainForm& form);
    void buildMenu(const Ui::TMainForm& form);
    void buildRecordControls();
    void buildBenchControls();
    // Shows the bench window for the card calibrated, or else the card identified last;
    // `activate` gives it the keyboard.
    void showSimulatedBench(bool activate);
    // What the wizard tells the calibration record.
    void calibrationStarted();
    void calibrationStepEntered(int step);
    void calibrationPassShown(int step, std::span<const int> goodSamples, int average);
    // Before a new run or closing drops captures not saved: Save, Discard or Cancel. True when
    // the caller may go on.
    bool keepUnsavedRecord();
    void calibrationEnded();

    DriverPorts driver_;
    int lastIdentifiedIndex_ = -1;
    int wizardDepth_ = 0;
    bool closeRequested_ = false;
    bool ending_ = false; // a termination signal came; no wizard runs again
    QString pictureError_;
    core::CalibrationRecord record_;
    int recordRun_ = 0; // counts wizard starts; a pass outlived by a restart is not recorded
    QElapsedTimer recordClock_;
    core::RecentReadings recent_;     // the present step's last second
    int savedRevision_ = -1;          // the record's revision when last saved
    bool benchShownByItself_ = false; // at the first calibration on the simulated card
    // Changes of the reading and the verdict, told to assistive technology.
    toolkit::ValueAnnouncer* countAnnouncer_ = nullptr;
    toolkit::ValueAnnouncer* voltAnnouncer_ = nullptr;
    toolkit::ValueAnnouncer* verdictAnnouncer_ = nullptr;
};
