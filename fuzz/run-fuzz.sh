#!/usr/bin/env bash
# run-fuzz.sh FUZZER CORPUS SECONDS: replays every committed input (the seeds and the inputs of
# earlier findings), then fuzzes for SECONDS from a scratch copy of the corpus.
set -euo pipefail
fuzzer="$(realpath "$1")" corpus="$(realpath "$2")" seconds="$3"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$fuzzer" -runs=0 "$corpus" >"$work/replay.log" 2>&1 || { cat "$work/replay.log"; exit 1; }
cp -r "$corpus/." "$work/corpus"
cd "$work"
"$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
    -print_final_stats=1 corpus >"$work/fuzz.log" 2>&1 || {
    tail -40 "$work/fuzz.log"
    echo "finding kept as: $(ls "$work"/crash-* "$work"/timeout-* "$work"/oom-* 2>/dev/null)"
    exit 1
}
grep -E "stat::number_of_executed_units|stat::peak_rss_mb" "$work/fuzz.log" || true
echo "1 passed, 0 failed"
