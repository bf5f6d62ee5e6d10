#!/usr/bin/env bash
# run-bench.sh BUILD_DIR: builds nothing; runs the benchmark programs on the simulated card,
# under a virtual display with a window manager when there is no display.
set -euo pipefail
build="$(cd "${1:-build}" && pwd)"
export LD_LIBRARY_PATH="$build/kordrv/sim"
export KORDRV_SIM_STATE="$(mktemp -d)/bench" # the default bench
if [ -z "${DISPLAY:-}" ]; then
    for n in $(seq 200 249); do [ -e "/tmp/.X$n-lock" ] || { export DISPLAY=":$n"; break; }; done
    Xvfb "$DISPLAY" -screen 0 1024x768x24 -nolisten tcp -noreset >/dev/null 2>&1 &
    xvfb=$!
    trap 'kill $xvfb ${wm:-} 2>/dev/null' EXIT
    for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done
    openbox >/dev/null 2>&1 &
    wm=$!
    sleep 0.5
fi
echo "== start-up, memory, idle"
"$build/bench/bench_startup" 5 2>/dev/null
echo "== hover to popup"
"$build/bench/bench_hover" 2>/dev/null
echo "== calibration wizard (2 s a step)"
QT_QPA_PLATFORM=offscreen "$build/bench/bench_wizard" 2>/dev/null
