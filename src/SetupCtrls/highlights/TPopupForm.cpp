#include "TPopupForm.h"

#include "TBoardHighlight.h"

#include <QCloseEvent>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>

TPopupForm::TPopupForm(TBoardHighlight* owner)
    : QWidget(owner, Qt::Tool | Qt::WindowStaysOnTopHint), FHighlight(owner) {
    setAttribute(Qt::WA_DeleteOnClose, false);
    watchPointer(this);
    framePoll_.setSingleShot(true);
    framePoll_.setInterval(75);
    connect(&framePoll_, &QTimer::timeout, this, [this] { followOnFrame(); });
}

void TPopupForm::watchPointer(QWidget* w) {
    w->installEventFilter(this);
    for (QWidget* child : w->findChildren<QWidget*>())
        child->installEventFilter(this);
}

bool TPopupForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Leave)
        PointerLeft();
    else if (event->type() == QEvent::ChildAdded && watched->isWidgetType())
        if (auto* w = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child()))
            w->installEventFilter(this);
    return false;
}

void TPopupForm::PointerLeft() {
    if (!isVisible())
        return;
    if (!FAutoClose)
        return;
    const QPoint at = QCursor::pos();
    // Moves between the popup's own controls leave one control but stay inside the frame.
    if (!frameGeometry().contains(at)) {
        close();
        return;
    }
    // Onto the title bar or border: no leave comes when the pointer goes on from there, so
    // follow it until it is back inside or away.
    if (!geometry().contains(at))
        framePoll_.start();
}

void TPopupForm::followOnFrame() {
    if (!isVisible() || !FAutoClose)
        return;
    const QPoint at = QCursor::pos();
    if (geometry().contains(at))
        return; // back inside: the next leave reports it
    if (!frameGeometry().contains(at)) {
        close();
        return;
    }
    framePoll_.start();
}

void TPopupForm::KeepOnScreen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QSize s = screen->size();
    const QRect outer = frameGeometry();
    QPoint to = outer.topLeft();
    // One correction a direction: a window larger than the screen may end off its left or top.
    if (outer.left() < 0)
        to.setX(0);
    else if (outer.left() + outer.width() > s.width())
        to.setX(s.width() - outer.width());
    if (outer.top() < 0)
        to.setY(0);
    else if (outer.top() + outer.height() > s.height())
        to.setY(s.height() - outer.height());
    if (to != outer.topLeft())
        move(to);
}

void TPopupForm::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    if (!frameCorrected_ && isVisible() && frameGeometry() != geometry()) {
        frameCorrected_ = true;
        KeepOnScreen();
    }
}

void TPopupForm::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange) {
        const bool active = isActiveWindow();
        if (FHighlight)
            FHighlight->SetPopupActive(active, true);
        const TNotifyEvent& handler = active ? OnActivate : OnDeactivate;
        if (handler)
            handler(this);
    }
    QWidget::changeEvent(event);
}

void TPopupForm::hideEvent(QHideEvent* event) {
    framePoll_.stop();
    QWidget::hideEvent(event);
}

void TPopupForm::closeEvent(QCloseEvent* event) {
    if (OnClose)
        OnClose(this);
    event->accept(); // hides; the popup is kept for the next show
}
