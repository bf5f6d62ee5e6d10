#pragma once
// Announces a change of what a readout shows to assistive technology as a value change, at most
// once a second: the wizard updates its readings many times a second, and a screen reader
// speaking each would never finish.

#include <QAccessible>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace toolkit {

class ValueAnnouncer : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kIntervalMs = 1000;
    // Milliseconds on a steady clock; tests pass their own.
    using Clock = std::function<qint64()>;
    // Where the announcements go: by default to the platform's accessibility bridge, and only
    // while assistive technology listens.
    using Sink = std::function<void(QAccessibleEvent*)>;

    explicit ValueAnnouncer(QWidget* target, QObject* parent = nullptr, Clock clock = {},
                            Sink sink = {});

    // Call after the target may have changed. A change within a second of the last
    // announcement is announced when the second is over, as it then stands.
    void changed();
    int announcements() const { return announcements_; }

private:
    QString shown() const;
    void announce(const QString& now);
    void send(QAccessibleEvent* event);

    QPointer<QWidget> target_;
    Clock clock_;
    Sink sink_;
    QString announced_;
    bool everAnnounced_ = false;
    qint64 lastMs_ = 0;
    int announcements_ = 0;
    QTimer later_;
};

} // namespace toolkit
