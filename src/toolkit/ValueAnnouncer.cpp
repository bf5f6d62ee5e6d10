#include "ValueAnnouncer.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QElapsedTimer>

namespace toolkit {

ValueAnnouncer::ValueAnnouncer(QWidget* target, QObject* parent, Clock clock, Sink sink)
    : QObject(parent), target_(target), clock_(std::move(clock)), sink_(std::move(sink)) {
    if (!clock_) {
        auto since = std::make_shared<QElapsedTimer>();
        since->start();
        clock_ = [since] { return since->elapsed(); };
    }
    later_.setSingleShot(true);
    connect(&later_, &QTimer::timeout, this, [this] { changed(); });
}

QString ValueAnnouncer::shown() const {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(target_.data());
    return iface ? iface->text(QAccessible::Description) : QString();
}

void ValueAnnouncer::changed() {
    if (!target_ || (!sink_ && !QAccessible::isActive()))
        return; // nobody listens: no work on the wizard's pass
    const QString now = shown();
    if (everAnnounced_ && now == announced_)
        return;
    const qint64 at = clock_();
    const qint64 since = at - lastMs_;
    if (everAnnounced_ && since < kIntervalMs) {
        if (!later_.isActive())
            later_.start(int(kIntervalMs - since));
        return;
    }
    lastMs_ = at;
    announce(now);
}

void ValueAnnouncer::announce(const QString& now) {
    announced_ = now;
    everAnnounced_ = true;
    ++announcements_;
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(target_.data());
    if (!iface)
        return;
    if (QAccessibleValueInterface* value = iface->valueInterface()) {
        QAccessibleValueChangeEvent event(target_.data(), value->currentValue());
        send(&event);
    } else {
        // No number to give (a verdict, or no reading): the bridge passes value changes only
        // for objects with a value, so the new text goes out as a description change.
        QAccessibleEvent event(target_.data(), QAccessible::DescriptionChanged);
        send(&event);
    }
}

void ValueAnnouncer::send(QAccessibleEvent* event) {
    if (sink_)
        sink_(event);
    else
        QAccessible::updateAccessibility(event);
}

} // namespace toolkit
