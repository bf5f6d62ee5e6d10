#!/usr/bin/env bash
# memcheck.sh BUILD_DIR: starts Settings under valgrind's memcheck on the simulated card, waits
# for the start-up to finish (help window shown), ends it with SIGTERM and fails on any
# definite leak whose allocation passes through our code.
set -uo pipefail
build="$(cd "$1" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export KORDRV_SIM_STATE="$work/bench" SETTINGS_STATE_REPORT="$work/state"
export QT_QPA_PLATFORM=offscreen LD_LIBRARY_PATH="$build/kordrv/sim"
valgrind --tool=memcheck --leak-check=full --show-leak-kinds=definite --num-callers=40 \
    --log-file="$work/memcheck.log" "$build/src/Settings" 2>/dev/null &
pid=$!
started=no
# The program writes its state report whenever a window opens; the help window opens last.
for _ in $(seq 240); do
    sleep 0.5
    kill -0 "$pid" 2>/dev/null || break
    if grep -q "^window HelpForm" "$work/state" 2>/dev/null; then started=yes; break; fi
done
kill -TERM "$pid" 2>/dev/null
wait "$pid"
rc=$?
grep -E "ERROR SUMMARY|definitely lost" "$work/memcheck.log"
# Leak records that mention our sources.
ours=$(awk '/are definitely lost/ { rec = $0; inrec = 1; next }
            inrec && /^==[0-9]+== $/ { if (rec ~ /\/src\//) print rec; inrec = 0; next }
            inrec { rec = rec "\n" $0 }' "$work/memcheck.log")
fails=0
[ "$started" = yes ] || { echo "the start-up did not finish under valgrind"; fails=$((fails + 1)); }
[ "$rc" -eq 0 ] || { echo "Settings ended with $rc"; fails=$((fails + 1)); }
if [ -n "$ours" ]; then
    echo "definite leaks in our code:"
    echo "$ours"
    fails=$((fails + 1))
fi
echo "$((3 - fails)) passed, $fails failed"
[ "$fails" -eq 0 ]
