#pragma once
// Unix signals for a desktop program: SIGTERM and SIGINT end the program (by default they close
// the main window as the user would, so it ends cleanly on logout or Ctrl+C), and, when
// SETTINGS_STATE_REPORT names a file, what the program shows is written there on SIGUSR1 and
// whenever a window opens: every visible window and named control with its text (and whether
// that text is shown whole; spin boxes and dials with their values; checked buttons marked),
// and the menu bar with its check marks. Support and the end-to-end checks read it.

#include <QObject>
#include <QPointer>

#include <functional>

class QSocketNotifier;
class QWidget;

namespace toolkit {

class StateReport : public QObject {
    Q_OBJECT
public:
    // `onTerminate` runs on SIGTERM and SIGINT instead of closing the main window.
    explicit StateReport(QWidget* mainWindow, std::function<void()> onTerminate = {});
    ~StateReport() override;

    // The report as text (also used directly by tests).
    static QString describe();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onSignal();
    void writeReport();
    bool reportPending_ = false;
    QPointer<QWidget> main_;
    std::function<void()> onTerminate_;
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace toolkit
