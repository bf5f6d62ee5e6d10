// Settings: jumper setup and trim-pot calibration of the PCI-RX74-30(A) analog input card.
#include "StateReport.h"
#include "TMainForm.h"

#include <QApplication>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Says why there is no display to open the window on, or nothing when there is one. Qt itself
// would abort with a long plugin message.
std::string missingDisplay() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && *platform)
        return {}; // the user chose a platform; Qt reports its own problems
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (wayland && *wayland)
        return {};
    const char* x11 = std::getenv("DISPLAY");
    if (!x11 || !*x11)
        return "no graphical display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
    // A local display ":N" has its socket in /tmp/.X11-unix; remote ones are left to Qt.
    if (x11[0] == ':') {
        const std::string number(x11 + 1, std::strcspn(x11 + 1, "."));
        struct stat st {};
        if (::stat(("/tmp/.X11-unix/X" + number).c_str(), &st) != 0)
            return std::string("the display ") + x11 + " is not running";
    }
    return {};
}

} // namespace

int main(int argc, char** argv) {
    if (const std::string why = missingDisplay(); !why.empty()) {
        std::fprintf(stderr,
                     "Settings: %s.\nStart it from a desktop session, or use scripts/run, which "
                     "starts a virtual display when there is none.\n",
                     why.c_str());
        return 1;
    }
    QApplication app(argc, argv);
    TMainForm form;
    toolkit::StateReport unixSignals(&form, [&form] { form.endOnSignal(); });
    form.showMaximized();
    return app.exec();
}
