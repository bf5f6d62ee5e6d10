#!/usr/bin/env bash
# cold-run.sh [REPOSITORY] [BRANCH]: what a newcomer waits for on the first `scripts/run`. Clones
# the committed state into a fresh folder, then times `scripts/run` from its start to the card
# page's window on screen: configure and build from nothing, with no compiler launcher the
# shell may name, under a virtual display with a window manager. Prints the seconds and the
# number of build steps; the clone is removed afterwards.
set -euo pipefail
repo="$(cd "${1:-$(dirname "$0")/..}" && pwd)"
branch="${2:-$(git -C "$repo" rev-parse --abbrev-ref HEAD)}"
work="$(mktemp -d)"
git clone --quiet --branch "$branch" "$repo" "$work/Settings"

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
run=""
cleanup() {
    [ -n "$run" ] && kill "$run" 2>/dev/null
    [ -n "${wm:-}" ] && kill "$wm" 2>/dev/null
    kill "$xvfb" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=":$(tr -d '\n' <"$work/display")"
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done
openbox >/dev/null 2>&1 &
wm=$!
sleep 0.5

unset CMAKE_C_COMPILER_LAUNCHER CMAKE_CXX_COMPILER_LAUNCHER # every file really compiled
export KORDRV_SIM_STATE="$work/bench" # the default bench
load=$(cut -d' ' -f1-3 /proc/loadavg)
start=$(date +%s.%N)
(cd "$work/Settings" && exec scripts/run) >"$work/run.log" 2>&1 &
run=$! # scripts/run ends by exec-ing the program: this process becomes Settings
until xdotool search --onlyvisible --name '^Setup$' >/dev/null 2>&1; do
    if ! kill -0 "$run" 2>/dev/null; then
        echo "cold-run: scripts/run ended before a window showed:" >&2
        tail -20 "$work/run.log" >&2
        exit 1
    fi
    sleep 0.1
done
end=$(date +%s.%N)
steps=$(grep -o '^\[[0-9]*/[0-9]*\]' "$work/run.log" | tail -1 | tr -d '[]' | cut -d/ -f2)
awk -v s="$start" -v e="$end" -v n="$steps" -v c="$(nproc)" -v l="$load" 'BEGIN {
    printf "cold scripts/run to the first window: %.1f s (%d build steps, %d cores, load average before: %s)\n", e - s, n, c, l }'
