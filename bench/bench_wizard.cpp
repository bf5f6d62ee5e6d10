// Runs the calibration wizard on the simulated card for two seconds per step and reports the
// pass period (against the settling time) and the processor time it takes.
#include "TMainForm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <vector>

namespace {

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

struct StepRecord {
    std::vector<double> passStarts; // ms
    double wallStart = 0, wallEnd = 0, cpuStart = 0, cpuEnd = 0;
};

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir dir;
    const QString benchFile = dir.filePath("bench");
    std::ofstream(benchFile.toStdString()) << "card 0xACA9 0xE800\ninput 0\n";
    qputenv("KORDRV_SIM_STATE", benchFile.toLocal8Bit());

    QApplication app(argc, argv);
    const int stepMs = argc > 1 ? std::atoi(argv[1]) : 2000;
    QElapsedTimer clock;
    clock.start();
    StepRecord steps[6];
    TMainForm* pageRef = nullptr;

    DriverPorts driver = linkedDriver();
    auto outB = driver.OutPortB;
    driver.OutPortB = [&, outB](uint32_t port, uint32_t value) {
        if (port == 0xE804 && value == 0x48 && pageRef) // a measurement pass starts
            steps[pageRef->CurrentStep].passStarts.push_back(clock.nsecsElapsed() / 1e6);
        return outB(port, value);
    };
    TMainForm page(driver);
    pageRef = &page;
    page.CardBase = 0xE800;
    page.show();

    int step = 1;
    auto mark = [&](int s, bool start) {
        if (s < 1 || s > 5)
            return;
        (start ? steps[s].wallStart : steps[s].wallEnd) = clock.nsecsElapsed() / 1e6;
        (start ? steps[s].cpuStart : steps[s].cpuEnd) = cpuSeconds();
    };
    QTimer next;
    QObject::connect(&next, &QTimer::timeout, &page, [&] {
        mark(step, false);
        ++step;
        mark(step, true);
        page.Next->click();
    });
    // Start once the page has settled (its one-time build done), as a user would.
    QTimer::singleShot(500, &page, [&] {
        mark(1, true);
        next.start(stepMs);
        page.CalibButton->click();
        next.stop();
        app.quit();
    });
    app.exec();

    const int settle[5] = {50, 50, 100, 50, 0};
    std::printf("%-6s %8s %12s %12s %12s %12s %9s\n", "step", "passes", "mean (ms)", "median (ms)",
                "settle (ms)", "median over", "cpu (%)");
    for (int s = 1; s <= 5; ++s) {
        const StepRecord& r = steps[s];
        const auto& p = r.passStarts;
        // The first pass of a step also redraws the step's texts; periods are taken after it.
        const double period = p.size() > 2 ? (p.back() - p[1]) / double(p.size() - 2) : 0;
        std::vector<double> gaps;
        for (size_t i = 2; i < p.size(); ++i)
            gaps.push_back(p[i] - p[i - 1]);
        std::sort(gaps.begin(), gaps.end());
        const double median = gaps.empty() ? 0 : gaps[gaps.size() / 2];
        const double wall = (r.wallEnd - r.wallStart) / 1000.0;
        const double cpu = wall > 0 ? 100.0 * (r.cpuEnd - r.cpuStart) / wall : 0;
        std::printf("%-6d %8zu %12.2f %12.2f %12d %12.2f %9.2f\n", s, p.size(), period, median,
                    settle[s - 1], gaps.empty() ? 0.0 : median - settle[s - 1], cpu);
    }
    return 0;
}
