#!/usr/bin/env bash
# Contrast of every text, measured on screenshots of each window of the real program, with the
# desktop's light palette and with a dark one (Fusion and qt6ct's "darker" colour scheme, as a
# dark desktop theme gives it). Usage: contrast.sh BUILD_DIR
# Prints the worst figure of each screen; fails when a text is below 4.5 : 1. The screenshots
# stay in BUILD_DIR/e2e-contrast-artifacts/<palette>.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
E2E_ARTIFACTS=e2e-contrast-artifacts
. "$here/lib.sh"

keys() { xdotool key --clearmodifiers --delay 120 "$@"; sleep 0.3; }
# measure LABEL WINDOW: a screenshot and the contrast of every text of WINDOW on it.
measure() {
    step=$((step + 1))
    sleep 0.5 # painted
    report || { fail "$palette $1: no state report"; return; }
    local png="$art/$palette/$1.png"
    import -window root "$png" 2>/dev/null
    cp "$SETTINGS_STATE_REPORT" "$art/$palette/$1.txt"
    if /usr/bin/python3 "$here/contrast.py" "$png" "$SETTINGS_STATE_REPORT" "$2" "${QT_SCALE_FACTOR:-1}" "$palette $1"; then
        pass "$palette $1: every text at least 4.5 : 1"
    else
        fail "$palette $1: a text below 4.5 : 1"
    fi
}
close_active() { keys alt+F4; }

for palette in light dark; do
    mkdir -p "$art/$palette"
    if [ "$palette" = dark ]; then
        # What a dark desktop theme hands to Qt programs: Fusion with a dark palette.
        export XDG_CONFIG_HOME="$work/config"
        mkdir -p "$XDG_CONFIG_HOME/qt6ct"
        cat >"$XDG_CONFIG_HOME/qt6ct/qt6ct.conf" <<CONF
[Appearance]
custom_palette=true
color_scheme_path=/usr/share/qt6ct/colors/darker.conf
style=Fusion
CONF
        export QT_QPA_PLATFORMTHEME=qt6ct
    else
        export QT_STYLE_OVERRIDE=Fusion
    fi
    "$sim" reset >/dev/null
    "$sim" noise 0 >/dev/null
    "$sim" pot RP1 =0.025 >/dev/null # out of tolerance at step 1
    xdotool mousemove 1020 760
    start_settings
    check "$palette: the help window is up" eventually 20 window_shown "Instructions for Settings utility"
    measure help HelpForm
    close_active
    check "$palette: help closed" eventually 3 window_gone "Instructions for Settings utility"
    measure cards PCIForm
    close_active
    check "$palette: cards window closed" eventually 3 window_gone "PCI-RX74-30\(A\) Cards installed"
    measure card-page MainForm
    keys alt+s c
    check "$palette: Current Inputs popup" eventually 5 window_shown "Current Inputs"
    measure current-inputs CurrentInputsPopup
    keys Escape
    keys alt+s d
    check "$palette: Diode Clamp popup" eventually 5 window_shown "Diode Clamp"
    measure diode-clamp DiodeClampPopup
    keys Escape
    keys alt+h t
    check "$palette: Technical Support window" eventually 5 window_shown "Technical Support"
    measure support TechForm
    close_active
    keys alt+c Return
    check "$palette: Calibration popup" eventually 5 window_shown Calibration
    measure calibration CalibrationPopup
    keys Tab space
    check "$palette: the wizard runs" eventually 5 shows CTitle 'Adjust Bipolar Offset RP1'
    keys Escape
    check "$palette: out of tolerance shown" eventually 5 shows VerdictLabel 'Out of tolerance$'
    measure wizard-out MainForm
    "$sim" pot RP1 =0 >/dev/null
    check "$palette: in tolerance shown" eventually 5 shows VerdictLabel 'In tolerance$'
    measure wizard-in MainForm
    # The simulated bench opened beside the wizard; a bad bench file makes it say so in red.
    check "$palette: the simulated bench is up" eventually 5 window_shown "Simulated Bench"
    printf 'pot RP9 0\n' >"$KORDRV_SIM_STATE"
    check "$palette: the bench says the file is bad" eventually 5 shows BenchStatus 'The bench file'
    measure bench SimulatedBench
    kill "$app" 2>/dev/null
    wait "$app" 2>/dev/null
    app=""
    unset QT_QPA_PLATFORMTHEME QT_STYLE_OVERRIDE XDG_CONFIG_HOME
done
finish
