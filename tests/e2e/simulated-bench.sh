#!/usr/bin/env bash
# End-to-end check of the simulated bench window, as a trainee uses it, with the pointer and the
# keyboard only (no kordrv-sim once the program runs): the window opens by itself beside the
# wizard, clear of its panels, the verdict panel and the photograph; a new card from the box;
# each pot turned with the keys while the reading is watched, each step's as left taken (step 3
# with its -9.900 V check, and again after step 4), the record saved, and its CSV (Python's csv
# module) holds every as left in tolerance.
# Usage: simulated-bench.sh BUILD_DIR
set -uo pipefail
E2E_ARTIFACTS="${E2E_ARTIFACTS:-e2e-bench-artifacts}"
E2E_SCREEN="${E2E_SCREEN:-1280x1024x24}"
. "$(dirname "$0")/lib.sh"
# The default bench: a card out of trim, with half a count of converter noise.
rm -f "$KORDRV_SIM_STATE"
records="$work/records"
mkdir -p "$records"
export XDG_CONFIG_HOME="$work/config"
bench="Simulated Bench"

# The text of a named control in the last report.
text_of() {
    awk -v n="$1" '$1 == "widget" && $2 == n { $1 = $2 = $3 = $4 = ""; sub(/^ +/, ""); print; exit }' "$SETTINGS_STATE_REPORT"
}
# The frame of the visible window titled TITLE as "x y w h", with the window manager's frame.
frame() {
    local id geo ext
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1)
    [ -n "$id" ] || return 1
    geo=$(xwininfo -id "$id" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}')
    ext=$(xprop -id "$id" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
    [ -n "$ext" ] || ext="0 0 0 0"
    echo "$geo $ext" | awk '{print $1 - $5, $2 - $7, $3 + $5 + $6, $4 + $7 + $8}'
}
rect() {
    awk -v n="$1" '$1 == "widget" && $2 == n { split($4, g, ","); print g[1], g[2], g[3], g[4]; exit }' "$SETTINGS_STATE_REPORT"
}
apart() {
    [ -n "$1" ] && [ -n "$2" ] || return 1
    echo "$1 $2" | awk '{ exit !($1 + $3 <= $5 || $5 + $7 <= $1 || $2 + $4 <= $6 || $6 + $8 <= $2) }'
}
clear_of() { # clear_of NAME...: the bench window's frame covers none of the named controls
    local f
    f=$(frame "$bench") && report || return 1
    for n in "$@"; do apart "$f" "$(rect "$n")" || { echo "  covers $n: $f against $(rect "$n")"; return 1; }; done
}
verdict_is() { report && [ "$(text_of VerdictLabel)" = "$1" ]; }
# Clicks a capture button until the panel lists the capture: take BUTTON REGEX.
take() {
    click_on "$1" || return 1
    sleep 0.3
    report && grep -qE "^widget CapturesLabel [^ ]+ [^ ]+ .*$2" "$SETTINGS_STATE_REPORT"
}
# A capture's line in the panel: capture_line 'As left' or '9.900 V check'.
capture_line() {
    report && text_of CapturesLabel | sed 's/\\n/\n/g' | grep -F -e "$1:" | head -1
}
# Volts of a capture from the panel.
captured() {
    capture_line "$1" | sed -E 's/.*: (-?[0-9.]+) V.*/\1/'
}
# Clicks a capture button until the panel lists the capture In tolerance (and not to be taken
# again) at volts from LOW to HIGH, as shown to three decimals: take_in BUTTON WHICH LOW HIGH.
# Where a trainee leaves a pot is anywhere in the band, so the volts are checked against the
# band's edges worked out by hand, not against the middle.
take_in() {
    local v
    click_on "$1" || return 1
    sleep 0.3
    seen=$(capture_line "$2")
    v=$(sed -nE 's/.*: (-?[0-9.]+) V, In tolerance$/\1/p' <<<"$seen")
    [ -n "$v" ] && awk -v v="$v" -v l="$3" -v h="$4" 'BEGIN { exit !(v + 0 >= l + 0 && v + 0 <= h + 0) }'
}
capture_in() {
    seen=
    eventually 5 take_in "$@"
    local ok=$?
    echo "  ${seen:-No $2 in the panel}"
    return $ok
}
# Gives a pot the keyboard: a click on the dial, which turns nothing without a drag.
grab() { click_on "$1" && sleep 0.2; }
turn() { # turn KEY TIMES
    [ "$2" -gt 0 ] && xdotool key --delay 15 --repeat "$2" "$1"
    return 0
}
# Turns POT with the keys while watching the reading, as a trainee does, until the verdict is
# "In tolerance" twice over half a second: large steps while the reading is two counts or more
# off the band LOW..HIGH, small ones near it.
trim() {
    local pot=$1 low=$2 high=$3 c v
    grab "$pot" || return 1
    for _ in $(seq 300); do
        sleep 0.3
        report || return 1
        v=$(text_of VerdictLabel)
        c=$(text_of ReadCount)
        [[ "$c" =~ ^-?[0-9]+$ ]] || continue
        if [ "$v" = "In tolerance" ]; then
            sleep 0.5
            verdict_is "In tolerance" && return 0
            continue
        fi
        if [ "$c" -gt $((high + 1)) ]; then turn Page_Down 1
        elif [ "$c" -lt $((low - 1)) ]; then turn Page_Up 1
        elif [ "$c" -ge "$high" ]; then turn Left 3
        elif [ "$c" -le "$low" ]; then turn Right 3
        fi
    done
    return 1
}
# Takes the point and corrects the pot by what it read, until the point reads within three
# small steps of the band's middle: correct BUTTON WHICH POT MIDDLE-COUNTS VOLTS-PER-COUNT
# COUNTS-PER-STEP. The point's volts have three decimals, a millivolt about five small steps:
# half of each correction is turned, so that the pot does not swing across the middle.
correct() {
    local button=$1 which=$2 pot=$3 mid=$4 vpc=$5 cps=$6 v steps
    for _ in 1 2 3 4 5 6 7 8; do
        sleep 1.2 # a steady second of the pot where it now is
        eventually 5 take "$button" "$which: -?[0-9]" || return 1
        v=$(captured "$which")
        [ -n "$v" ] || return 1
        steps=$(awk -v v="$v" -v m="$mid" -v q="$vpc" -v c="$cps" 'BEGIN { s = (v / q - m) / c; printf "%d\n", s < 0 ? s - 0.5 : s + 0.5 }')
        echo "  $which: $v V, $steps small steps off the middle"
        [ "${steps#-}" -le 3 ] && return 0
        grab "$pot" || return 1
        steps=$((steps / 2))
        if [ "$steps" -gt 0 ]; then turn Left "$steps"; else turn Right "${steps#-}"; fi
    done
    return 1
}
# Flicker between 0 and 1 count: RP2 up in large steps until the reading leaves 0, then in
# small ones until the verdict is "In tolerance" two seconds running (at the band's top edge a
# second can pass and the next one not).
trim_flicker() {
    local c v in=0
    grab BenchRP2 || return 1
    for _ in $(seq 60); do
        sleep 0.3
        report || return 1
        c=$(text_of ReadCount)
        [[ "$c" =~ ^[0-9]+$ ]] && [ "$c" -ge 1 ] && break
        turn Page_Up 1
    done
    for _ in $(seq 80); do
        sleep 1.1 # the verdict goes by the last second
        report || return 1
        v=$(text_of VerdictLabel)
        c=$(text_of ReadCount)
        [[ "$c" =~ ^[0-9]+$ ]] || continue
        if [ "$v" = "In tolerance" ]; then
            in=$((in + 1))
            [ "$in" -ge 2 ] && return 0
            continue
        fi
        in=0
        if [ "$c" -ge 2 ]; then turn Page_Down 1
        elif [[ "$v" == Cannot* ]]; then turn Right 3
        else turn Left 3
        fi
    done
    return 1
}

