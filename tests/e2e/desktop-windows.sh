#!/usr/bin/env bash
# Where the program's windows open on a desktop (Xvfb + openbox, the windows' real frames): the
# cards window covers neither the help window, the menu bar nor the wizard's panels, at start-up
# and during the wizard; the Calibration popup leaves the verdict panel in view; the technical-
# support window covers neither the menu bar, the help window nor another of the program's
# windows; a message box and the record's file dialog stand above the pinned popup.
# Usage: desktop-windows.sh BUILD_DIR (each screen and scale factor on a display of its own).
set -uo pipefail
if [ "${2:-}" != one ]; then
    rc=0
    # At scale 2 a 1024 x 768 screen is 512 x 384 pixels of the program: smaller than the card
    # page, so nothing can stay clear there.
    for cfg in 1024x768:1 1280x1024:1 1920x1080:1 1920x1080:2; do
        echo "== screen ${cfg%:*}, QT_SCALE_FACTOR ${cfg#*:}"
        E2E_SCREEN="${cfg%:*}x24" QT_SCALE_FACTOR="${cfg#*:}" \
            E2E_ARTIFACTS="e2e-windows-${cfg/:/-x}" "$0" "$1" one || rc=1
    done
    exit $rc
fi
export QT_SCALE_FACTOR
. "$(dirname "$0")/lib.sh"

