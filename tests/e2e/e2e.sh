#!/usr/bin/env bash
# End-to-end check of the real Settings program under a virtual display with a window manager,
# driven by real pointer and keyboard input. Usage: e2e.sh BUILD_DIR
# What the program shows is read from window titles, screenshots and its state report
# (SIGUSR1 with SETTINGS_STATE_REPORT). Screenshots of a failure stay in BUILD_DIR/e2e-artifacts.
set -uo pipefail
. "$(dirname "$0")/lib.sh"

start_settings

check "the Setup window opens" eventually 10 window_shown Setup
check "the cards window opens" eventually 5 window_shown "PCI-RX74-30\(A\) Cards installed"
check "the help window follows" eventually 5 window_shown "Instructions for Settings utility"
shot started
check "Setup is maximised" has "maximized Setup"
check "menu bar reads File, Settings, Calibration, Help" has "menubar &File|&Settings|&Calibration|&Help"
check "header line names the card" has "HeaderLabel QLabel 0,"
check "header text" grep -qF "PCI-RX74-30(A) Series Settings Program" "$SETTINGS_STATE_REPORT"
check "the card is listed at E800" grep -qF "Base Address: E800" "$SETTINGS_STATE_REPORT"

check "Start in the help window" click_on StartButton
check "Start opens the Current Inputs popup" eventually 5 window_shown "Current Inputs"
check "... pinned, its menu entry checked" eventually 3 has "menu &Settings &Current Inputs[x]|&Diode Clamp"
shot tour
on_screen() { # the window named $1 lies inside the 1024 x 768 screen, frame and all
    report && awk -v n="$1" '$1 == "window" && $2 == n { split($4, g, ","); ok = g[1] >= 0 && g[2] >= 0 && g[1] + g[3] <= 1024 && g[2] + g[4] <= 768 } END { exit !ok }' "$SETTINGS_STATE_REPORT"
}
check "... and stays on screen with its frame" eventually 3 on_screen CurrentInputsPopup

check "a click on jumper CH3" click_on CH3
check "... selects CH3 in the box" eventually 3 shows ChannelBox 'CH3$'

check "Close in the cards window" click_on CloseButton
check "... hides it" eventually 3 window_gone "PCI-RX74-30\(A\) Cards installed"
report
read -r cx cy <<<"$(centre ClampHighlight)"
step=$((step + 1))
xdotool mousemove 5 740 sleep 0.2 mousemove "$cx" "$cy"
if eventually 3 window_shown "Diode Clamp"; then pass "hovering the clamp spot opens its popup"; else fail "hovering the clamp spot opens its popup"; fi
shot clamp
step=$((step + 1))
xdotool mousemove 5 740
if eventually 3 window_gone "Diode Clamp"; then pass "leaving it closes the popup"; else fail "leaving it closes the popup"; fi

# Into the popup (pinned with auto-close), onto its title bar, then away over the photograph:
# the window manager's frame reports no leave, yet the popup closes.
xdotool mousemove "$cx" "$cy"
check "hovering the clamp spot again" eventually 3 window_shown "Diode Clamp"
report
read -r px py pw <<<"$(awk '$1 == "window" && $2 == "DiodeClampPopup" { split($4, g, ","); print g[1], g[2], g[3]; exit }' "$SETTINGS_STATE_REPORT")"
xdotool mousemove $((px + 20)) $((py + 20)) sleep 0.3 mousemove $((px + pw / 2)) $((py - 8)) sleep 0.3
check "... on its title bar it stays" window_shown "Diode Clamp"
shot clamp-title-bar
xdotool mousemove 5 740
check "... away from the title bar it closes" eventually 3 window_gone "Diode Clamp"

# The calibration popup from its menu, by keyboard: Alt+C, Enter.
xdotool mousemove 5 740
xdotool key --clearmodifiers alt+c sleep 0.3 key Return
check "the Calibration menu opens its popup" eventually 5 window_shown Calibration
check "... and stands still" settled Calibration
check "Begin Calibration" click_on CalibButton
check "the wizard shows its first step" eventually 5 has "CTitle QLabel"
check "... Adjust Bipolar Offset RP1" eventually 3 has "Adjust Bipolar Offset RP1"
check "reading 0.000 V at 0 V" eventually 3 shows ReadVolt '0\.000$'
"$sim" input 5 >/dev/null
check "the reading follows the bench: 5.000 V at 5 V" eventually 3 shows ReadVolt '5\.000$'
check "... 1024 counts" shows ReadCount '1024$'
shot wizard
"$sim" input 0 >/dev/null
check "Quit leaves the wizard" click_on Quit
check "... and hides its panels" eventually 3 lacks "InstPanel"

xdotool mousemove 5 740
xdotool key --clearmodifiers alt+f sleep 0.3 key e
ends_within 50 "File, Exit ends the program with 0"

# A termination signal (logout, kill) while the wizard runs ends it and the program.
start_settings
check "Setup opens again" eventually 10 window_shown Setup
eventually 5 window_shown "Instructions for Settings utility"
xdotool mousemove 5 740
xdotool search --onlyvisible --name '^Setup$' windowactivate --sync 2>/dev/null
xdotool key --clearmodifiers alt+c sleep 0.3 key Return
check "the Calibration popup opens again" eventually 5 window_shown Calibration
# A click that comes while the new popup is still being placed may be lost: clicked again.
wizard_starts() { click_on CalibButton && eventually 3 has "Adjust Bipolar Offset RP1"; }
check "Begin Calibration again: the wizard runs" eventually 15 wizard_starts
kill -TERM "$app"
ends_within 10 "SIGTERM in the wizard ends the program within a second"

finish
