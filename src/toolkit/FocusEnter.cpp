#include "FocusEnter.h"

#include <QApplication>
#include <QWidget>

namespace toolkit {

FocusEnter::FocusEnter(QWidget* panel, std::function<void()> onEnter)
    : QObject(panel), panel_(panel), onEnter_(std::move(onEnter)) {
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget* now) { focusChanged(now); });
}

void FocusEnter::focusChanged(QWidget* now) {
    if (!now)
        return; // focus left the program's windows; each window keeps its own
    const QWidget* window = now->window();
    QPointer<QWidget>& last = lastFocus_[window];
    // A widget that has moved to another window since says nothing about this one.
    const QWidget* before = last && last->window() == window ? last.data() : nullptr;
    last = now;
    const auto inPanel = [this](const QWidget* w) {
        return w == panel_ || panel_->isAncestorOf(w);
    };
    if (inPanel(now) && !(before && inPanel(before)))
        onEnter_();
}

} // namespace toolkit
