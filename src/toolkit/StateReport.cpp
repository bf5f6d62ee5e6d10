/*
 * Bridges Unix signals to the Qt event loop through a pipe. The handler writes the signal number
 * as one byte, and a socket notifier on the read end calls onSignal, which drains the pipe and
 * then either writes a report or ends the program. When a report file is named, an
 * application-wide event filter also schedules a report after any window is shown. describe builds
 * the report from the visible top-level windows, their menus, the named widgets below them and the
 * focus owner, one line each.
 */
#include "StateReport.h"

#include "TextFit.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFontInfo>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QSocketNotifier>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace toolkit {
namespace {

// Shared by every StateReport and created only once; both ends are non-blocking and close on exec.
int pipeFds[2] = {-1, -1};

// Only write is called here, since the handler may run between any two instructions; when the pipe
// is full the byte is simply lost.
extern "C" void onUnixSignal(int sig) {
    const char c = char(sig);
    (void)!::write(pipeFds[1], &c, 1); // async-signal-safe hand-over to the event loop
}

QString oneLine(QString s) {
    s.replace(QLatin1Char('\r'), QString());
    s.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    return s;
}

// The global top-left corner together with the widget's own size, as "x,y,w,h".
QString rect(const QWidget* w) {
    const QPoint g = w->mapToGlobal(QPoint(0, 0));
    return QStringLiteral("%1,%2,%3,%4").arg(g.x()).arg(g.y()).arg(w->width()).arg(w->height());
}

void describeWidget(const QWidget* w, const QString& window, QStringList& out) {
    // A hidden widget returns before the recursion below, so none of its children are reported
    // either; an unnamed widget prints nothing, but its children are still walked.
    if (!w->isVisible())
        return;
    if (!w->objectName().isEmpty()) {
        QString text;
        if (auto* l = qobject_cast<const QLabel*>(w))
            text = l->text();
        else if (auto* b = qobject_cast<const QAbstractButton*>(w))
            text = b->text();
        else if (auto* c = qobject_cast<const QComboBox*>(w))
            text = c->currentText();
        else if (auto* p = qobject_cast<const QPlainTextEdit*>(w))
            text = p->toPlainText();
        else if (auto* t = qobject_cast<const QTextEdit*>(w))
            text = t->toPlainText().left(80);
        else if (auto* spin = qobject_cast<const QAbstractSpinBox*>(w))
            text = spin->text();
        else if (auto* slider = qobject_cast<const QAbstractSlider*>(w))
            text = QString::number(slider->value());
        else if (auto* list = qobject_cast<const QListWidget*>(w)) {
            // Every item, the current one marked.
            QStringList items;
            for (int row = 0; row < list->count(); ++row)
                items << (row == list->currentRow() ? QStringLiteral("*") : QString()) +
                             list->item(row)->text();
            text = items.join(QLatin1Char('|'));
        }
        out << QStringLiteral("widget %1 %2 %3 %4")
                   .arg(w->objectName(), QLatin1String(w->metaObject()->className()), rect(w),
                        oneLine(text));
        if (!w->isEnabled())
            out << QStringLiteral("disabled %1").arg(w->objectName());
        if (auto* b = qobject_cast<const QAbstractButton*>(w);
            b && b->isCheckable() && b->isChecked())
            out << QStringLiteral("checked %1").arg(w->objectName());
        // Whether the text is shown whole, in the control's font on this platform.
        if (const std::optional<QString> misfit = textMisfit(w)) {
            const QFontInfo font(w->font());
            out << QStringLiteral("textfit %1 %2 %3 %4")
                       .arg(window, w->objectName(),
                            QString(font.family()).replace(QLatin1Char(' '), QLatin1Char('_')) +
                                QStringLiteral(",%1px").arg(font.pixelSize()),
                            misfit->isEmpty() ? QStringLiteral("whole")
                                              : QStringLiteral("cut ") + oneLine(*misfit));
        }
    }
    // Windows are not entered from here; describe reaches them through
    // QApplication::topLevelWidgets instead.
    for (const QObject* child : w->children())
        if (child->isWidgetType() && !static_cast<const QWidget*>(child)->isWindow())
            describeWidget(static_cast<const QWidget*>(child), window, out);
}

} // namespace

