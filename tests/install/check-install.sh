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
echo "$((18 - fails)) passed, $fails failed"
[ "$fails" -eq 0 ]
