// Settings: jumper setup and trim-pot calibration of the PCI-RX74-30(A) analog input card.
#include "FontSubstitutes.h"
#include "PlatformChoice.h"
#include "StateReport.h"
#include "TMainForm.h"

#include <QApplication>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// The name the program was started by, for its messages (an installed command is renamed).
std::string commandName(const char* argv0) {
    const char* slash = std::strrchr(argv0, '/');
    return slash ? slash + 1 : argv0;
}

// Whether this binary runs from a build folder of a checkout (build*/src/<binary>), where
// scripts/run can start it under a virtual display; an installed program has no such script.
bool inCheckout() {
    char exe[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0)
        return false;
    std::string dir(exe, size_t(n));
    for (int up = 0; up < 3; ++up)
        dir = dir.substr(0, dir.rfind('/'));
    struct stat st {};
    return ::stat((dir + "/scripts/run").c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Writes `text` to standard output; false (and says so) when it could not be written.
bool printOut(const std::string& name, const std::string& text) {
    if (std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0)
        return true;
    std::fprintf(stderr, "%s: writing to standard output failed: %s\n", name.c_str(),
                 std::strerror(errno));
    return false;
}

} // namespace

int main(int argc, char** argv) {
    const std::string name = commandName(argc > 0 ? argv[0] : "Settings");
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
            return printOut(name, "usage: " + name +
                                      " [--help | --version]\n"
                                      "Jumper setup and trim-pot calibration of the "
                                      "PCI-RX74-30(A) analog input card.\n"
                                      "Without arguments it opens the card page on the "
                                      "desktop.\n")
                       ? 0
                       : 1;
        }
        if (!std::strcmp(argv[i], "--version"))
            return printOut(name, name + " " SETTINGS_VERSION "\n") ? 0 : 1;
    }
    if (const std::string why = missingDisplay(); !why.empty()) {
        const char* advice =
            inCheckout() ? "Start it from a desktop session, or use scripts/run, which starts a "
                           "virtual display when there is none."
                         : "Start it from a desktop session (over ssh, log in with ssh -X).";
        std::fprintf(stderr, "%s: %s.\n%s\n", name.c_str(), why.c_str(), advice);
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