# The frame of the visible window titled TITLE (whose client area is W x H screen pixels when
# given, to tell windows of one title apart), as "x y w h" with the window manager's frame.
frame() {
    local id geo ext
    for id in $(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null); do
        geo=$(xwininfo -id "$id" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}')
        set -- "$1" "${2:-}" "${3:-}"
        if [ -n "$2" ] && [ "$(echo "$geo" | awk '{print $3 "x" $4}')" != "$2x$3" ]; then continue; fi
        ext=$(xprop -id "$id" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
        [ -n "$ext" ] || ext="0 0 0 0"
        echo "$geo $ext" | awk '{print $1 - $5, $2 - $7, $3 + $5 + $6, $4 + $7 + $8}'
        return 0
    done
    return 1
}
# The window id of the visible window titled TITLE with a client area of W x H.
window_id() {
    local id
    for id in $(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null); do
        [ "$(xwininfo -id "$id" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')" = "$2x$3" ] && { echo "$id"; return 0; }
    done
    return 1
}
# A named control or window of the report as "x y w h" in screen pixels.
rect() {
    awk -v n="$1" -v s="$QT_SCALE_FACTOR" '($1 == "widget" || $1 == "window") && $2 == n { split($4, g, ","); printf "%d %d %d %d\n", g[1] * s, g[2] * s, g[3] * s, g[4] * s; exit }' "$SETTINGS_STATE_REPORT"
}
size_of() { rect "$1" | awk '{print $3, $4}'; }
# Two rectangles "x y w h" do not overlap.
apart() {
    [ -n "$1" ] && [ -n "$2" ] || return 1
    echo "$1 $2" | awk '{ exit !($1 + $3 <= $5 || $5 + $7 <= $1 || $2 + $4 <= $6 || $6 + $8 <= $2) }'
}
inside_screen() {
    local sw sh
    read -r sw sh < <(xdpyinfo | awk '/dimensions:/ {split($2, d, "x"); print d[1], d[2]}')
    echo "$1 $sw $sh" | awk '{ exit !($1 >= 0 && $2 >= 0 && $1 + $3 <= $5 && $2 + $4 <= $6) }'
}
cards="PCI-RX74-30\\(A\\) Cards installed" # a pattern
help="Instructions for Settings utility"
clear_of() { # clear_of WINDOW-TITLE NAME...: the window's frame covers none of the named
    local f
    f=$(frame "$1") || return 1
    shift
    report || return 1
    for n in "$@"; do apart "$f" "$(rect "$n")" || { echo "  covers $n: $f against $(rect "$n")"; return 1; }; done
}
windows_apart() { # windows_apart TITLE TITLE
    apart "$(frame "$1")" "$(frame "$2")"
}

start_settings
check "the Setup window opens" eventually 10 window_shown Setup
check "the help window follows" eventually 5 window_shown "$help"
check "the cards window is open" eventually 5 window_shown "$cards"
sleep 0.5
check "the cards window stands on the screen" inside_screen "$(frame "$cards")"
check "at start-up it covers neither the menu bar nor the wizard's place" \
    clear_of "$cards" MainMenu1
check "... nor the help window" windows_apart "$cards" "$help"
# The board image centres itself on the window's overall size (frame and menu included), so in
# the client area it stands at (overall - its size) / 2.
board_centred() {
    local f b c
    f=$(frame Setup) && report && b=$(rect BoardImage1) && c=$(rect ClientArea) || return 1
    # Within a pixel of the program's own at a scale factor, where the frame's size in its
    # pixels is rounded.
    echo "$f $b $c" | awk -v s="$QT_SCALE_FACTOR" 'function off(d) { return d < 0 ? -d : d } { t = s > 1 ? s : 0; ok = off($5 - $9 - int(($3 / s - 600) / 2) * s) <= t && off($6 - $10 - int(($4 / s - 367) / 2) * s) <= t; if (!ok) print "  board at", $5 - $9, $6 - $10, "in the client; overall", $3, $4; exit !ok }'
}
check "the board image centred on the overall size" eventually 3 board_centred
shot start-up

check "the Calibration menu opens its popup" calibration_popup 5
# A click that comes while the new popup is still being placed may be lost: clicked again.
wizard_starts() { click_on CalibButton && eventually 3 has "Adjust Bipolar Offset RP1"; }
check "Begin Calibration: the wizard runs" eventually 15 wizard_starts
sleep 0.5
check "during the wizard the cards window covers none of its panels" \
    eventually 3 clear_of "$cards" MainMenu1 InstPanel OutputPanel CalibrationPanel
check "the Calibration popup leaves the verdict panel in view" \
    clear_of Calibration CalibrationPanel
# The simulated bench opens by itself beside the wizard: at 1280 x 1024 and larger clear of its
# panels and the photograph; on a smaller screen at least on the screen.
bench="Simulated Bench"
check "the simulated bench opens" eventually 5 window_shown "$bench"
sleep 0.5
check "... on the screen" inside_screen "$(frame "$bench")"
read -r sw sh < <(xdpyinfo | awk '/dimensions:/ {split($2, d, "x"); print d[1] / '"$QT_SCALE_FACTOR"', d[2] / '"$QT_SCALE_FACTOR"'}')
if [ "${sw%.*}" -ge 1280 ] && [ "${sh%.*}" -ge 1024 ]; then
    check "... clear of the wizard, the verdict panel and the photograph" \
        clear_of "$bench" InstPanel OutputPanel CalibrationPanel BoardImage1
    check "... of the Calibration popup" windows_apart "$bench" Calibration
    check "... and of the cards window" windows_apart "$bench" "$cards"
fi
shot wizard
check "Help, Technical Support" eval 'xdotool search --onlyvisible --name "^Setup$" windowactivate --sync >/dev/null 2>&1; sleep 0.3; xdotool key --clearmodifiers alt+h sleep 0.3 key t'
check "the support window opens" eventually 5 window_shown "Technical Support"
sleep 0.5
check "... on the screen" inside_screen "$(frame "Technical Support")"
check "... clear of the menu bar" clear_of "Technical Support" MainMenu1
check "... of the help window" windows_apart "Technical Support" "$help"
check "... of the cards window" windows_apart "Technical Support" "$cards"
check "... of the Calibration popup" windows_apart "Technical Support" Calibration
shot support

# Above the pinned popup: the record's file dialog at the completion step.
for _ in 1 2 3 4; do click_on Next; sleep 0.4; done
check "the completion step" eventually 5 has "Calibration is complete"
check "Save Record..." click_on SaveRecord
check "the file dialog opens" eventually 5 window_shown "Save Calibration Record"
above() { # above TITLE W H OTHER-TITLE W H: the first stands higher in the stacking order
    local a b order
    a=$(window_id "$1" "$2" "$3") && b=$(window_id "$4" "$5" "$6") || return 1
    order=$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,//g')
    echo "$order" | awk -v a="$(printf '0x%x' "$a")" -v b="$(printf '0x%x' "$b")" '{ for (i = 1; i <= NF; ++i) { if ($i == a) ia = i; if ($i == b) ib = i } exit !(ia > ib && ib > 0) }'
}
report
read -r pw ph < <(size_of CalibrationPopup)
read -r dw dh < <(size_of SaveRecordDialog)
check "... above the pinned Calibration popup" above "Save Calibration Record" "$dw" "$dh" Calibration "$pw" "$ph"
shot file-dialog
xdotool key Escape
check "... and closes" eventually 5 window_gone "Save Calibration Record"
check "Next leaves the wizard" click_on Next

kill "$app"
ends_within 20 "the program ends"

# A message box above the pinned popup: Begin Calibration with no card.
"$sim" cards >/dev/null
start_settings
check "no card: the Setup window opens" eventually 10 window_shown Setup
check "... the help window follows" eventually 5 window_shown "$help"
check "... the Calibration menu opens its popup" calibration_popup 5
box_opens() { click_on CalibButton && eventually 3 has "window NoCardMessage"; }
check "... Begin Calibration: the message box opens" eventually 15 box_opens
report
read -r pw ph < <(size_of CalibrationPopup)
read -r mw mh < <(size_of NoCardMessage)
check "... above the pinned Calibration popup" above Calibration "$mw" "$mh" Calibration "$pw" "$ph"
shot message-box
xdotool key Return
check "... and closes" eventually 5 lacks "window NoCardMessage"
kill "$app"
ends_within 20 "the program ends"
finish
