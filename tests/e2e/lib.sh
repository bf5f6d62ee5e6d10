# Shared part of the end-to-end checks: a virtual display with a window manager, a private bench
# for the simulated card, and the check helpers. Sourced by a check script with BUILD_DIR as $1;
# E2E_ARTIFACTS names the folder (under BUILD_DIR) that keeps screenshots, E2E_SCREEN the screen.
build="$(cd "$1" && pwd)"
art="$build/${E2E_ARTIFACTS:-e2e-artifacts}"
rm -rf "$art"
mkdir -p "$art"
work="$(mktemp -d)"
export KORDRV_SIM_STATE="$work/bench"
export SETTINGS_STATE_REPORT="$work/state"
sim="$build/tools/kordrv-sim"
"$sim" reset >/dev/null
"$sim" noise 0 >/dev/null
"$sim" pot RP1 0 >/dev/null
"$sim" pot RP3 0 >/dev/null

# Xvfb picks a free display itself and writes its number to fd 3, so parallel runs never collide.
Xvfb -displayfd 3 -screen 0 "${E2E_SCREEN:-1024x768x24}" -nolisten tcp -noreset 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=":$(tr -d '\n' <"$work/display")"
app=""
cleanup() {
    [ -n "$app" ] && kill "$app" 2>/dev/null
    [ -n "${wm:-}" ] && kill "$wm" 2>/dev/null
    kill "$xvfb" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done
openbox >/dev/null 2>&1 &
wm=$!
sleep 0.5

step=0
failures=0
shot() { import -window root "$art/$(printf %02d "$step")-$1.png" 2>/dev/null; }
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
    shot failure
    cp "$SETTINGS_STATE_REPORT" "$art/$(printf %02d "$step")-state.txt" 2>/dev/null
}
pass() { echo "PASS: $*"; }
check() { # check "what" command...
    local what="$1"
    shift
    step=$((step + 1))
    if "$@"; then pass "$what"; else fail "$what"; fi
}
report() {
    rm -f "$SETTINGS_STATE_REPORT"
    kill -USR1 "$app" 2>/dev/null || return 1
    for _ in $(seq 100); do [ -s "$SETTINGS_STATE_REPORT" ] && return 0; sleep 0.02; done
    return 1
}
has() { report && grep -qF -- "$1" "$SETTINGS_STATE_REPORT"; }
lacks() { report && ! grep -qF -- "$1" "$SETTINGS_STATE_REPORT"; }
shows() { report && grep -qE "^widget $1 [^ ]+ [^ ]+ $2" "$SETTINGS_STATE_REPORT"; } # NAME REGEX
eventually() { # eventually SECONDS command...: retries until the command succeeds
    local t=$(($1 * 10))
    shift
    for _ in $(seq "$t"); do "$@" && return 0; sleep 0.1; done
    return 1
}
window_shown() { xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1; }
window_gone() { ! window_shown "$1"; }
# Global centre of a named control on the screen, from the report (whose positions are in
# device-independent pixels: QT_SCALE_FACTOR times them are the screen's).
centre() {
    awk -v n="$1" -v s="${QT_SCALE_FACTOR:-1}" '$1 == "widget" && $2 == n { split($4, g, ","); print int((g[1] + g[3] / 2) * s), int((g[2] + g[4] / 2) * s); exit }' "$SETTINGS_STATE_REPORT"
}
click_on() {
    report || return 1
    local xy
    xy=$(centre "$1")
    [ -n "$xy" ] || return 1
    xdotool mousemove $xy sleep 0.1 click 1
}

# Starts the program on the simulated card; its stderr goes to the artifacts.
start_settings() {
    LD_LIBRARY_PATH="$build/kordrv/sim" "$build/src/Settings" 2>>"$art/stderr.txt" &
    app=$!
}

# ends_within TENTHS WHAT: one check that the program ends within TENTHS tenths of a second,
# with exit code 0.
ends_within() {
    step=$((step + 1))
    local rc
    for _ in $(seq "$1"); do
        if ! kill -0 "$app" 2>/dev/null; then
            wait "$app"
            rc=$?
            app=""
            if [ "$rc" -eq 0 ]; then pass "$2"; else fail "$2: exit code $rc"; fi
            return
        fi
        sleep 0.1
    done
    fail "$2: the program is still running"
}


# The Calibration popup from its menu: Alt+C, Enter on the card page (the help window has the
# focus at first); tried again when the keys came before the page had it. The pointer waits at
# (5, Y) meanwhile, off the spots (Y: 740 unless given).
calibration_popup() {
    for _ in 1 2 3; do
        xdotool mousemove 5 "${1:-740}"
        xdotool search --onlyvisible --name '^Setup$' windowactivate --sync 2>/dev/null
        sleep 0.3
        xdotool key --clearmodifiers alt+c sleep 0.3 key Return
        eventually 2 window_shown Calibration && settled Calibration && return 0
        xdotool key Escape
    done
    return 1
}
# A window that stands still: a popup takes its place once its frame is known, and a click
# aimed at it before that lands where it no longer is (seen on the slower sanitizer build).
# settled NAME: true once two looks 0.25 s apart, within 3 s, find it at the same place.
settled() {
    local before now
    before=$(xdotool search --onlyvisible --name "^$1\$" getwindowgeometry 2>/dev/null)
    for _ in $(seq 12); do
        sleep 0.25
        now=$(xdotool search --onlyvisible --name "^$1\$" getwindowgeometry 2>/dev/null)
        [ -n "$now" ] && [ "$now" = "$before" ] && return 0
        before=$now
    done
    return 1
}
# The record's file dialog, once open, given a file name and Enter: save_as PATH.
save_as() {
    eventually 5 window_shown "Save Calibration Record" || return 1
    sleep 0.3
    xdotool search --onlyvisible --name '^Save Calibration Record$' windowactivate --sync \
        windowfocus --sync 2>/dev/null
    xdotool type --delay 20 "$1"
    sleep 0.2
    xdotool key Return
    eventually 5 window_gone "Save Calibration Record"
}
# Prints the totals, keeps the artifacts only on failure (or with E2E_KEEP=1) and exits with the
# verdict.
finish() {
    local total=$step
    echo "$((total - failures)) passed, $failures failed"
    [ "$failures" -eq 0 ] && [ "${E2E_KEEP:-0}" != 1 ] && rm -rf "$art"
    exit $((failures > 0))
}
