// Settings: jumper setup and trim-pot calibration of the PCI-RX74-30(A) analog input card.
#include "FontSubstitutes.h"
#include "PlatformChoice.h"
#include "StateReport.h"
#include "TMainForm.h"

#include <QApplication>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Says why the X display `x11` cannot be used, or nothing when it can (as far as can be told).
std::string x11Problem(const std::string& x11) {
    if (x11.empty())
        return "no graphical display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
    // A local display ":N" has its socket in /tmp/.X11-unix; remote ones are left to Qt.
    if (x11[0] == ':') {
        const std::string number = x11.substr(1, x11.find('.') - 1);
        struct stat st {};
        if (::stat(("/tmp/.X11-unix/X" + number).c_str(), &st) != 0)
            return "the display " + x11 + " is not running";
    }
    return {};
}

// Says why there is no display to open the window on, or nothing when there is one. Qt itself
// would abort with a long plugin message.
std::string missingDisplay() {
    if (!environment("QT_QPA_PLATFORM").empty())
        return {}; // the user chose a platform; Qt reports its own problems
    if (!environment("WAYLAND_DISPLAY").empty())
        return {};
    return x11Problem(environment("DISPLAY"));
}

// In a Wayland session the popups need the X11 platform (XWayland) when there is one.
void choosePlatform() {
    const std::string platform =
        core::preferredPlatform({environment("QT_QPA_PLATFORM"), environment("XDG_SESSION_TYPE"),
                                 environment("WAYLAND_DISPLAY"), environment("DISPLAY")});
    if (!platform.empty() && x11Problem(environment("DISPLAY")).empty())
        ::setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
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
    choosePlatform();
    QApplication app(argc, argv);
    toolkit::installFontSubstitutes();
    TMainForm form;
    toolkit::StateReport unixSignals(&form, [&form] { form.endOnSignal(); });
    form.showMaximized();
    return app.exec();
}
