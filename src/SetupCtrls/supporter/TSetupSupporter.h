#pragma once
// Builds, once the application is first idle, what the card page does not declare itself: the
// header line, the help and technical-support windows and the installed-cards list; then shows
// the help window by itself once.

#include "SetupEvents.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QTimer>

#include <functional>

class QLabel;
class QMainWindow;
class QPlainTextEdit;
class QPushButton;
class TSupportWindow;
class THelpForm;
class TPCIForm;
class TTechForm;

class TSetupSupporter : public QObject {
    Q_OBJECT
public:
    explicit TSetupSupporter(QMainWindow* owner);
    ~TSetupSupporter() override;

    QString CompanyName;
    QString CardNameA;
    QString CardNameB;
    bool UseCardNameB = false;
    QString CallHow;
    bool MultiPort = false;
    uint8_t Channels = 8;
    bool ChangeButtons = true;
    bool bSeries = true;
    TPCIEvent OnGetCardString;
    TCalibEvent OnGetCalibString;
    TNotifyEvent OnStopButtonClick;
    TNotifyEvent OnStartButtonClick;
    TNotifyEvent OnBeginCalib;

    QString CardName() const { return UseCardNameB ? CardNameB : CardNameA; }
    // What the owner shows that the installed-cards window leaves clear where it opens (screen
    // rectangles), besides the menu bar, the help window and the program's other windows, which
    // the technical-support window leaves clear as well.
    std::function<QList<QRect>()> KeepClear;

    void ApplicationIdle();
    void BuildWindows();
    void UpdateTimer();
    void TimerTick();
    void CloseButtonClick(QObject* sender);
    void ShowCardList(QObject* sender);

    QPointer<QLabel> HeaderLabel;
    QPointer<TPCIForm> PCIForm;
    QPointer<THelpForm> HelpForm;
    QPointer<TTechForm> TechForm;
    bool HelpPending = false;

    int buildCount() const { return buildCount_; }
    QTimer& timer() { return timer_; }

private:
    void buildHelpForm();
    void buildTechForm();
    bool buildCardList();
    // A text box over a Close button, as the support and card-list windows have.
    void buildMemoWindow(TSupportWindow* window, const char* memoName, QPlainTextEdit*& memo,
                         QPushButton*& close, int closeLeft);
    // What `window` leaves clear where it opens.
    QList<QRect> keepClearOf(const QWidget* window) const;

    QMainWindow* form_ = nullptr;
    QTimer timer_;
    int buildCount_ = 0;
};
