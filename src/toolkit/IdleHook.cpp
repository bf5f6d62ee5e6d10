#include "IdleHook.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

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
    if (window_)
        window_->removeEventFilter(this);
    onIdle_ = nullptr;
}

bool IdleHook::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && event->type() == QEvent::Show) {
        window_->removeEventFilter(this);
        arm();
    }
    return false;
}

void IdleHook::arm() {
    // A zero timer fires once the queue has run empty.
    QTimer::singleShot(0, this, [this] {
        if (onIdle_) {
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
