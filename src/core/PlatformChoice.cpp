/*
 * Asks for X11 only when no QT_QPA_PLATFORM is set, DISPLAY is set, and either the session type or
 * WAYLAND_DISPLAY shows Wayland.
 */
#include "PlatformChoice.h"

namespace core {

std::string preferredPlatform(const SessionEnvironment& env) {
    if (!env.qpaPlatform.empty() || env.display.empty())
        return {};
    const bool wayland = env.sessionType == "wayland" || !env.waylandDisplay.empty();
    return wayland ? "xcb" : std::string();
}

} // namespace core
