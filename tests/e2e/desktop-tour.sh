#!/usr/bin/env bash
# The guided tour on a real desktop: started again and again with the pointer in the screen's
# top-left corner and Enter pressed in the help window at once, the "Current Inputs" popup opens
# at its place every time, at scale factor 1 and 2; popups are sized overall, frame included.
# Usage: desktop-tour.sh BUILD_DIR. Screenshots of the tour stay in BUILD_DIR/e2e-screens.
set -uo pipefail
export E2E_SCREEN="${E2E_SCREEN:-1280x1024x24}"
. "$(dirname "$0")/lib.sh"

screens="$build/e2e-screens"
mkdir -p "$screens"
starts="${TOUR_STARTS:-5}"
read -r screen_w screen_h <<<"$(echo "$E2E_SCREEN" | awk -Fx '{ print $1, $2 }')"

# Layout places on the card page (client coordinates at scale 1): the board image and the
# option panels that the popups stand in for.
board_layout="150 178"
declare -A panel_layout=([Current Inputs]="392 480 169 177" [Diode Clamp]="256 104 169 97"
    [Calibration]="542 46 193 171")
memo=58

# Device-pixel geometry of the window titled $1: frame left, top, width, height, client width,
# height, minimum width, height (the frame is the window manager's _NET_FRAME_EXTENTS).
frame_of() {
    local id
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1)
    [ -n "$id" ] || return 1
    local info ext hints
    info=$(xwininfo -id "$id") || return 1
    ext=$(xprop -id "$id" _NET_FRAME_EXTENTS | sed -n 's/.*= //p' | tr -d ' ')
    hints=$(xprop -id "$id" WM_NORMAL_HINTS | sed -n 's/.*minimum size: \([0-9]*\) by \([0-9]*\).*/\1 \2/p')
    [ -n "$ext" ] && [ -n "$hints" ] || return 1
    awk -v ext="$ext" -v hints="$hints" '
        /Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
        /^  Width/ { w = $NF } /^  Height/ { h = $NF }
        END { split(ext, e, ","); split(hints, m, " ")
              print x - e[1], y - e[3], w + e[1] + e[2], h + e[3] + e[4], w, h, m[1], m[2] }' <<<"$info"
}

# Where the popup titled $1 belongs, in device pixels at scale $2: its panel's layout place moved
# as far as the board image has moved, kept on screen with the overall size of $3 x $4 (device).
expected_place() {
    local title="$1" scale="$2" ow="$3" oh="$4"
    read -r px py _ _ <<<"${panel_layout[$title]}"
    read -r lx ly <<<"$board_layout"
    awk -v px="$px" -v py="$py" -v lx="$lx" -v ly="$ly" -v s="$scale" -v ow="$ow" -v oh="$oh" \
        -v sw="$screen_w" -v sh="$screen_h" '
        $1 == "widget" && $2 == "ClientArea" { split($4, c, ",") }
        $1 == "widget" && $2 == "BoardImage1" { split($4, b, ",") }
        END {
            x = (b[1] - c[1] - lx + px) * s; y = (b[2] - c[2] - ly + py) * s
            if (x < 0) x = 0; else if (x + ow > sw) x = sw - ow
            if (y < 0) y = 0; else if (y + oh > sh) y = sh - oh
            print x, y
        }' "$SETTINGS_STATE_REPORT"
}

