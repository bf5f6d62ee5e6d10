#include "IdleHook.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWindow>

namespace toolkit {

void IdleHook::set(QWidget* mainWindow, std::function<void()> onIdle) {
    if (window_)
        window_->removeEventFilter(this);
    window_ = mainWindow;
    onIdle_ = std::move(onIdle);
    if (!window_)
        return;
    if (window_->isVisible())
        arm();
    else
        window_->installEventFilter(this);
}

void IdleHook::clear() {
    if (window_) {
        window_->removeEventFilter(this);
        if (QWindow* handle = window_->windowHandle())
            handle->removeEventFilter(this);
    }
    onIdle_ = nullptr;
}

bool IdleHook::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && event->type() == QEvent::Show) {
        window_->removeEventFilter(this);
        // The queue is idle only once the window system has exposed the new window and it
        // has been drawn: until then the expose is still on its way from the server.
        QWindow* handle = window_->windowHandle();
        if (handle && !handle->isExposed())
            handle->installEventFilter(this);
        else
            arm();
    } else if (window_ && watched == window_->windowHandle() && event->type() == QEvent::Expose &&
               window_->windowHandle()->isExposed()) {
        watched->removeEventFilter(this);
        arm(); // queued behind the paint that this expose starts
    }
    return false;
}

void IdleHook::arm() {
    // A zero timer fires once the queue has run empty.
    QTimer::singleShot(0, this, [this] {
        if (onIdle_ && window_) {    // a window closed and gone before its idle moment has none
            auto callback = onIdle_; // the callback may clear the hook
            callback();
        }
    });
}

IdleHook& applicationIdle() {
    static IdleHook* hook = [] {
        auto* h = new IdleHook;
        // Freed with the application object.
        if (QCoreApplication::instance())
            h->setParent(QCoreApplication::instance());
        return h;
    }();
    return *hook;
}

} // namespace toolkit
