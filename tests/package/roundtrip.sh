#!/usr/bin/env bash
# roundtrip.sh DEB: installs the package with apt-get, starts the installed simulated-card
# launcher under a virtual display, runs kordrv-info, purges the package and checks that none of
# its files and not its group remain. Needs root (or sudo); changes the system while it runs.
# Fails when the package is already installed, unless SETTINGS_SKIP_PACKAGE_ROUNDTRIP=1 (outside
# CI) skips it (roundtrip-guard.sh).
set -euo pipefail
deb="$(realpath "$1")"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
name="$(dpkg-deb -f "$deb" Package)"
# An installed package would be purged: refuse, or skip where the opt-out asks (never under CI).
guard=0
"$(dirname "$0")/roundtrip-guard.sh" "$name" || guard=$?
case "$guard" in
0) ;;
2) exit 0 ;;
*) exit 1 ;;
esac
work="$(mktemp -d)"
xvfb=""
app=""
cleanup() {
    [ -z "$app" ] || kill "$app" 2>/dev/null || true
    [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fails=0
fail() {
    echo "FAIL: $*"
    fails=$((fails + 1))
}

"${sudo[@]}" apt-get install -y -qq -o DPkg::Lock::Timeout=600 "$deb" >"$work/apt.txt" 2>&1 || {
    cat "$work/apt.txt"
    exit 1
}
dpkg -L "$name" >"$work/files"
getent group kordrv >/dev/null || fail "the group kordrv was not created"
for f in /usr/bin/Settings /usr/bin/settings-sim /usr/bin/kordrv-info /usr/bin/kordrv-sim \
    /usr/lib/settings/sim/libKORDRV.so /usr/lib/udev/rules.d/60-kordrv.rules \
    /usr/share/metainfo/com.korva.settings_rx7430.metainfo.xml; do
    grep -qx "$f" "$work/files" || fail "not in the package: $f"
done
# The hardware build is the one the usual library search finds.
lib="$(ldd /usr/bin/Settings | awk '/libKORDRV/ { print $3 }')"
[ -n "$lib" ] && [ "$(dirname "$lib")" != /usr/lib/settings/sim ] || fail "Settings finds libKORDRV at '$lib'"
appstreamcli validate --no-net /usr/share/metainfo/*.metainfo.xml >/dev/null ||
    fail "appstreamcli validate"

# The installed launcher on the simulated card under a virtual display.
# Xvfb picks a free display itself and writes its number to fd 3; -noreset, since without a
# window manager the server would reset when the readiness probe disconnects, and a program
# connecting meanwhile is refused.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(tr -d '\n' <"$work/display")"
for _ in $(seq 200); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
xdpyinfo >/dev/null 2>&1 || fail "the virtual display $DISPLAY did not start"
KORDRV_SIM_STATE="$work/bench" settings-sim 2>"$work/err.txt" &
app=$!
shown=""
for _ in $(seq 300); do
    xdotool search --onlyvisible --name '^Setup$' >/dev/null 2>&1 && { shown=1; break; }
    sleep 0.1
done
[ -n "$shown" ] || fail "the installed settings-sim showed no Setup window"
kill -TERM "$app" 2>/dev/null || true
wait "$app" || fail "settings-sim ended with $?: $(cat "$work/err.txt")"
app=""

# kordrv-info answers (no card on a build machine: exit status 1 and the reason).
set +e
kordrv-info >"$work/info.txt"
status=$?
set -e
if [ -d /sys/bus/pci/devices ] && ! grep -qix '0xaca[89]' /sys/bus/pci/devices/*/device 2>/dev/null; then
    [ "$status" -eq 1 ] || fail "kordrv-info without a card ended with $status"
    grep -q "No PCI function with device id 0xACA8 or 0xACA9" "$work/info.txt" ||
        fail "kordrv-info: $(cat "$work/info.txt")"
fi

"${sudo[@]}" apt-get purge -y -qq -o DPkg::Lock::Timeout=600 "$name" >"$work/apt.txt" 2>&1 || {
    cat "$work/apt.txt"
    exit 1
}
while read -r f; do
    [ -d "$f" ] && continue # shared directories such as /usr/bin stay
    [ -e "$f" ] || [ -L "$f" ] && fail "left behind: $f"
done <"$work/files"
[ ! -e /usr/lib/settings ] || fail "left behind: /usr/lib/settings"
! dpkg -s "$name" >/dev/null 2>&1 || fail "$name is still known to dpkg"
! getent group kordrv >/dev/null || fail "the group kordrv is still there"
echo "package $(basename "$deb"): $(stat -c %s "$deb") bytes"
echo "Depends: $(dpkg-deb -f "$deb" Depends)"
echo "package round trip: $fails failed"
[ "$fails" -eq 0 ]