start_settings
check "the Setup window opens" eventually 10 window_shown Setup
check "the help window follows" eventually 5 window_shown "Instructions for Settings utility"
check "File has Simulated Bench... just before &Exit" has "|Simulated Bench...|&Exit"
# The help and cards windows closed as a user does: Alt+F4 in the help window, which has the
# keyboard at start-up, and the cards window's Close button.
check "the cards window is up" eventually 5 window_shown ".*[Cc]ards [Ii]nstalled"
check "Alt+F4 closes the help window" eval 'xdotool key --clearmodifiers alt+F4 && eventually 3 window_gone "Instructions for Settings utility"'
check "Close closes the cards window" eval 'click_on CloseButton && eventually 3 window_gone ".*[Cc]ards [Ii]nstalled"'
check "the Calibration menu opens its popup" calibration_popup
check "Begin Calibration" click_on CalibButton
check "step 1: Adjust Bipolar Offset RP1" eventually 5 has "Adjust Bipolar Offset RP1"
check "the bench opens by itself" eventually 5 window_shown "$bench"
check "... and stands still" settled "$bench"
check "... clear of the wizard, the verdict panel and the photograph" \
    clear_of InstPanel OutputPanel CalibrationPanel BoardImage1
check "... and of the Calibration popup" apart "$(frame "$bench")" "$(frame Calibration)"
placed=$(frame "$bench")
check "... for the card calibrated" eventually 3 shows BenchCardLabel 'Card 1 of 1: PCI-RX74-30A at 0xE800$'
check "Done closes the calibration popup" click_on DoneButton
check "... the wizard's panels in full view" eventually 3 window_gone Calibration

check "a new card from the box" click_on BenchNewCard
check "... out of trim" eventually 3 shows BenchStatus 'A new card from the box'
check "the converter stuck: A/D FAILURE" eval 'click_on BenchStuck && eventually 3 has "A/D FAILURE"'
check "... and working again" eval 'click_on BenchStuck && eventually 3 lacks "A/D FAILURE"'
check "the short applied" click_on BenchShort
shot step1-found

