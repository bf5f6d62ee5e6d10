#pragma once
// Unix signals for a desktop program: SIGTERM and SIGINT close the main window as the user
// would (so the program ends cleanly on logout or Ctrl+C), and, when SETTINGS_STATE_REPORT
// names a file, what the program shows is written there on SIGUSR1 and whenever a window
// opens: every visible window and named control with its text (and whether that text is shown
// whole), and the menu bar with its check marks. Support and the end-to-end checks read it.

#include <QObject>
#include <QPointer>

class QSocketNotifier;
class QWidget;

namespace toolkit {

class StateReport : public QObject {
    Q_OBJECT
public:
    explicit StateReport(QWidget* mainWindow);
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
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace toolkit