StateReport::StateReport(QWidget* mainWindow, std::function<void()> onTerminate)
    : QObject(mainWindow), main_(mainWindow), onTerminate_(std::move(onTerminate)) {
    // If the pipe cannot be made, the program keeps default signal handling and no notifier; a
    // later instance reuses an existing pipe.
    if (pipeFds[0] < 0 && ::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    notifier_ = new QSocketNotifier(pipeFds[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { onSignal(); });
    struct sigaction sa {};
    sa.sa_handler = onUnixSignal;
    sigemptyset(&sa.sa_mask);
    // SA_RESTART restarts system calls that the signal interrupts instead of failing them with
    // EINTR.
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    // SIGUSR1 keeps its default action unless the variable is set, and only then is every window's
    // Show event watched.
    if (qEnvironmentVariableIsSet("SETTINGS_STATE_REPORT")) {
        sigaction(SIGUSR1, &sa, nullptr);
        qApp->installEventFilter(this);
    }
}

bool StateReport::eventFilter(QObject* watched, QEvent* event) {
    // Show events of child widgets are ignored; only widgets that are windows count.
    if (event->type() == QEvent::Show && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->isWindow() && !reportPending_) {
        reportPending_ = true; // one report once the events of this moment are done
        QTimer::singleShot(0, this, [this] {
            reportPending_ = false;
            writeReport();
        });
    }
    return false;
}

void StateReport::writeReport() {
    // QSaveFile replaces the target only on commit, so a reader never sees a half-written report;
    // a file that cannot be opened is skipped without a message.
    QSaveFile f(qEnvironmentVariable("SETTINGS_STATE_REPORT"));
    if (f.open(QIODevice::WriteOnly)) {
        f.write(describe().toUtf8());
        f.commit();
    }
}

StateReport::~StateReport() {
    // Restores the default action for all three signals, SIGUSR1 included even when it was never
    // caught; the pipe stays open.
    signal(SIGTERM, SIG_DFL);
    signal(SIGINT, SIG_DFL);
    signal(SIGUSR1, SIG_DFL);
}

void StateReport::onSignal() {
    char c = 0;
    // Reads until the non-blocking pipe is empty, handling each byte, so two queued SIGINTs run
    // onTerminate_ twice; without onTerminate_, the main window is closed if it still exists.
    while (::read(pipeFds[0], &c, 1) == 1) {
        if (c == SIGUSR1)
            writeReport();
        else if (onTerminate_)
            onTerminate_();
        else if (main_)
            main_->close();
    }
}

QString StateReport::describe() {
    QStringList out;
    for (const QWidget* top : QApplication::topLevelWidgets()) {
        // Menus are top-level popups and are skipped here; a main window's menus appear in its
        // menu lines instead.
        if (!top->isVisible() || top->inherits("QMenu"))
            continue;
        out << QStringLiteral("window %1 %2 %3 %4 %5")
                   .arg(top->objectName(), QLatin1String(top->metaObject()->className()), rect(top),
                        top->isMaximized() ? "maximized" : "normal", oneLine(top->windowTitle()));
        if (auto* mw = qobject_cast<const QMainWindow*>(top); mw && mw->menuBar()) {
            QStringList menus;
            for (QAction* a : mw->menuBar()->actions()) {
                menus << a->text();
                if (!a->menu())
                    continue;
                QStringList entries;
                // One "menu" line per menu, such as "menu File Open|Autosave[x]", with checked
                // entries marked "[x]"; the "menubar" line with the titles comes after them.
                for (QAction* e : a->menu()->actions())
                    entries << e->text() + (e->isChecked() ? QStringLiteral("[x]") : QString());
                out << QStringLiteral("menu %1 %2").arg(a->text(), entries.join(QLatin1Char('|')));
            }
            out << QStringLiteral("menubar ") + menus.join(QLatin1Char('|'));
        }
        describeWidget(top, top->objectName(), out);
    }
    // Where the keyboard is: the control (an editable box's line edit stands for its box) and
    // whether it can be seen.
    if (const QWidget* f = QApplication::focusWidget()) {
        const QWidget* named = f;
        // Climbs to the nearest named ancestor without leaving the window; the visibility reported
        // is that of the focus widget itself.
        while (named->objectName().isEmpty() && named->parentWidget() && !named->isWindow())
            named = named->parentWidget();
        out << QStringLiteral("focus %1 %2 %3")
                   .arg(named->objectName(), named->window()->objectName(),
                        f->isVisible() ? QStringLiteral("visible") : QStringLiteral("hidden"));
    }
    // The trailing newline means every line, the last one included, is terminated.
    return out.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace toolkit