# The popup titled $1 stands at its place with its overall size (device pixels, scale $2). The
# window manager's frame is whole device pixels, the program's sizes whole logical pixels, so at
# scale 2 a logical pixel of rounding is allowed (so there only scale 1 tells client sizes
# from overall ones).
at_place() {
    local title="$1" scale="$2" tol=$(($2 * 2 - 2))
    report || return 1
    local f
    f=$(frame_of "$title") || return 1
    read -r fx fy fw fh cw ch mw mh <<<"$f"
    read -r ex ey <<<"$(expected_place "$title" "$scale" "$fw" "$fh")"
    read -r _ _ pw ph <<<"${panel_layout[$title]}"
    awk -v fx="$fx" -v fy="$fy" -v fw="$fw" -v fh="$fh" -v cw="$cw" -v ch="$ch" -v mw="$mw" \
        -v mh="$mh" -v ex="$ex" -v ey="$ey" -v pw="$pw" -v ph="$ph" -v m="$memo" -v s="$scale" \
        -v tol="$tol" -v t="$title" '
        function off(a, b) { return a - b > tol || b - a > tol }
        BEGIN {
            # Overall: the client fits the panel, the frame comes on top; never below 194 wide
            # or 122 high overall. The minimum is that same size.
            frame_w = fw - cw; frame_h = fh - ch
            want_w = pw * s + frame_w; if (want_w < 194 * s) want_w = 194 * s
            want_h = (ph + m + 51) * s + frame_h; if (want_h < 122 * s) want_h = 122 * s
            bad = off(fx, ex) || off(fy, ey) || off(fw, want_w) || off(fh, want_h) ||
                  mw != cw || mh != ch
            if (bad)
                printf "%s: frame %d,%d %dx%d (client %dx%d, minimum %dx%d); expected %d,%d %dx%d\n",
                       t, fx, fy, fw, fh, cw, ch, mw, mh, ex, ey, want_w, want_h > "/dev/stderr"
            exit bad
        }'
}


# The card page, restored from maximised, is 831 x 646 overall (device pixels at scale $1), centred.
restored_overall() {
    local id info ext
    id=$(xdotool search --onlyvisible --name '^Setup$' | head -1)
    info=$(xwininfo -id "$id") || return 1
    ext=$(xprop -id "$id" _NET_FRAME_EXTENTS | sed -n 's/.*= //p' | tr -d ' ')
    [ -n "$ext" ] || return 1
    awk -v ext="$ext" -v s="$1" -v sw="$screen_w" -v sh="$screen_h" '
        /^  Width/ { w = $NF } /^  Height/ { h = $NF }
        END { split(ext, e, ","); ow = w + e[1] + e[2]; oh = h + e[3] + e[4]
              tol = s * 2 - 2
              bad = ow - 831 * s > tol || 831 * s - ow > tol || oh - 646 * s > tol || 646 * s - oh > tol
              if (bad) printf "Setup restored: %dx%d overall\n", ow, oh > "/dev/stderr"
              exit bad }' <<<"$info"
}

stop_settings() {
    kill "$app" 2>/dev/null
    wait "$app" 2>/dev/null
    app=""
}

for scale in 1 2; do
    export QT_SCALE_FACTOR=$scale
    for n in $(seq "$starts"); do
        xdotool mousemove 0 0
        start_settings
        step=$((step + 1))
        if ! eventually 15 window_shown "Instructions for Settings utility"; then
            fail "scale $scale, start $n: the help window opens"
            stop_settings
            continue
        fi
        # Enter at once: the popup then opens while the window manager is still busy with
        # the windows of the start-up.
        xdotool key Return
        check "scale $scale, start $n: the tour opens Current Inputs at its place, sized overall" \
            eventually 5 at_place "Current Inputs" "$scale"
        [ "$n" -eq 1 ] && import -window root "$screens/tour-scale$scale.png" 2>/dev/null
        if [ "$n" -eq "$starts" ]; then
            click_on NextButton
            check "scale $scale: Next opens Diode Clamp at its place" \
                eventually 5 at_place "Diode Clamp" "$scale"
            import -window root "$screens/tour-next-scale$scale.png" 2>/dev/null
            click_on DoneButton
            check "scale $scale: Done closes it" eventually 3 window_gone "Diode Clamp"
            xdotool mousemove 0 0 search --name '^Setup$' windowactivate --sync
            xdotool key --clearmodifiers alt+c sleep 0.3 key Return
            check "scale $scale: the Calibration menu opens its popup at its place" \
                eventually 5 at_place Calibration "$scale"
            if [ "$scale" -eq 1 ]; then
                # Restore from maximised: a double click on the middle of the title bar, clear of
                # the cards window that the window manager puts at the top-left.
                xdotool mousemove $((screen_w / 2)) 8 click --repeat 2 --delay 80 1
                check "the restored card page is 831 x 646 overall" eventually 5 restored_overall 1
            fi
        fi
        stop_settings
    done
done

finish
