#!/usr/bin/env bash
# check-install.sh BUILD_DIR: installs into a scratch prefix and starts the installed program
# through its simulated-card launcher.
set -euo pipefail
build="$1"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
fails=0
for f in bin/settings-rx7430 bin/settings-rx7430-sim bin/kordrv-sim bin/kordrv-info \
    lib/udev/rules.d/60-kordrv.rules share/metainfo/com.korva.settings_rx7430.metainfo.xml \
    share/applications/settings-rx7430.desktop share/applications/settings-rx7430-sim.desktop \
    share/icons/hicolor/128x128/apps/settings-rx7430.png \
    share/man/man1/settings-rx7430.1.gz share/man/man1/settings-rx7430-sim.1.gz \
    share/man/man1/kordrv-info.1.gz share/man/man1/kordrv-sim.1.gz; do
    [ -e "$prefix/$f" ] || { echo "missing: $f"; fails=$((fails + 1)); }
done
libs=$(find "$prefix" -name libKORDRV.so | sort)
[ "$(echo "$libs" | wc -l)" -eq 2 ] || { echo "expected two libKORDRV.so: $libs"; fails=$((fails + 1)); }
echo "$libs" | grep -qx "$prefix/lib/settings-rx7430/sim/libKORDRV.so" || { echo "no simulated build"; fails=$((fails + 1)); }
# The program finds the hardware build in its private folder through its run path alone.
lib="$(env -u LD_LIBRARY_PATH ldd "$prefix/bin/settings-rx7430" | awk '/libKORDRV/ { print $3 }')"
[ "$(realpath -m "$lib")" = "$prefix/lib/settings-rx7430/libKORDRV.so" ] ||
    { echo "settings-rx7430 finds libKORDRV at '$lib'"; fails=$((fails + 1)); }
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$prefix"/share/applications/*.desktop || fails=$((fails + 1))
fi
# --help and --version print and succeed; without a display the installed program gives advice
# that fits where it runs (no scripts/run outside a checkout), while the build tree's does.
for c in settings-rx7430 settings-rx7430-sim; do
    out="$(env -u DISPLAY -u WAYLAND_DISPLAY "$prefix/bin/$c" --version)" &&
        [ "$out" = "settings-rx7430 $(sed -n 's/^project(Settings VERSION \([0-9.]*\).*/\1/p' "$(dirname "$0")/../../CMakeLists.txt")" ] ||
        { echo "$c --version: $out"; fails=$((fails + 1)); }
    out="$(env -u DISPLAY -u WAYLAND_DISPLAY "$prefix/bin/$c" --help)" &&
        grep -q "^usage: settings-rx7430 \[--help | --version\]$" <<<"$out" ||
        { echo "$c --help: $out"; fails=$((fails + 1)); }
done
set +e
installed="$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$prefix/bin/settings-rx7430" 2>&1)"
installedStatus=$?
checkout="$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM LD_LIBRARY_PATH="$build/kordrv/sim" "$build/src/Settings" 2>&1)"
checkoutStatus=$?
set -e
[ "$installedStatus" -eq 1 ] && grep -q "^settings-rx7430: no graphical display" <<<"$installed" &&
    ! grep -q scripts/run <<<"$installed" ||
    { echo "installed, without a display ($installedStatus): $installed"; fails=$((fails + 1)); }
[ "$checkoutStatus" -eq 1 ] && grep -q "use scripts/run" <<<"$checkout" ||
    { echo "build tree, without a display ($checkoutStatus): $checkout"; fails=$((fails + 1)); }

# The launcher finds the simulated library; SIGTERM ends the program cleanly.
export KORDRV_SIM_STATE="$prefix/bench" QT_QPA_PLATFORM=offscreen
"$prefix/bin/settings-rx7430-sim" 2>"$prefix/err.txt" &
pid=$!
sleep 2
kill -TERM "$pid"
if wait "$pid"; then :; else
    echo "settings-rx7430-sim ended with $?:"
    cat "$prefix/err.txt"
    fails=$((fails + 1))
fi
echo "$((22 - fails)) passed, $fails failed"
[ "$fails" -eq 0 ]
