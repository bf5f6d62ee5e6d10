#!/usr/bin/env bash
# The program as a screen reader meets it: a session bus and the desktop's accessibility bus
# (at-spi2-core) beside the virtual display, and a walk of the program's accessible tree with
# pyatspi (tests/e2e/accessible-tree.py).
set -uo pipefail
if [ -z "${SETTINGS_A11Y_BUS:-}" ]; then
    # A private session bus for this check alone, ended with it.
    SETTINGS_A11Y_BUS=1 exec dbus-run-session -- "$0" "$@"
fi
here="$(cd "$(dirname "$0")" && pwd)"
E2E_ARTIFACTS=e2e-accessibility-artifacts
. "$here/lib.sh"

# Qt asks the session bus whether assistive technology is on; a screen reader turns it on.
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
# The accessibility bus starts on the first request for its address (at-spi2-core's service).
for _ in $(seq 50); do
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
        >/dev/null 2>&1 && break
    sleep 0.1
done

start_settings
check "the help window is up" eventually 20 window_shown "Instructions for Settings utility"
step=$((step + 1))
# Debian's Python, whose packages include pyatspi.
if /usr/bin/python3 "$here/accessible-tree.py" "$sim"; then
    pass "the accessible tree through the bus"
else
    fail "the accessible tree through the bus"
fi
shot end
finish
