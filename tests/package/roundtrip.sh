#!/usr/bin/env bash
# roundtrip.sh DEB: checks the package with lintian (no error, no warning) and its binaries for
# Debian's hardening, installs it with apt-get, starts the installed simulated-card launcher
# under a virtual display, runs kordrv-info and the commands' --help and --version, purges the
# package and checks that none of its files and not its group remain; then installs and purges
# it once more with a kordrv group that was there before, which must stay. Needs root (or sudo);
# changes the system while it runs.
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

# Debian's package checker: any error or warning fails; its hardening tags (some only of
# severity info) too.
lintian --display-info --fail-on error,warning "$deb" >"$work/lintian.txt" 2>&1 ||
    fail "lintian: $(cat "$work/lintian.txt")"
! grep -E "hardening-no-(fortify-functions|relro|bindnow|pie)" "$work/lintian.txt" ||
    fail "lintian: hardening missing"
echo "lintian: $(grep -c "^[EWIXPO]: " "$work/lintian.txt") tag(s), none an error or a warning"
cat "$work/lintian.txt"
# Each ELF file checked as hardening-check does: PIE executables, full RELRO and bind-now,
# the stack protector and fortified functions where the compiler used them.
mkdir "$work/deb"
dpkg-deb -x "$deb" "$work/deb"
while read -r f; do
    file -b "$f" | grep -q '^ELF' || continue
    elf="${f#"$work"/deb}"
    headers="$(readelf -lhd --wide "$f")"
    symbols="$(readelf --dyn-syms --wide "$f")"
    case "$elf" in
    */bin/*) grep -q 'Type:.*DYN' <<<"$headers" && grep -q 'FLAGS_1.*PIE' <<<"$headers" ||
        fail "$elf is not a PIE" ;;
    esac
    grep -q GNU_RELRO <<<"$headers" || fail "$elf has no RELRO"
    grep -qE 'BIND_NOW|FLAGS.*NOW' <<<"$headers" || fail "$elf is not bound now"
    grep -q '__stack_chk_fail' <<<"$symbols" || fail "$elf has no stack protector"
    grep -qE '__[a-z_]+_chk@' <<<"$symbols" || fail "$elf uses no fortified function"
done < <(find "$work/deb" -type f)

"${sudo[@]}" apt-get install -y -qq -o DPkg::Lock::Timeout=600 "$deb" >"$work/apt.txt" 2>&1 || {
    cat "$work/apt.txt"
    exit 1
}
dpkg -L "$name" >"$work/files"
getent group kordrv >/dev/null || fail "the group kordrv was not created"
for f in /usr/bin/settings-rx7430 /usr/bin/settings-rx7430-sim /usr/bin/kordrv-info \
    /usr/bin/kordrv-sim /usr/lib/settings-rx7430/libKORDRV.so \
    /usr/lib/settings-rx7430/sim/libKORDRV.so /usr/lib/udev/rules.d/60-kordrv.rules \
    /usr/share/metainfo/com.korva.settings_rx7430.metainfo.xml \
    /usr/share/applications/settings-rx7430.desktop \
    /usr/share/applications/settings-rx7430-sim.desktop \
    /usr/share/doc/settings-rx7430/copyright /usr/share/doc/settings-rx7430/changelog.gz; do
    grep -qx "$f" "$work/files" || fail "not in the package: $f"
done
# A manual page for every installed command, which man finds and renders without a warning.
for c in $(grep '^/usr/bin/' "$work/files"); do
    page="/usr/share/man/man1/$(basename "$c").1.gz"
    grep -qx "$page" "$work/files" || fail "no manual page for $c"
    [ -e "$page" ] && zcat "$page" | MANWIDTH=80 man -l -Tutf8 - 2>"$work/man.txt" >/dev/null &&
        [ ! -s "$work/man.txt" ] || fail "$page: $(cat "$work/man.txt")"
done
# The hardware build is the one the program finds: in its private folder, through its run path.
lib="$(ldd /usr/bin/settings-rx7430 | awk '/libKORDRV/ { print $3 }')"
[ -n "$lib" ] && [ "$(realpath "$lib")" = /usr/lib/settings-rx7430/libKORDRV.so ] ||
    fail "settings-rx7430 finds libKORDRV at '$lib'"
# --help and --version print and succeed without a display; without one, the advice fits an
# installed program.
for c in settings-rx7430 settings-rx7430-sim; do
    out="$(env -u DISPLAY -u WAYLAND_DISPLAY "$c" --version)" && [ "$out" = "settings-rx7430 $(dpkg-deb -f "$deb" Version)" ] ||
        fail "$c --version: $out"
    out="$(env -u DISPLAY -u WAYLAND_DISPLAY "$c" --help)" && grep -q "^usage: settings-rx7430 " <<<"$out" ||
        fail "$c --help: $out"
done
set +e
err="$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM settings-rx7430 2>&1 >/dev/null)"
status=$?
set -e
[ "$status" -eq 1 ] && grep -q "^settings-rx7430: no graphical display" <<<"$err" &&
    ! grep -q scripts/run <<<"$err" || fail "settings-rx7430 without a display ($status): $err"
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
KORDRV_SIM_STATE="$work/bench" settings-rx7430-sim 2>"$work/err.txt" &
app=$!
shown=""
for _ in $(seq 300); do
    xdotool search --onlyvisible --name '^Setup$' >/dev/null 2>&1 && { shown=1; break; }
    sleep 0.1
done
[ -n "$shown" ] || fail "the installed settings-rx7430-sim showed no Setup window"
kill -TERM "$app" 2>/dev/null || true
wait "$app" || fail "settings-rx7430-sim ended with $?: $(cat "$work/err.txt")"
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

# A kordrv group that was there before the package stays after its purge.
"${sudo[@]}" groupadd --system kordrv
"${sudo[@]}" apt-get install -y -qq -o DPkg::Lock::Timeout=600 "$deb" >"$work/apt.txt" 2>&1 &&
    "${sudo[@]}" apt-get purge -y -qq -o DPkg::Lock::Timeout=600 "$name" >>"$work/apt.txt" 2>&1 ||
    fail "install and purge with a group there before: $(cat "$work/apt.txt")"
getent group kordrv >/dev/null || fail "purging removed a kordrv group it did not create"
"${sudo[@]}" groupdel kordrv
echo "package $(basename "$deb"): $(stat -c %s "$deb") bytes"
echo "Depends: $(dpkg-deb -f "$deb" Depends)"
echo "package round trip: $fails failed"
[ "$fails" -eq 0 ]
