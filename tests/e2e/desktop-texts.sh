#!/usr/bin/env bash
# End-to-end check that every text of the real Settings program is shown whole on a desktop
# (Xvfb with openbox), at QT_SCALE_FACTOR 1, 1.5 and 2, driven by real pointer and keyboard
# input: the card page with the cards and help windows, each popup, each wizard step and the
# technical-support window. The program's state report measures each label, button and combo
# box against its text in its own font. Usage: desktop-texts.sh BUILD_DIR [SCALE]
# Screenshots of every state stay in BUILD_DIR/e2e-screens/scale-SCALE, also on success.
set -uo pipefail

if [ $# -lt 2 ]; then
    verdict=0
    for scale in 1 1.5 2; do
        "$0" "$1" "$scale" || verdict=1
    done
    exit $verdict
fi

scale="$2"
size() { awk -v s="$scale" -v n="$1" 'BEGIN { printf "%d", n * s }'; }
export QT_SCALE_FACTOR="$scale"
export E2E_SCREEN="$(size 1280)x$(size 1024)x24"
export E2E_ARTIFACTS="e2e-screens/scale-$scale"
. "$(dirname "$0")/lib.sh"
echo "== QT_SCALE_FACTOR=$scale, screen $E2E_SCREEN"

screen() { import -window root "$art/$1.png" 2>/dev/null; }
# Every measured text of the window named $1 is whole, and the controls named after it were
# measured (that is, shown).
texts_whole() {
    local window="$1"
    shift
    report || return 1
    local cut
    cut=$(grep -E "^textfit $window [^ ]+ [^ ]+ cut " "$SETTINGS_STATE_REPORT")
    if [ -n "$cut" ]; then
        echo "$cut" | sed 's/^/    /'
        return 1
    fi
    local name
    for name in "$@"; do
        grep -qE "^textfit $window $name [^ ]+ whole\$" "$SETTINGS_STATE_REPORT" ||
            { echo "    $name not measured in $window"; return 1; }
    done
}
# The client rectangles of two windows (from the report) do not overlap, the upper one's title
# bar (up to 40 pixels above its client area) included.
apart() {
    report && awk -v a="$1" -v b="$2" '
        $1 == "window" && $2 == a { split($4, r, ","); ax = r[1]; ay = r[2] - 40; aw = r[3]; ah = r[4] + 40; na++ }
        $1 == "window" && $2 == b { split($4, r, ","); bx = r[1]; by = r[2] - 40; bw = r[3]; bh = r[4] + 40; nb++ }
        END { exit !(na && nb && (ax + aw <= bx || bx + bw <= ax || ay + ah <= by || by + bh <= ay)) }' "$SETTINGS_STATE_REPORT"
}

xdotool mousemove 0 0
start_settings
check "the Setup window opens" eventually 10 window_shown Setup
check "the cards window opens" eventually 5 window_shown "PCI-RX74-30\(A\) Cards installed"
check "the help window follows" eventually 5 window_shown "Instructions for Settings utility"
sleep 0.5
screen 01-card-page
check "the cards window is not covered by the help window" apart PCIForm HelpForm
check "card page texts whole" texts_whole MainForm HeaderLabel
check "cards window texts whole" texts_whole PCIForm CloseButton
check "help window texts whole" texts_whole HelpForm HelpLabel StartButton
# The cards window stays on top where the window manager put it; closed, it leaves the page free.
check "Close in the cards window" click_on CloseButton
check "... hides it" eventually 3 window_gone "PCI-RX74-30\(A\) Cards installed"

check "Start in the help window" click_on StartButton
check "the tour opens Current Inputs" eventually 5 window_shown "Current Inputs"
sleep 0.3
screen 02-current-inputs
check "Current Inputs texts whole" texts_whole CurrentInputsPopup ChannelBox Label5 Label6 Label7 Label8 PreviousButton NextButton DoneButton
check "a click on jumper CH3" click_on CH3
check "... shows CH3 whole in the box" eventually 3 texts_whole CurrentInputsPopup ChannelBox

check "Next" click_on NextButton
check "... opens Diode Clamp" eventually 5 window_shown "Diode Clamp"
sleep 0.5 # a click while the new popup is still being placed may be lost
check "a click on the clamp jumper" click_on ClampJumper
sleep 0.3
screen 03-diode-clamp
check "Diode Clamp texts whole" texts_whole DiodeClampPopup ClampBox Label1 PreviousButton NextButton DoneButton
check "... the box reads Clamp Installed" shows ClampBox 'Clamp Installed$'

check "Done" click_on DoneButton
check "... closes it" eventually 3 window_gone "Diode Clamp"
# The calibration spot is of another kind: its popup comes from its own menu, by keyboard.
# A click on the card page's empty white ground first, so that the keys go to it.
xdotool mousemove "$(size 1200)" "$(size 200)" click 1 sleep 0.3 key --clearmodifiers alt+c sleep 0.3 key Return
check "the Calibration menu opens its popup" eventually 5 window_shown Calibration
sleep 0.3
screen 04-calibration
check "Calibration texts whole" texts_whole CalibrationPopup Label3 Label4 CalibButton PreviousButton NextButton DoneButton

titles=("Adjust Bipolar Offset RP1" "Adjust Unipolar Offset RP2" "Adjust Unipolar RP3" "Adjust Gain RP3" "")
bodies=("Connect pin 37" "Connect pin 37" "Connect a Calibrators" "Connect a Calibrators" "Calibration is complete")
check "Begin Calibration" click_on CalibButton
for n in 1 2 3 4 5; do
    if [ "$n" -gt 1 ]; then check "Next" click_on Next; fi
    check "wizard step $n shows its texts" eventually 5 shows CBody "${bodies[$((n - 1))]}"
    # The first pass reads the card after the simulated bench has opened.
    check "... and a reading" eventually 5 eval 'report && [ -n "$(awk '\''$1 == "widget" && $2 == "ReadCount" { print $5 }'\'' "$SETTINGS_STATE_REPORT")" ]'
    if [ "$n" -eq 1 ]; then
        check "the simulated bench's texts whole" texts_whole SimulatedBench BenchCardLabel \
            BenchRP1Turns BenchRP2Turns BenchRP3Turns BenchPreset9900 BenchPresetMinus9900 \
            BenchPreset9950 BenchNewCard
    fi
    if [ "$n" -lt 5 ]; then
        check "... titled ${titles[$((n - 1))]}" shows CTitle "${titles[$((n - 1))]}\$"
        check "... whole" texts_whole MainForm CTitle CBody CBody2 Label9 Label11 ReadCount ReadVolt Next Prev Quit
    else
        check "... whole" texts_whole MainForm CBody Label9 Label11 ReadCount ReadVolt Next Prev Quit
    fi
    sleep 0.2
    screen "0$((4 + n))-wizard-step-$n"
done
check "Quit leaves the wizard" click_on Quit
check "... and hides its panels" eventually 3 lacks "InstPanel"

xdotool mousemove "$(size 1200)" "$(size 200)" click 1 sleep 0.3 key --clearmodifiers alt+h sleep 0.3 key t
check "Help, Technical Support opens its window" eventually 5 window_shown "Technical Support"
sleep 0.3
screen 10-technical-support
check "support window texts whole" texts_whole TechForm CloseButton

echo "$((step - failures)) passed, $failures failed (QT_SCALE_FACTOR=$scale; screenshots in $art)"
exit $((failures > 0))
