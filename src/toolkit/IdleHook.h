#pragma once
// The application's idle moment: a callback run once the main window has been shown and drawn
// and every pending event has been processed (a zero-interval timer started once the window
// system has exposed the window).

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>

namespace toolkit {

class IdleHook : public QObject {
    Q_OBJECT
public:
    // Runs `onIdle` once, at the first idle moment after `mainWindow` has been shown. The
    // callback may clear the hook; later idle moments run nothing unless it is set again.
    void set(QWidget* mainWindow, std::function<void()> onIdle);
    void clear();
    bool isSet() const { return bool(onIdle_); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void arm();
    QPointer<QWidget> window_;
    std::function<void()> onIdle_;
};

// The one idle hook of the application.
IdleHook& applicationIdle();

} // namespace toolkit
