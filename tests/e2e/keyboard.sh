#!/usr/bin/env bash
# The program without a pointer: real key events under a virtual display with a window manager
# through each popup and the wizard. Usage: keyboard.sh BUILD_DIR
# Where the keyboard is comes from the state report's "focus" line; screenshots of a failure
# stay in BUILD_DIR/e2e-keyboard-artifacts.
set -uo pipefail
E2E_ARTIFACTS=e2e-keyboard-artifacts
. "$(dirname "$0")/lib.sh"

focus_on() { report && grep -qE "^focus $1 [^ ]+ visible$" "$SETTINGS_STATE_REPORT"; }
keys() { xdotool key --clearmodifiers --delay 120 "$@"; sleep 0.2; }
# tab_to NAME MAX: presses Tab until the focus is on NAME, at most MAX times; prints the way.
tab_to() {
    local way=""
    for _ in $(seq "$2"); do
        keys Tab
        report || return 1
        way="$way $(awk '$1 == "focus" { print $2 }' "$SETTINGS_STATE_REPORT")"
        if focus_on "$1"; then
            echo "  Tab:$way"
            return 0
        fi
    done
    echo "  Tab:$way"
    return 1
}
focus_path() { # focus_path KEY N: presses KEY N times and prints where the focus went
    local way=""
    for _ in $(seq "$2"); do
        keys "$1"
        report || return 1
        way="$way $(awk '$1 == "focus" { print $2 }' "$SETTINGS_STATE_REPORT")"
    done
    echo "$way"
}

xdotool mousemove 1020 760 # out of the way: nothing below is done with the pointer
start_settings
check "the help window is up" eventually 20 window_shown "Instructions for Settings utility"
check "... with Start focused" eventually 3 focus_on StartButton
keys Return
check "Enter starts the tour: the Current Inputs popup" eventually 5 window_shown "Current Inputs"

# Reading order: the box, the jumpers left to right, the text, Previous, Next, Done.
check "Tab reaches the box first" tab_to ChannelBox 3
way="$(focus_path Tab 13)"
step=$((step + 1))
expected=" CH7 CH6 CH5 CH4 CH3 CH2 CH1 CH0 StatusMemo PreviousButton NextButton DoneButton ChannelBox"
if [ "$way" = "$expected" ]; then pass "Tab goes round in reading order"; else fail "Tab order:$way"; fi
way="$(focus_path shift+Tab 13)"
step=$((step + 1))
expected=" DoneButton NextButton PreviousButton StatusMemo CH0 CH1 CH2 CH3 CH4 CH5 CH6 CH7 ChannelBox"
if [ "$way" = "$expected" ]; then pass "Shift+Tab goes back the same way"; else fail "Shift+Tab order:$way"; fi
check "Tab to CH3" tab_to CH3 14
shot ch3-focused
keys space
check "Space on CH3 selects CH3 in the box" eventually 3 shows ChannelBox 'CH3$'
check "Tab to CH5" tab_to CH5 14
keys space
check "Space on CH5: the box follows (radio rule)" eventually 3 shows ChannelBox 'CH5$'
keys Escape
check "Escape closes the pinned popup" eventually 3 window_gone "Current Inputs"
check "... its menu entry unchecked" eventually 3 has "menu &Settings &Current Inputs|&Diode Clamp"

# The window manager hands the keyboard to the window below: the card list, which Escape hides.
active_is() { xdotool getactivewindow getwindowname 2>/dev/null | grep -qx "$1"; }
if eventually 3 active_is "PCI-RX74-30(A) Cards installed"; then
    keys Escape
    check "Escape hides the card list" eventually 3 window_gone "PCI-RX74-30\(A\) Cards installed"
fi

# The clamp popup from the menu by keyboard.
check "the card page has the keyboard again" eventually 3 active_is Setup
keys alt+s d
check "Alt+S, D opens the Diode Clamp popup" eventually 5 window_shown "Diode Clamp"
check "Tab to the clamp jumper" tab_to ClampJumper 4
keys space
check "Space fits the clamp" eventually 3 shows ClampBox 'Clamp Installed$'
keys space
check "Space again removes it" eventually 3 shows ClampBox 'Clamp not Installed$'
check "Tab to Done" tab_to DoneButton 6
keys space
check "Space on Done closes it" eventually 3 window_gone "Diode Clamp"

# The wizard.
check "the card page is active" eventually 3 active_is Setup
keys alt+c Return
check "Alt+C, Enter opens the Calibration popup" eventually 5 window_shown Calibration
check "Tab to Begin Calibration" tab_to CalibButton 3
keys space
check "Space begins the calibration" eventually 5 shows CTitle 'Adjust Bipolar Offset RP1'
keys Escape
check "Escape closes the popup while the wizard runs" eventually 3 window_gone Calibration
check "the wizard's Next has the keyboard" eventually 5 focus_on Next
shot wizard
keys space
check "Space on Next goes to step 2" eventually 5 shows CTitle 'Adjust Unipolar Offset RP2'
# Reading order: the wizard's column, then the verdict panel's buttons to the right of the
# reading (the capture buttons once the reading is steady), then round again.
sleep 1.5
way=""
for _ in $(seq 7); do
    keys Tab
    report || break
    way="$way $(awk '$1 == "focus" { print $2 }' "$SETTINGS_STATE_REPORT")"
    focus_on Prev && break
done
step=$((step + 1))
if echo "$way" | grep -qxE ' Quit( TakeAsFound)?( TakeAsLeft)?( TakeNegativeCheck)? RecordDetails Prev'; then
    pass "Tab goes Next, Quit, the verdict panel's buttons, Prev:$way"
else
    fail "wizard Tab order:$way"
fi
keys space
check "Space on Prev goes back to step 1" eventually 5 shows CTitle 'Adjust Bipolar Offset RP1'
check "Tab to Quit" tab_to Quit 8
keys space
check "Space on Quit ends the wizard" eventually 5 lacks "widget InstPanel"
check "the keyboard is on no hidden control" bash -c "! grep -qE '^focus [^ ]+ [^ ]+ hidden$' '$SETTINGS_STATE_REPORT'"
finish
