#pragma once
// Builds, once the application is first idle, what the card page does not declare itself: the
// header line, the help and technical-support windows and the installed-cards list; then shows
// the help window by itself once.

#include "SetupEvents.h"

#include <QList>
#include <QPointer>
#include <QRect>
#include <QTimer>
#include <QWidget>

#include <functional>

class QLabel;
class QMainWindow;
class QPlainTextEdit;
class QPushButton;
class TSupportWindow;
class THelpForm;
class TPCIForm;
class TTechForm;

// A component without a look of its own: a hidden widget of the form, so that a form file can
// hold it; in the designer it shows as a small placeholder.
class TSetupSupporter : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString CompanyName MEMBER CompanyName WRITE setCompanyName)
    Q_PROPERTY(QString CardNameA MEMBER CardNameA WRITE setCardNameA)
    Q_PROPERTY(QString CardNameB MEMBER CardNameB WRITE setCardNameB)
    Q_PROPERTY(bool UseCardNameB MEMBER UseCardNameB WRITE setUseCardNameB)
    Q_PROPERTY(QString CallHow MEMBER CallHow WRITE setCallHow)
    Q_PROPERTY(bool MultiPort MEMBER MultiPort WRITE setMultiPort)
    Q_PROPERTY(uint Channels READ channels WRITE setChannels)
    Q_PROPERTY(bool ChangeButtons MEMBER ChangeButtons WRITE setChangeButtons)
    Q_PROPERTY(bool bSeries MEMBER bSeries WRITE setBSeries)
public:
    // Works on the main window of `parent` (the card page), which owns what it builds.
    explicit TSetupSupporter(QWidget* parent = nullptr);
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

    void setCompanyName(const QString& value) { CompanyName = value; }
    void setCardNameA(const QString& value) { CardNameA = value; }
    void setCardNameB(const QString& value) { CardNameB = value; }
    void setUseCardNameB(bool value) { UseCardNameB = value; }
    void setCallHow(const QString& value) { CallHow = value; }
    void setMultiPort(bool value) { MultiPort = value; }
    uint channels() const { return Channels; }
    // An 8-bit setting: larger values stop at 255.
    void setChannels(uint value) { Channels = uint8_t(value > 255 ? 255 : value); }
    void setChangeButtons(bool value) { ChangeButtons = value; }
    void setBSeries(bool value) { bSeries = value; }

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

signals:
    // Emitted after OnGetCardString with its answer, which a receiver may complete or replace;
    // a connected receiver counts as an assigned event.
    void cardStringRequested(int cardIndex, QString& cardString);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool describesCards() const;
    QString cardString(int cardIndex);
    QMainWindow* form() const;
    void buildHelpForm();
    void buildTechForm();
    bool buildCardList();
    // A text box over a Close button, as the support and card-list windows have.
    void buildMemoWindow(TSupportWindow* window, const char* memoName, QPlainTextEdit*& memo,
                         QPushButton*& close, int closeLeft);
    // What `window` leaves clear where it opens.
    QList<QRect> keepClearOf(const QWidget* window) const;

    QTimer timer_;
    int buildCount_ = 0;
};
