// Settings: jumper setup and trim-pot calibration of the PCI-RX74-30(A) analog input card.
#include "StateReport.h"
#include "TMainForm.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

namespace {

bool displayAvailable() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && *platform)
        return true; // the user chose a platform; Qt reports its own problems
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

} // namespace

int main(int argc, char** argv) {
    if (!displayAvailable()) {
        std::fputs("Settings: no graphical display (neither DISPLAY nor WAYLAND_DISPLAY is set).\n"
                   "Start it from a desktop session, or use scripts/run, which starts a virtual "
                   "display when there is none.\n",
                   stderr);
        return 1;
    }
    QApplication app(argc, argv);
    TMainForm form;
    toolkit::StateReport unixSignals(&form);
    form.showMaximized();
    return app.exec();
}
