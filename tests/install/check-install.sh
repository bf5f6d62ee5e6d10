#!/usr/bin/env bash
# check-install.sh BUILD_DIR: installs into a scratch prefix and starts the installed program
# through its simulated-card launcher.
set -euo pipefail
build="$1"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
fails=0
for f in bin/Settings bin/settings-sim bin/kordrv-sim bin/kordrv-info \
    lib/udev/rules.d/60-kordrv.rules share/metainfo/com.korva.settings_rx7430.metainfo.xml \
    share/applications/settings.desktop share/applications/settings-sim.desktop \
    share/icons/hicolor/128x128/apps/settings-rx7430.png; do
    [ -e "$prefix/$f" ] || { echo "missing: $f"; fails=$((fails + 1)); }
done
libs=$(find "$prefix" -name libKORDRV.so | sort)
[ "$(echo "$libs" | wc -l)" -eq 2 ] || { echo "expected two libKORDRV.so: $libs"; fails=$((fails + 1)); }
echo "$libs" | grep -q "/settings/sim/libKORDRV.so" || { echo "no simulated build"; fails=$((fails + 1)); }
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$prefix"/share/applications/*.desktop || fails=$((fails + 1))
fi
# The launcher finds the simulated library; SIGTERM ends the program cleanly.
export KORDRV_SIM_STATE="$prefix/bench" QT_QPA_PLATFORM=offscreen
"$prefix/bin/settings-sim" 2>"$prefix/err.txt" &
pid=$!
sleep 2
kill -TERM "$pid"
if wait "$pid"; then :; else
    echo "settings-sim ended with $?:"
    cat "$prefix/err.txt"
    fails=$((fails + 1))
fi
echo "$((11 - fails)) passed, $fails failed"
[ "$fails" -eq 0 ]
