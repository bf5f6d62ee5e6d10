#!/usr/bin/env bash
# End-to-end check of a calibration a lab can sign, on a simulated bench of two cards: Begin
# Calibration asks which card and the second is chosen; every step's as found is taken out of
# tolerance, then each pot of card 2 is trimmed with kordrv-sim --card 2 and every as left
# taken in tolerance, with step 3's -9.900 V check; step 2 with RP2 at -0.5 V never reads
# "In tolerance"; the record is saved through the file dialog, and its PDF (pdftotext) and CSV
# (Python's csv module) name the second card and every point as left in tolerance.
# Usage: calibration.sh BUILD_DIR
set -uo pipefail
E2E_ARTIFACTS="${E2E_ARTIFACTS:-e2e-calibration-artifacts}"
. "$(dirname "$0")/lib.sh"

# Card 1 trimmed; card 2, a PCI-RX74-30 at 0x0300, out of the box with a converter noise of
# half a count, which step 2's flicker needs.
"$sim" cards 0xACA9:0xE800 0xACA8:0x300 >/dev/null
card2() { "$sim" --card 2 "$@" >/dev/null; }
card2 noise 0.5
card2 pot RP1 =0.025
card2 pot RP2 =-0.5
card2 pot RP3 =0.004
card2 input 0
records="$work/records"
mkdir -p "$records"
# The details form's memory stays with this run.
export XDG_CONFIG_HOME="$work/config"

# Two rectangles from the report do not overlap: NAME NAME.
apart() {
    report && awk -v a="$1" -v b="$2" '$1 == "widget" && ($2 == a || $2 == b) { split($4, g, ","); x[$2] = g[1]; y[$2] = g[2]; w[$2] = g[3]; h[$2] = g[4] }
        END { exit !((a in x) && (b in x) && (x[a] + w[a] <= x[b] || x[b] + w[b] <= x[a] || y[a] + h[a] <= y[b] || y[b] + h[b] <= y[a])) }' "$SETTINGS_STATE_REPORT"
}
# The verdict panel stands in line with the reading panel.
in_line() {
    report && awk '$1 == "widget" && ($2 == "OutputPanel" || $2 == "CalibrationPanel") { split($4, g, ","); x[$2] = g[1] }
        END { exit !(("CalibrationPanel" in x) && x["CalibrationPanel"] == x["OutputPanel"]) }' "$SETTINGS_STATE_REPORT"
}
# Clicks a capture button until the panel lists the capture (a button is enabled once the last
# second is steady): take BUTTON REGEX.
take() {
    click_on "$1" || return 1
    sleep 0.2
    report && grep -qE "^widget CapturesLabel [^ ]+ [^ ]+ .*$2" "$SETTINGS_STATE_REPORT"
}
# The verdict is never "In tolerance" over SECONDS.
never_in() {
    for _ in $(seq $(($1 * 5))); do
        report || return 1
        grep -qE '^widget VerdictLabel [^ ]+ [^ ]+ In tolerance$' "$SETTINGS_STATE_REPORT" && return 1
        sleep 0.2
    done
    return 0
}

start_settings
check "the Setup window opens" eventually 10 window_shown Setup
check "the help window follows" eventually 5 window_shown "Instructions for Settings utility"
# The help and cards windows out of the way, so that the screenshots show the panel whole.
for w in "Instructions for Settings utility" ".*[Cc]ards [Ii]nstalled"; do
    xdotool search --onlyvisible --name "^$w\$" windowminimize 2>/dev/null
