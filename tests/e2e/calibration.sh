#!/usr/bin/env bash
# End-to-end check of the calibration record: walks the simulated card through the wizard's four
# steps with kordrv-sim, watches the verdict panel, and saves the record through the file
# dialog, from the completion step's button and from the File menu. Usage: calibration.sh BUILD_DIR
set -uo pipefail
E2E_ARTIFACTS="${E2E_ARTIFACTS:-e2e-calibration-artifacts}"
. "$(dirname "$0")/lib.sh"

# The card as it comes from the box: RP1 and RP3 out of trim, without noise so that readings
# are exact.
"$sim" pot RP1 =0.025 >/dev/null
"$sim" pot RP3 =0.004 >/dev/null
records="$work/records"
mkdir -p "$records"

start_settings
check "the Setup window opens" eventually 10 window_shown Setup
check "the help window follows" eventually 5 window_shown "Instructions for Settings utility"
check "File lists the record entry between the cards entry and Exit" \
    has "menu &File Display PCI-RX74-30(A) Cards Installed|Save Calibration Record...|&Exit"

# Two rectangles from the report do not overlap: NAME NAME.
apart() {
    report && awk -v a="$1" -v b="$2" '$1 == "widget" && ($2 == a || $2 == b) { split($4, g, ","); x[$2] = g[1]; y[$2] = g[2]; w[$2] = g[3]; h[$2] = g[4] }
        END { exit !((a in x) && (b in x) && (x[a] + w[a] <= x[b] || x[b] + w[b] <= x[a] || y[a] + h[a] <= y[b] || y[b] + h[b] <= y[a])) }' "$SETTINGS_STATE_REPORT"
}
# The verdict panel stands below the photograph, in line with the reading panel.
below() {
    report && awk '$1 == "widget" && ($2 == "OutputPanel" || $2 == "CalibrationPanel" || $2 == "BoardImage1") { split($4, g, ","); x[$2] = g[1]; y[$2] = g[2]; h[$2] = g[4] }
        END { exit !(("CalibrationPanel" in x) && x["CalibrationPanel"] == x["OutputPanel"] && y["CalibrationPanel"] >= y["BoardImage1"] + h["BoardImage1"]) }' "$SETTINGS_STATE_REPORT"
}

# The calibration popup from its menu: Alt+C, Enter on the card page (the help window has the
# focus at first); tried again when the keys came before the page had it.
calibration_popup() {
    for _ in 1 2 3; do
        xdotool mousemove 5 740
        xdotool search --onlyvisible --name '^Setup$' windowactivate --sync 2>/dev/null
        sleep 0.3
        xdotool key --clearmodifiers alt+c sleep 0.3 key Return
        eventually 2 window_shown Calibration && return 0
        xdotool key Escape
    done
    return 1
}
check "the Calibration menu opens its popup" calibration_popup
check "Begin Calibration" click_on CalibButton
check "step 1: Adjust Bipolar Offset RP1" eventually 5 has "Adjust Bipolar Offset RP1"
check "Done closes the calibration popup" click_on DoneButton
check "... so the wizard's panels are in full view" eventually 3 window_gone Calibration
check "... the card out of the box reads 0.024 V" eventually 3 shows ReadVolt '0\.024$'
check "... Out of tolerance" eventually 3 shows VerdictLabel 'Out of tolerance$'
check "... target and tolerance in volts" shows TargetLabel 'Target: 0\.000 V$'
check "... the accepted band" shows ToleranceLabel 'Tolerance: -0\.005 to 0\.005 V$'
check "... noise of the pass" shows NoiseLabel 'Noise: 0\.00 counts$'
check "... the note on the applied input" shows AssumptionNote "The verdict assumes the step's input is applied\\.$"
check "the verdict panel stands below the photograph, in line with the reading" below
check "... and leaves the photograph free" apart CalibrationPanel BoardImage1
check "... and the instructions" apart CalibrationPanel InstPanel
check "no Save Record button before the last step" lacks "widget SaveRecord "
shot step1-out
"$sim" pot RP1 -0.025 >/dev/null
check "RP1 turned: 0.000 V" eventually 3 shows ReadVolt '0\.000$'
check "... In tolerance" eventually 3 shows VerdictLabel 'In tolerance$'
sleep 1 # a second of settled readings on the trend
shot step1-in

check "Next" click_on Next
check "step 2: Adjust Unipolar Offset RP2" eventually 3 has "Adjust Unipolar Offset RP2"
check "... its target" eventually 3 shows TargetLabel 'Target: 0\.000 to 0\.003 V$'
"$sim" pot RP2 +0.013 >/dev/null
check "RP2 turned: In tolerance" eventually 3 shows VerdictLabel 'In tolerance$'

