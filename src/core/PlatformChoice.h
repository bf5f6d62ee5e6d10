#pragma once
// Which Qt platform the program asks for. A Wayland client cannot place its own top-level
// windows, read the global pointer position or stay on top, and the popups need all three; so
// in a Wayland session with an X server at hand (XWayland) the X11 platform is used, unless the
// user chose a platform.

#include <string>

namespace core {

struct SessionEnvironment {
    std::string qpaPlatform;    // QT_QPA_PLATFORM
    std::string sessionType;    // XDG_SESSION_TYPE
    std::string waylandDisplay; // WAYLAND_DISPLAY
    std::string display;        // DISPLAY
};

// "xcb" when the X11 platform must be asked for, empty to leave the choice to Qt.
std::string preferredPlatform(const SessionEnvironment& env);

} // namespace core