done
check "the Calibration menu opens its popup" calibration_popup
check "Begin Calibration" click_on CalibButton
check "... asks which card" eventually 5 window_shown "Begin Calibration"
check "Enter takes the second card, selected" xdotool key Return
check "step 1: Adjust Bipolar Offset RP1" eventually 5 has "Adjust Bipolar Offset RP1"
check "Done closes the calibration popup" click_on DoneButton
check "... the wizard's panels in full view" eventually 3 window_gone Calibration
check "the verdict panel stands in line with the reading" in_line
check "... and leaves the calibration spot in view" apart CalibrationPanel CalibrationHighlight
check "... and the instructions" apart CalibrationPanel InstPanel
check "the panel names the card" shows CardLabel 'PCI-RX74-30, Base Address: 0300, Bench Card 2 \(simulated\)$'
check "out of the box: Out of tolerance" eventually 3 shows VerdictLabel 'Out of tolerance$'
check "... the noise says what it is" has "SD of single conversions, n = 5"
shot step1-found
details() {
    click_on RecordDetails || return 1
    eventually 5 window_shown "Record Details" || return 1
    sleep 0.3
    xdotool search --onlyvisible --name '^Record Details$' windowactivate --sync windowfocus --sync 2>/dev/null
    # The technician's box has the focus; Tab to the next boxes.
    xdotool type --delay 20 "A. Tech" && xdotool key Tab && xdotool type --delay 20 "Ref 5" &&
        xdotool key Tab && xdotool type --delay 20 "SN 77"
    sleep 0.3
    shot details
    xdotool key Return
    eventually 5 window_gone "Record Details"
}
check "Record Details... takes the technician and the calibrator" details
check "... and keeps them for the next run, the asset number apart" \
    grep -q '^technician=A. Tech$' "$XDG_CONFIG_HOME/KORVA/Settings.conf"

# As found, every step with its input applied.
check "step 1 as found: out" eventually 5 take TakeAsFound 'As found: 0\.0[23][0-9] V, Out of tolerance'
check "Next" click_on Next
check "step 2: Adjust Unipolar Offset RP2" eventually 3 has "Adjust Unipolar Offset RP2"
check "RP2 at -0.5 V: Cannot judge" eventually 5 shows VerdictLabel 'Cannot judge: the reading is at the bottom of the range$'
check "... with the hint" has "Turn RP2 until the value flickers"
shot step2-bottom
check "... never In tolerance over 3 s" never_in 3
card2 pot RP2 =0.01
check "RP2 at +10 mV: Out of tolerance" eventually 3 shows VerdictLabel 'Out of tolerance$'
check "... with the hint that it reads too high" has "Reading too high: turn RP2 until the value flickers"
shot step2-high
check "step 2 as found: out" eventually 5 take TakeAsFound 'As found: 0\.01[0-9] V, Out of tolerance'
check "Next" click_on Next
check "step 3: Adjust Unipolar RP3" eventually 3 has "Adjust Unipolar RP3"
card2 input 9.9
check "9.900 V applied, gain and offset out of trim" eventually 3 shows ReadVolt '9\.96[0-9]$'
check "step 3 as found: out" eventually 5 take TakeAsFound 'As found: 9\.96[0-9] V, Out of tolerance'
check "Next" click_on Next
check "step 4: Adjust Gain RP3" eventually 3 has "Adjust Gain RP3"
card2 input 9.95
check "9.950 V applied: out" eventually 3 shows ReadVolt '9\.9[89][0-9]$'
check "step 4 as found: out" eventually 5 take TakeAsFound 'As found: 9\.9[89][0-9] V, Out of tolerance'

