#!/usr/bin/env bash
# End-to-end check of the card chooser on a simulated bench of two cards, each with its own
# RP1: Begin Calibration asks which card, above the pinned calibration popup, with the card
# listed last selected; Enter takes it, and the wizard reads that card. The installed-cards
# window says that the cards are simulated. Honours QT_SCALE_FACTOR.
# Usage: card-chooser.sh BUILD_DIR
set -uo pipefail
scale="${QT_SCALE_FACTOR:-1}"
E2E_ARTIFACTS="${E2E_ARTIFACTS:-e2e-chooser-artifacts-$scale}"
size() { awk -v s="$scale" -v n="$1" 'BEGIN { print int(n * s) }'; }
export E2E_SCREEN="${E2E_SCREEN:-$(size 1024)x$(size 768)x24}"
. "$(dirname "$0")/lib.sh"

# Card 1 at E800 reads 0 V in step 1; card 2 at 0300 has 0.1 V of bipolar offset of its own:
# 0.1 / (20 / 4096) = 20.48, 20 counts, 0.098 V.
"$sim" cards 0xACA9:0xE800 0xACA8:0x300 >/dev/null
"$sim" --card 2 pot RP1 =0.1 >/dev/null

# Stacking order of the window manager's windows, bottom first: NAME is above OTHER.
above() {
    local a b
    a=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1)
    b=$(xdotool search --onlyvisible --name "^$2\$" 2>/dev/null | head -1)
    [ -n "$a" ] && [ -n "$b" ] || return 1
    local pa pb
    # One decimal id a line, bottom first.
    xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //' | tr ',' '\n' |
        while read -r id; do printf '%d\n' "$id"; done >"$work/stacking"
    pa=$(grep -nx "$a" "$work/stacking" | cut -d: -f1)
    pb=$(grep -nx "$b" "$work/stacking" | cut -d: -f1)
    [ -n "$pa" ] && [ -n "$pb" ] && [ "$pa" -gt "$pb" ]
}
a="PCI-RX74-30A, Base Address: E800, Bench Card 1 (simulated)"
b="PCI-RX74-30, Base Address: 0300, Bench Card 2 (simulated)"

start_settings
check "the Setup window opens" eventually 10 window_shown Setup
check "the help window follows" eventually 5 window_shown "Instructions for Settings utility"
check "the cards window says the cards are simulated" \
    has "Base Address: E800 (simulated)\\nPCI-RX74-30   Analog Input Card\\nBase Address: 0300 (simulated)"
shot cards-window
check "the Calibration menu opens its popup" calibration_popup "$(size 740)"
check "Begin Calibration" click_on CalibButton
check "... asks which card" eventually 5 window_shown "Begin Calibration"
check "... lists both, the card listed last selected" has "widget CardList QListWidget "
check "... with their texts" has " $a|*$b"
check "... above the pinned calibration popup" above "Begin Calibration" Calibration
check "... the wizard waits for the answer" lacks "Adjust Bipolar Offset RP1"
shot chooser
check "Enter takes the card selected" xdotool key Return
check "... the chooser closes" eventually 3 window_gone "Begin Calibration"
check "step 1 runs" eventually 5 has "Adjust Bipolar Offset RP1"
check "Done closes the calibration popup" click_on DoneButton
check "... card 2 is read: 0.1 V of its own offset, 20 counts" eventually 3 shows ReadCount '20$'
check "... 0.098 V" shows ReadVolt '0\.098$'
shot card-2
check "Quit" click_on Quit
check "... ends the wizard" eventually 3 lacks "widget ReadVolt "

check "the Calibration popup again" calibration_popup "$(size 740)"
check "Begin Calibration again" click_on CalibButton
check "... asks again" eventually 5 window_shown "Begin Calibration"
check "Up, Enter: the first card" xdotool key Up sleep 0.2 key Return
check "... the chooser closes" eventually 3 window_gone "Begin Calibration"
check "Done closes the calibration popup" eventually 3 click_on DoneButton
check "... card 1 is read: 0 counts" eventually 5 shows ReadCount '0$'
shot card-1
check "Quit" click_on Quit

check "the Calibration popup a third time" calibration_popup "$(size 740)"
check "Begin Calibration" click_on CalibButton
check "... asks" eventually 5 window_shown "Begin Calibration"
check "Escape cancels" xdotool key Escape
check "... the chooser closes" eventually 3 window_gone "Begin Calibration"
check "... and no wizard runs" lacks "widget InstPanel "

kill -TERM "$app"
ends_within 50 "the program ends on SIGTERM"
finish
