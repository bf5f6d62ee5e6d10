#pragma once
// The floating window of a highlight: its option panel, the panel's text, Previous/Next/Done and
// a status strip. Built once, then only hidden and shown.

#include "SetupEvents.h"

#include <QMargins>
#include <QTimer>
#include <QWidget>
#include <optional>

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
    // An auto-close popup with the pointer at `at` on its title bar or border follows the
    // pointer from there: no leave reaches it until the pointer has been in its client area.
    void FollowPointerOnFrame(QPoint at);
    // Sizes and places the window for the frame in use. `panelSize` is the option panel's size
    // (none: a fixed overall size); `place` is where the frame's top-left corner belongs. Done
    // again, once, with the frame the window manager reports after the first show.
    void LayOut(std::optional<QSize> panelSize, int memoHeight, QPoint place);
    // Overall size for a frame with these margins: the window and its minimum.
    QSize OverallSize(const QMargins& frame) const;
    // The frame margins this popup is laid out for.
    QMargins Frame() const { return frame_; }
    // The pointer is being followed over the window manager's frame, which reports no leave.
    bool watchingFrame() const { return framePoll_.isActive(); }

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Escape closes the popup as Done does.
    void keyPressEvent(QKeyEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void applyFrame(const QMargins& frame);
    void layOutControls();
    void frameMayBeKnown();
    void followOnFrame();

    std::optional<QSize> panelSize_;
    int memoHeight_ = 58;
    QPoint place_;
    QMargins frame_;
    bool frameKnown_ = false;
    // The last frame a window manager reported for a popup: the first guess for the next one.
    static inline QMargins lastFrame_;
    QTimer framePoll_;
};