# Back to step 1 and trimmed step by step.
check "Prev to step 1" click_on Prev && sleep 0.3 && click_on Prev && sleep 0.3 && click_on Prev
check "step 1 again" eventually 3 has "Adjust Bipolar Offset RP1"
card2 input 0
card2 pot RP1 =0
check "RP1 trimmed: In tolerance" eventually 5 shows VerdictLabel 'In tolerance$'
sleep 1.2 # a steady second of trimmed readings
check "step 1 as left: in" eventually 5 take TakeAsLeft 'As left: -?0\.00[0-9] V, In tolerance'
shot step1-left
check "Next" click_on Next
check "step 2 again" eventually 3 has "Adjust Unipolar Offset RP2"
card2 pot RP2 =0.002 # 0.82 counts: the passes flicker between 0 and 1, the mean below 1
check "RP2 trimmed: In tolerance" eventually 5 shows VerdictLabel 'In tolerance$'
sleep 1.2
check "step 2 as left: in" eventually 5 take TakeAsLeft 'As left: 0\.00[0-9] V, In tolerance'
check "Next" click_on Next
check "step 3 again" eventually 3 has "Adjust Unipolar RP3"
card2 input 9.9
card2 pot RP3 =0
check "RP3 trimmed: In tolerance" eventually 5 shows VerdictLabel 'In tolerance$'
sleep 1.2
check "step 3 as left: in" eventually 5 take TakeAsLeft 'As left: 9\.90[0-9] V, In tolerance'
card2 input -9.9
sleep 1.2
check "the -9.900 V check: in" eventually 5 take TakeNegativeCheck '9\.900 V check: -9\.90[0-9] V, In tolerance'
shot step3-check
check "Next" click_on Next
check "step 4 again" eventually 3 has "Adjust Gain RP3"
card2 input 9.95
check "9.950 V: In tolerance" eventually 5 shows VerdictLabel 'In tolerance$'
sleep 1.2
check "step 4 as left: in" eventually 5 take TakeAsLeft 'As left: 9\.95[0-9] V, In tolerance'
# Step 4's as left came after step 3's: both trim RP3, so step 3's is to be taken again.
check "Prev to step 3" click_on Prev
check "... its as left is to be taken again" eventually 3 has "(to be taken again)"
card2 input 9.9
sleep 1.5
check "step 3 as left taken again: in" eventually 5 take TakeAsLeft 'As left: 9\.90[0-9] V, In tolerance\\n'
check "... the mark is gone" lacks "(to be taken again)"
check "Next" click_on Next && sleep 0.3 && click_on Next
check "the completion step" eventually 3 has "Calibration is complete"
check "... the summary: All points in tolerance" eventually 3 has "All points in tolerance"
shot summary

check "Save Record... asks for a file name" click_on SaveRecord
check "... and saves" save_as "$records/card2.pdf"
pdf_holds() { # PDF TEXT...: the PDF's text holds every TEXT
    local text
    head -c 5 "$1" 2>/dev/null | grep -q '^%PDF-' || return 1
    text=$(pdftotext "$1" - | tr -s ' \n' '  ') || return 1
    shift
    for t in "$@"; do grep -qF -- "$t" <<<"$text" || { echo "not in the PDF: $t"; return 1; }; done
}
check "the PDF names the second card and every point in tolerance" eventually 5 pdf_holds \
    "$records/card2.pdf" "Card: PCI-RX74-30 Analog Input Card" "Base address: 0x0300" \
    "Address: Bench Card 2" "Readings from: the simulated card" "Page 1 of 1" \
    "All points in tolerance" "Decision rule: simple acceptance" "Technician: A. Tech " \
    "Reference calibrator: Ref 5" "Calibrator serial: SN 77"
csv_ok() {
    python3 - "$records/card2.csv" <<'PY'
import csv, re, sys
with open(sys.argv[1], newline='', encoding='utf-8') as f:
    rows = list(csv.DictReader(f))
assert len(rows) == 9, len(rows)
for r in rows:
    assert r['card'] == 'PCI-RX74-30 Analog Input Card', r['card']
    assert r['base'] == '0x0300' and r['address'] == 'Bench Card 2' and r['simulated'] == 'yes', r
    assert re.fullmatch(r'\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d', r['taken at']), r['taken at']
    want = 'In tolerance' if r['point'] != 'as found' else None
    if want:
        assert r['verdict'] == want, (r['step'], r['point'], r['verdict'])
        assert r['to be taken again'] == 'no'
    else:
        assert r['verdict'] != 'In tolerance', (r['step'], r['verdict'])
    # Whole passes of five over a second: at least five of them even in step 3, whose 100 ms
    # settling allows ten, on a loaded machine.
    n = int(r['n (conversions)'])
    assert n % 5 == 0 and n >= 25, n
print('csv ok')
PY
}
check "the CSV, read by Python's csv module, says the same" csv_ok
cp "$records"/card2.* "$art/" 2>/dev/null
check "Next ends the wizard" click_on Next
check "... the panel goes with the reading" eventually 3 lacks "CalibrationPanel"
kill -TERM "$app"
ends_within 50 "the program ends on SIGTERM"
finish