check "RP1 turned until step 1 is in tolerance" trim BenchRP1 -1 1
# 1 count = 4.8828 mV; 0.2 mV a small step: 0.041 counts.
check "step 1 as left, corrected to the middle of the band" correct TakeAsLeft "As left" BenchRP1 0 0.0048828125 0.041
check "... in tolerance" has "As left: "
# One count either side of 0: -4.883 to 4.883 mV.
check "step 1's as left in tolerance" capture_in TakeAsLeft "As left" -0.005 0.005
shot step1-left
check "Next" click_on Next
check "step 2: Adjust Unipolar Offset RP2" eventually 3 has "Adjust Unipolar Offset RP2"
check "RP2 turned until step 2 flickers in tolerance" trim_flicker
sleep 1.2
# Counts 0 and 1 unipolar: 0 to 2.441 mV.
check "step 2 as left: in" capture_in TakeAsLeft "As left" 0.000 0.002
check "Next" click_on Next
check "step 3: Adjust Unipolar RP3" eventually 3 has "Adjust Unipolar RP3"
check "9.900 V from the calibrator" click_on BenchPreset9900
check "... the source set" eventually 3 shows BenchVolts '9\.900 V$'
check "... and chosen" has "checked BenchSource"
check "RP3 turned until step 3 is in tolerance" trim BenchRP3 2027 2028
# The band's middle is 2027.5 counts; 0.002 % of 9.9 V a small step: 0.0406 counts.
check "step 3 as left, corrected to the middle of the band" correct TakeAsLeft "As left" BenchRP3 2027.5 0.0048828125 0.0406
# Counts 2027 and 2028: 9.8975 to 9.9023 V.
check "step 3's as left in tolerance" capture_in TakeAsLeft "As left" 9.897 9.902
check "-9.900 V from the calibrator" click_on BenchPresetMinus9900
sleep 1.5
# Counts -2028 and -2027; RP1's residue counts twice here, once at 9.900 V.
check "the -9.900 V check: in" capture_in TakeNegativeCheck "9.900 V check" -9.902 -9.897
shot step3-check
check "Next" click_on Next
check "step 4: Adjust Gain RP3" eventually 3 has "Adjust Gain RP3"
check "9.950 V from the calibrator" click_on BenchPreset9950
check "... confirmed: In tolerance" eventually 5 verdict_is "In tolerance"
sleep 1.2
# 9.94 to 9.96 V, counts 4072 to 4079 unipolar: 9.9414 to 9.9585 V.
check "step 4 as left: in" capture_in TakeAsLeft "As left" 9.941 9.958
shot step4-left
check "Prev to step 3" click_on Prev
check "... its as left is to be taken again" eventually 3 has "(to be taken again)"
check "9.900 V again" click_on BenchPreset9900
sleep 1.5
check "step 3 as left taken again: in" capture_in TakeAsLeft "As left" 9.897 9.902
check "Next to step 4, Next to the completion step" eval 'click_on Next && sleep 0.4 && click_on Next'
check "the completion step" eventually 3 has "Calibration is complete"
check "... All points in tolerance" eventually 3 has "All points in tolerance"
shot summary
# Grown by its status line at the foot of the screen, the bench moves up just enough; never
# sideways, never off the screen.
on_screen_where_placed() {
    local now sw sh
    now=$(frame "$bench") || return 1
    read -r sw sh < <(xdpyinfo | awk '/dimensions:/ {split($2, d, "x"); print d[1], d[2]}')
    echo "$now $placed $sw $sh" | awk '{ exit !($1 == $5 && $2 <= $6 && $2 >= 0 && $2 + $4 <= $10) }'
}
check "the bench stayed where it opened, on the screen" on_screen_where_placed

check "Save Record... asks for a file name" click_on SaveRecord
check "... and saves" save_as "$records/trained.pdf"
csv_ok() {
    python3 - "$records/trained.csv" <<'PY'
import csv, sys
with open(sys.argv[1], newline='', encoding='utf-8') as f:
    rows = list(csv.DictReader(f))
left = {r['step']: r for r in rows if r['point'] == 'as left'}
assert sorted(left) == ['1', '2', '3', '4'], sorted(left)
for step, r in left.items():
    assert r['verdict'] == 'In tolerance', (step, r['verdict'])
    assert r['to be taken again'] == 'no', step
    assert r['simulated'] == 'yes'
check = [r for r in rows if r['point'].startswith('-9.900')]
assert len(check) == 1 and check[0]['verdict'] == 'In tolerance', check
print('csv ok')
PY
}
check "the CSV, read by Python's csv module: every as left in tolerance" eventually 5 csv_ok
cp "$records"/trained.* "$art/" 2>/dev/null
check "Next ends the wizard" click_on Next
kill -TERM "$app"
ends_within 50 "the program ends on SIGTERM"
finish
