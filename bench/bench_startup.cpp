// Start-up time, peak memory and idle wake-ups of the card page, side by side with the floor
// any Qt program pays: a maximised window with a menu and one JPEG picture.
//   bench_startup [runs]        (needs a display; bench/run-bench.sh provides one)
// Each run starts a fresh process (this program in child mode) and times it from just before
// exec to the card page painted (photograph and its three rings) and to the help window shown.
#include "JpegDecoder.h"
#include "TBoardHighlight.h"
#include "TBoardImage.h"
#include "THelpForm.h"
#include "TMainForm.h"
#include "TSetupSupporter.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QTimer>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

namespace {

double nowMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

long statusKb(const char* key) {
    QFile f("/proc/self/status");
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(strlen(key))).trimmed().split(' ').value(0).toLong();
    return -1;
}

// Counts what wakes the program while it should sit idle.
class WakeCounter : public QObject {
public:
    int timers = 0;
    int events = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        ++events;
        if (e->type() == QEvent::Timer)
            ++timers;
        return false;
    }
};

// Fires `done` once every watched widget has painted at least once.
class FirstPaints : public QObject {
public:
    std::vector<QWidget*> pending;
    std::function<void()> done;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint) {
            auto it = std::find(pending.begin(), pending.end(), o);
            if (it != pending.end()) {
                pending.erase(it);
                if (pending.empty() && done)
                    QTimer::singleShot(0, done); // after this paint has finished
            }
        }
        return false;
    }
};

int child(bool floor, double t0) {
    QApplication app(
        *new int(1), new char* [2] { const_cast<char*>("bench"), nullptr });
    double painted = 0, helpShown = 0;
    WakeCounter wakes;
    auto finish = [&] {
        // Idle: one second to settle, then five seconds of counting.
        QTimer::singleShot(1000, &app, [&] {
            app.installEventFilter(&wakes);
            QTimer::singleShot(5000, &app, [&] {
                app.removeEventFilter(&wakes);
                std::printf("%.2f %.2f %ld %d %d\n", painted, helpShown, statusKb("VmHWM:"),
                            wakes.timers - 1, wakes.events); // less the counting timer itself
                std::fflush(stdout);
                app.quit();
            });
        });
    };
    FirstPaints paints;
    if (floor) {
        QMainWindow w;
        w.menuBar()->addMenu("&File")->addAction("&Exit");
        w.menuBar()->addMenu("&Help");
        auto* label = new QLabel;
        QFile f(QStringLiteral(SETTINGS_ASSETS "/board.jpg"));
        f.open(QIODevice::ReadOnly);
        label->setPixmap(QPixmap::fromImage(toolkit::decodeJpeg(f.readAll())));
        label->setAlignment(Qt::AlignCenter);
        w.setCentralWidget(label);
        paints.pending = {label};
        label->installEventFilter(&paints);
        paints.done = [&] {
            painted = nowMs() - t0;
            finish();
        };
        w.showMaximized();
        return app.exec();
    }
    TMainForm page;
    for (QWidget* spot :
         {static_cast<QWidget*>(page.ChannelHighlight), static_cast<QWidget*>(page.ClampHighlight),
          static_cast<QWidget*>(page.CalibrationHighlight),
          static_cast<QWidget*>(page.BoardImage1)}) {
        paints.pending.push_back(spot);
        spot->installEventFilter(&paints);
    }
    paints.done = [&] { painted = nowMs() - t0; };
    QTimer poll; // watches for the help window, then stops before the idle count
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        if (page.SetSup->HelpForm && page.SetSup->HelpForm->isVisible()) {
            poll.stop();
            helpShown = nowMs() - t0;
            finish();
        }
    });
    poll.start();
    page.showMaximized();
    return app.exec();
}

struct Result {
    double painted = 0, help = 0;
    long peakKb = 0;
    int timers = 0, events = 0;
};

Result run(const char* self, bool floor) {
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    const double t0 = nowMs();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 1);
        close(fds[0]);
        const std::string start = std::to_string(t0);
        execl(self, self, floor ? "--child-floor" : "--child-settings", start.c_str(), nullptr);
        _exit(127);
    }
    close(fds[1]);
    char buf[256] = {};
    const ssize_t n = read(fds[0], buf, sizeof buf - 1);
    close(fds[0]);
    waitpid(pid, nullptr, 0);
    Result r;
    if (n > 0)
        std::sscanf(buf, "%lf %lf %ld %d %d", &r.painted, &r.help, &r.peakKb, &r.timers, &r.events);
    return r;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]).rfind("--child-", 0) == 0)
        return child(std::string(argv[1]) == "--child-floor", std::stod(argv[2]));
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    std::vector<double> fp, sp, sh, fm, sm;
    int settingsTimers = 0, floorTimers = 0;
    for (int i = 0; i < runs; ++i) {
        const Result f = run(argv[0], true);
        const Result s = run(argv[0], false);
        fp.push_back(f.painted);
        fm.push_back(f.peakKb / 1024.0);
        sp.push_back(s.painted);
        sh.push_back(s.help);
        sm.push_back(s.peakKb / 1024.0);
        settingsTimers = std::max(settingsTimers, s.timers);
        floorTimers = std::max(floorTimers, f.timers);
    }
    std::printf("runs: %d (medians)\n", runs);
    std::printf("%-34s %10s %10s %8s\n", "", "floor", "Settings", "ratio");
    std::printf("%-34s %10.1f %10.1f %8.2f\n", "start to window painted (ms)", median(fp),
                median(sp), median(sp) / median(fp));
    std::printf("%-34s %10s %10.1f\n", "start to help window shown (ms)", "-", median(sh));
    std::printf("%-34s %10.1f %10.1f %8.2f\n", "peak resident memory (MiB)", median(fm), median(sm),
                median(sm) / median(fm));
    std::printf("%-34s %10.1f %10.1f\n", "idle timer ticks per second (max)", floorTimers / 5.0,
                settingsTimers / 5.0);
    return 0;
}