# As the steps ask: enter the step, then apply its input. What was found is the reading on
# entering, before the input was applied; what was left is the trimmed reading.
check "Next" click_on Next
check "step 3: Adjust Unipolar RP3" eventually 3 has "Adjust Unipolar RP3"
check "... without its input: Out of tolerance" eventually 3 shows VerdictLabel 'Out of tolerance$'
"$sim" input 9.9 >/dev/null
check "9.900 V applied, gain out of trim: 9.941 V" eventually 3 shows ReadVolt '9\.941$'
check "... Out of tolerance" eventually 3 shows VerdictLabel 'Out of tolerance$'
"$sim" pot RP3 -0.004 >/dev/null
check "RP3 turned: 9.902 V" eventually 3 shows ReadVolt '9\.902$'
check "... In tolerance" eventually 3 shows VerdictLabel 'In tolerance$'

check "Next" click_on Next
check "step 4: Adjust Gain RP3" eventually 3 has "Adjust Gain RP3"
check "... 9.900 V still applied: Out of tolerance" eventually 3 shows VerdictLabel 'Out of tolerance$'
"$sim" input 9.95 >/dev/null
check "9.950 V applied: 9.951 V" eventually 3 shows ReadVolt '9\.951$'
check "... In tolerance" eventually 3 shows VerdictLabel 'In tolerance$'
shot step4

check "Next" click_on Next
check "the completion step" eventually 3 has "Calibration is complete"
check "... shows Save Record..." eventually 3 shows SaveRecord 'Save Record\.\.\.$'
check "... in the free band above the trim-pot picture" apart SaveRecord Image1
check "... below the instructions" apart SaveRecord CBody2
shot complete

# Types a file name into the file dialog and saves.
save_as() {
    eventually 5 window_shown "Save Calibration Record" || return 1
    sleep 0.3
    # The window manager does not always hand the focus to a new dialog at once.
    xdotool search --onlyvisible --name '^Save Calibration Record$' windowactivate --sync \
        windowfocus --sync 2>/dev/null
    # The suggested name is selected: typing replaces it.
    xdotool type --delay 20 "$1"
    sleep 0.2
    xdotool key Return
    eventually 5 window_gone "Save Calibration Record"
}
check "Save Record... asks for a file name" click_on SaveRecord
shot dialog
check "... and saves" save_as "$records/card.pdf"
pdf_holds() { # PDF TEXT...: the PDF's text holds every TEXT
    local text
    head -c 5 "$1" 2>/dev/null | grep -q '^%PDF-' || return 1
    text=$(pdftotext -layout "$1" -) || return 1
    shift
    for t in "$@"; do grep -qF -- "$t" <<<"$text" || { echo "not in the PDF: $t"; return 1; }; done
}
check "the PDF holds the card, its base and the four steps" eventually 5 pdf_holds "$records/card.pdf" \
    "Card: PCI-RX74-30A Analog Input Card (With FIFOs)" "Base address: E800" \
    "Readings from: the simulated card" "Adjust Bipolar" "Adjust Unipolar" "Adjust Gain RP3" \
    "0.024 V, 5 counts" "9.902 V, 2028 counts" "9.951 V, 4076 counts" "Out of tolerance"
csv_ok() {
    local f="$records/card.csv"
    [ "$(wc -l <"$f" 2>/dev/null)" = 5 ] || return 1
    head -1 "$f" | grep -q '^step,adjustment,target low (V),target high (V),' || return 1
    # Step 1 found at 5 counts out of tolerance and left at 0 in tolerance.
    grep -q '^1,Adjust Bipolar Offset RP1,0\.000,0\.000,-0\.005,0\.005,5,0\.024,0\.00,Out of tolerance,0,0\.000,0\.00,In tolerance,' "$f" || return 1
    grep -q '^3,Adjust Unipolar RP3,9\.900,9\.900,9\.897,9\.902,0,0\.000,0\.00,Out of tolerance,2028,9\.902,0\.00,In tolerance,' "$f" || return 1
    grep -q '^4,Adjust Gain RP3,9\.950,9\.950,9\.941,9\.958,4055,9\.900,0\.00,Out of tolerance,4076,9\.951,0\.00,In tolerance,.*,PCI-RX74-30A Analog Input Card (With FIFOs),E800,yes' "$f"
}
check "the CSV beside it: a header and the four steps" csv_ok
cp "$records"/card.* "$art/" 2>/dev/null # kept with the screenshots when a check fails

check "Next ends the wizard" click_on Next
check "... the verdict panel goes with the reading" eventually 3 lacks "CalibrationPanel"
# The File menu entry, by keyboard: a disabled entry would be skipped and Exit chosen instead.
xdotool mousemove 5 740
xdotool search --onlyvisible --name '^Setup$' windowactivate --sync windowfocus --sync 2>/dev/null
xdotool key --clearmodifiers alt+f sleep 0.3 key Down sleep 0.2 key Return
check "File, Save Calibration Record... after the wizard" save_as "$records/again"
check "... writes again.pdf and again.csv" eventually 5 pdf_holds "$records/again.pdf" "Adjust Gain RP3"
check "... the same record" cmp -s "$records/card.csv" "$records/again.csv"
check "nothing else was written" test "$(ls "$records" | tr '\n' ' ')" = "again.csv again.pdf card.csv card.pdf "

finish
