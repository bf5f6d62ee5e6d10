#pragma once
// The floating window of a highlight: its option panel, the panel's text, Previous/Next/Done and
// a status strip. Built once, then only hidden and shown.

#include "SetupEvents.h"

#include <QTimer>
#include <QWidget>

class QStatusBar;
class TBoardHighlight;

class TPopupForm : public QWidget {
    Q_OBJECT
public:
    explicit TPopupForm(TBoardHighlight* owner);

    QStatusBar* PopupStatus = nullptr;
    TBoardHighlight* FHighlight = nullptr;
    bool FAutoClose = false;
    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;
    TNotifyEvent OnClose;

    // Watches `w` and its children for the pointer leaving.
    void watchPointer(QWidget* w);
    // The pointer-leave handler: close an auto-close popup once the pointer is outside.
    void PointerLeft();
    // The pointer is being followed over the window manager's frame, which reports no leave.
    bool watchingFrame() const { return framePoll_.isActive(); }
    // Keeps the window on screen; done again, once, when the window manager's frame becomes
    // known after the first show.
    void KeepOnScreen();

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void followOnFrame();

    bool frameCorrected_ = false;
    QTimer framePoll_;
};
