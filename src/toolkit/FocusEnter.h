#pragma once
// Runs a handler when the keyboard focus moves into a panel from outside it. "Outside" is the
// previous focus within the same window: focus that comes back to a window (it was activated
// again, or a drop-down list closed) returns to where it was and is no entry, while the first
// focus a window ever gives, as when the panel has just been moved into a new window, comes from
// outside.

#include <QHash>
#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

namespace toolkit {

class FocusEnter : public QObject {
    Q_OBJECT
public:
    FocusEnter(QWidget* panel, std::function<void()> onEnter);

private:
    void focusChanged(QWidget* now);

    QWidget* panel_ = nullptr;
    std::function<void()> onEnter_;
    // Each window's last focus widget, as far as it is still alive and in that window.
    QHash<const QWidget*, QPointer<QWidget>> lastFocus_;
};

} // namespace toolkit
