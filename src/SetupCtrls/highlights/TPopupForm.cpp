#include "TPopupForm.h"

#include "AnchorKeeper.h"
#include "TBoardHighlight.h"
#include "TRadioPanel.h"

#include <QCloseEvent>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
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
    FollowPointerOnFrame(at);
}

void TPopupForm::FollowPointerOnFrame(QPoint at) {
    // Onto the title bar or border: no leave comes when the pointer goes on from there, so
    // follow it until it is back inside or away.
    if (isVisible() && FAutoClose && frameGeometry().contains(at) && !geometry().contains(at))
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

QSize TPopupForm::OverallSize(const QMargins& frame) const {
    const QSize frameSize(frame.left() + frame.right(), frame.top() + frame.bottom());
    // With a panel the client area fits it (panel, 1, text box, 6, buttons and status strip);
    // without one the window is 194 x 141 overall. Never below 194 x 122 overall.
    const QSize overall =
        panelSize_ ? QSize(panelSize_->width(), panelSize_->height() + memoHeight_ + 51) + frameSize
                   : QSize(194, 141);
    return overall.expandedTo(QSize(194, 122));
}

void TPopupForm::LayOut(std::optional<QSize> panelSize, int memoHeight, QPoint place) {
    panelSize_ = panelSize;
    memoHeight_ = memoHeight;
    place_ = place;
    frameKnown_ = false;
    applyFrame(lastFrame_);
}

void TPopupForm::applyFrame(const QMargins& frame) {
    frame_ = frame;
    const QSize overall = OverallSize(frame);
    const QSize client = overall.shrunkBy(frame);
    setMinimumSize(client); // the user may enlarge the popup, never shrink it below this
    resize(client);
    layOutControls();

    QPoint to = place_;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // One correction a direction: a window larger than the screen may end off its left or
        // top.
        const QSize s = screen->size();
        if (to.x() < 0)
            to.setX(0);
        else if (to.x() + overall.width() > s.width())
            to.setX(s.width() - overall.width());
        if (to.y() < 0)
            to.setY(0);
        else if (to.y() + overall.height() > s.height())
            to.setY(s.height() - overall.height());
    }
    move(to); // a window's position is its frame's
}

void TPopupForm::layOutControls() {
    using namespace toolkit;
    const int cw = width(), ch = height(), m = memoHeight_;
    // The panel keeps its own size at the top-left corner whatever the client area.
    if (panelSize_) {
        for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (child->metaObject()->className() == QLatin1String("TRadioPanel")) {
                child->setGeometry(QRect(QPoint(0, 0), *panelSize_));
                AnchorKeeper::setAnchors(child, AnchorKeeper::anchors(child));
            }
        }
    }
    auto place = [this](const char* name, const QRect& r, Anchors anchors) {
        if (auto* w = findChild<QWidget*>(QLatin1String(name), Qt::FindDirectChildrenOnly)) {
            w->setGeometry(r);
            AnchorKeeper::setAnchors(w, anchors);
        }
    };
    place("PopupStatus", QRect(0, ch - 19, cw, 19), akLeft | akRight | akBottom);
    place("PreviousButton", QRect(6, ch - 44, 58, 25), akLeft | akBottom);
    place("NextButton", QRect((cw - 58) / 2, ch - 44, 58, 25), akBottom);
    place("DoneButton", QRect(cw - 64, ch - 44, 58, 25), akRight | akBottom);
    place("StatusMemo", QRect(6, (ch - 44) - 6 - m, cw - 12, m),
          akLeft | akTop | akRight | akBottom);
}

void TPopupForm::frameMayBeKnown() {
    if (frameKnown_ || !isVisible())
        return;
    const QRect inner = geometry(), outer = frameGeometry();
    // While the window manager adopts the window, its reported position passes through
    // transient values (the corner of the new frame, a 1 x 1 outline); only the margins are
    // trusted, and only once the frame encloses the window.
    if (outer == inner || !outer.contains(inner))
        return;
    const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(),
                         outer.right() - inner.right(), outer.bottom() - inner.bottom());
    frameKnown_ = true;
    lastFrame_ = frame;
    applyFrame(frame);
}

void TPopupForm::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    frameMayBeKnown();
}

void TPopupForm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    frameMayBeKnown();
}

void TPopupForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    frameMayBeKnown(); // a window manager may have told the frame before the window showed
}

void TPopupForm::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange) {
        const bool active = isActiveWindow();
        if (FHighlight)
            FHighlight->SetPopupActive(active, true);
        const TNotifyEvent& handler = active ? OnActivate : OnDeactivate;
        if (handler)
            handler(this);
        if (TRadioPanel* panel = FHighlight ? FHighlight->RadioPanel() : nullptr;
            panel && panel->parentWidget() == this) {
            if (active)
                emit panel->activated(this);
            else
                emit panel->deactivated(this);
        }
    }
    QWidget::changeEvent(event);
}

void TPopupForm::keyPressEvent(QKeyEvent* event) {
    // An open drop-down list or the text box take their Escape first; what reaches the window
    // is meant for it.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (FHighlight)
            FHighlight->DoneClick();
        else
            close();
        return;
    }
    QWidget::keyPressEvent(event);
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
