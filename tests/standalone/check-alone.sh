#!/usr/bin/env bash
# check-alone.sh BUILD_DIR: a few test programs started by hand, without CTest's environment,
# pass as they do under CTest: with nothing set and with QT_QPA_PLATFORM=offscreen. Their home
# holds a bench of its own (no card, no kernel driver), which they must not read.
set -uo pipefail
tests="$(cd "$1" && pwd)/tests"
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/.local/state/kordrv-sim"
printf 'driver missing\n' >"$home/.local/state/kordrv-sim/bench" # no card line: no card

# The sanitizers' settings pass through: they are not the tests' platform.
keep=()
for v in ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS; do
    [ -n "${!v:-}" ] && keep+=("$v=${!v}")
done

failures=0
run() { # run WHAT ENV...: each program under `env -i ENV...`
    local what="$1"
    shift
    for t in tst_TPopupForm tst_DesktopLooks tst_JpegDecoder tst_TSetupSupporter; do
        if out=$(cd "$home" && env -i PATH="$PATH" HOME="$home" "${keep[@]}" "$@" "$tests/$t" 2>&1); then
            echo "PASS: $t $what"
        else
            echo "FAIL: $t $what"
            grep -E '^(FAIL|Totals)' <<<"$out" | head -8 || tail -3 <<<"$out"
            failures=$((failures + 1))
        fi
    done
}
run "with nothing set"
run "with QT_QPA_PLATFORM=offscreen" QT_QPA_PLATFORM=offscreen
[ "$failures" -eq 0 ]
