#!/usr/bin/env python3
"""Walks the running program's accessible tree through the desktop's accessibility bus, as a
screen reader does: the jumpers by name and state, CH3 closed through its action, a popup opened
through its menu entry, the wizard's reading and verdict read by name.

Usage: accessible-tree.py SIM_TOOL. Prints PASS/FAIL lines; exit status 1 on any failure."""
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

sim = sys.argv[1]
failures = 0


def check(what, ok, detail=""):
    global failures
    print(("PASS: " if ok else "FAIL: ") + what + ("" if ok else f" ({detail})"), flush=True)
    if not ok:
        failures += 1
    return ok


def settings_app():
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is not None and app.name == "Settings":
            return app
    return None


def eventually(seconds, probe):
    end = time.monotonic() + seconds
    while True:
        try:
            value = probe()
        except Exception:  # an object gone while walked: ask again
            value = None
        if value or time.monotonic() > end:
            return value
        time.sleep(0.1)


def all_named(root, name, role=None):
    return pyatspi.findAllDescendants(
        root, lambda a: a is not None and a.name == name and (role is None or a.getRole() == role))


def one(root, name, role=None):
    found = all_named(root, name, role)
    return found[0] if found else None


def do_action(acc, wanted):
    action = acc.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    for i, n in enumerate(names):
        if n.lower() == wanted:
            return action.doAction(i)
    raise RuntimeError(f"no action {wanted} in {names}")


def state_of(acc, state):
    return acc.getState().contains(state)


def value_of(acc):
    try:
        return acc.queryValue().currentValue
    except NotImplementedError:
        return None


app = eventually(20, settings_app)
if not check("the program is on the accessibility bus as \"Settings\"", app is not None):
    sys.exit(1)

# A popup through its menu entry (the menus reach every spot).
entry = eventually(10, lambda: one(app, "Current Inputs", pyatspi.ROLE_MENU_ITEM))
if check("the menu entry \"Current Inputs\" is found", entry is not None):
    do_action(entry, "press" if "press" in [entry.queryAction().getName(i).lower()
                                            for i in range(entry.queryAction().nActions)]
              else entry.queryAction().getName(0).lower())
popup_panel = eventually(10, lambda: one(app, "Current Inputs", pyatspi.ROLE_PANEL)
                         or one(app, "Current Inputs", pyatspi.ROLE_GROUPING))
check("its popup opened with the option panel named \"Current Inputs\"", popup_panel is not None)

# The clamp popup through its spot, a button on the graphic named after the card.
board = eventually(10, lambda: one(app, "PCI-RX74-30(A)", pyatspi.ROLE_IMAGE))
check("the board image is a graphic named \"PCI-RX74-30(A)\"", board is not None)
spot = one(board, "Diode Clamp", pyatspi.ROLE_PUSH_BUTTON) if board else None
if check("the spot \"Diode Clamp\" is a button on it", spot is not None,
         "spots: " + str([c.name for c in board] if board else None)):
    check("the spot is described by its panel's text",
          spot.description.startswith("Install a jumper as shown"), spot.description)
    do_action(spot, "press")

names = [f"CH{k} jumper" for k in range(8)] + ["Diode Clamp jumper"]
jumpers = {}
for n in names:
    jumpers[n] = eventually(10, lambda n=n: one(app, n, pyatspi.ROLE_CHECK_BOX))
check("every jumper is a check box found by its name",
      all(jumpers.values()), [n for n, j in jumpers.items() if not j])
check("every jumper reads open (not checked) at start",
      all(j and not state_of(j, pyatspi.STATE_CHECKED) for j in jumpers.values()))

# CH3 closed through its accessible action: the radio rule and the box follow.
do_action(jumpers["CH3 jumper"], "toggle")
closed = eventually(5, lambda: [n for n, j in jumpers.items()
                                if state_of(j, pyatspi.STATE_CHECKED)] == ["CH3 jumper"] or None)
check("after the toggle action only CH3 reads closed", closed,
      [n for n, j in jumpers.items() if state_of(j, pyatspi.STATE_CHECKED)])


def channel_box_text():
    boxes = pyatspi.findAllDescendants(popup_panel, lambda a: a.getRole() == pyatspi.ROLE_COMBO_BOX)
    for box in boxes:
        texts = [box.name]
        for child in box:
            try:
                t = child.queryText()
                texts.append(t.getText(0, t.characterCount))
            except NotImplementedError:
                texts.append(child.name)
        if "CH3" in texts:
            return "CH3"
    return None


check("ChannelBox reads \"CH3\"", eventually(5, channel_box_text) == "CH3")

# The wizard, with the bench at 0 V, no noise and RP1 off by 25 mV: figures worked out by hand.
# Bipolar step: 10 V / 2048 counts = 4.8828 mV a count; 25 mV -> 5.12 -> 5 counts -> 0.024 V,
# outside step 1's band of -1..+1 counts.
subprocess.run([sim, "input", "0"], check=True, stdout=subprocess.DEVNULL)
subprocess.run([sim, "pot", "RP1", "=0.025"], check=True, stdout=subprocess.DEVNULL)
begin = eventually(10, lambda: one(app, "Begin Calibration", pyatspi.ROLE_PUSH_BUTTON))
if check("\"Begin Calibration\" is found", begin is not None):
    do_action(begin, "press")
# The wizard's panels appear with its first pass; walking the tree over the bus takes a while
# on a busy machine.
counts = eventually(30, lambda: one(app, "Reading in counts"))
volts = eventually(30, lambda: one(app, "Reading in volts"))
verdict = eventually(30, lambda: one(app, "Verdict"))
check("the readings and the verdict are found by name", counts and volts and verdict,
      f"counts {bool(counts)}, volts {bool(volts)}, verdict {bool(verdict)}")
if counts and volts and verdict:
    check("\"Reading in counts\" reads 5", eventually(10, lambda: counts.description == "5"),
          counts.description)
    check("its value is 5", value_of(counts) == 5.0, value_of(counts))
    check("\"Reading in volts\" reads 0.024", eventually(5, lambda: volts.description == "0.024"),
          volts.description)
    check("\"Verdict\" reads \"Out of tolerance\"",
          eventually(5, lambda: verdict.description == "Out of tolerance"), verdict.description)
    # RP1 trimmed: 0 counts, in tolerance.
    subprocess.run([sim, "pot", "RP1", "=0"], check=True, stdout=subprocess.DEVNULL)
    check("after trimming, \"Reading in counts\" reads 0",
          eventually(10, lambda: counts.description == "0"), counts.description)
    check("and \"Verdict\" reads \"In tolerance\"",
          eventually(5, lambda: verdict.description == "In tolerance"), verdict.description)

    # The simulated bench opened beside the wizard: its pots are dials that a screen reader
    # reads and sets. 125 steps of 0.2 mV down put RP1 at -25 mV: -5.12, so -5 counts.
    pot = eventually(10, lambda: one(app, "RP1 trim pot"))
    if check("the bench's \"RP1 trim pot\" is a dial", pot is not None and
             pot.getRole() == pyatspi.ROLE_DIAL, pot.getRoleName() if pot else None):
        start = value_of(pot)
        check("its description gives its turn", pot.description.startswith("turn "),
              pot.description)
        pot.queryValue().currentValue = start - 125
        check("set 125 steps down through the bus, \"Reading in counts\" reads -5",
              eventually(10, lambda: counts.description == "-5"), counts.description)
        pot.queryValue().currentValue = start
        check("and back, 0", eventually(10, lambda: counts.description == "0"),
              counts.description)

    # With noise every pass brings a new reading: announced at most once a second.
    heard = []

    def on_value(event):
        if event.source is not None and event.source.name == "Reading in counts":
            heard.append(time.monotonic())

    pyatspi.Registry.registerEventListener(on_value, "object:property-change:accessible-value")
    subprocess.run([sim, "noise", "40"], check=True, stdout=subprocess.DEVNULL)
    loop = GLib.MainLoop()
    GLib.timeout_add(5000, loop.quit)
    loop.run()
    pyatspi.Registry.deregisterEventListener(on_value, "object:property-change:accessible-value")
    gaps = [b - a for a, b in zip(heard, heard[1:])]
    print(f"announcements of \"Reading in counts\" in 5 s: {len(heard)}, gaps (s): "
          f"{[round(g, 2) for g in gaps]}", flush=True)
    check("the changing reading was announced as value changes", len(heard) >= 2, len(heard))
    check("at most once a second (5 s heard)", len(heard) <= 6 and all(g > 0.9 for g in gaps),
          f"{len(heard)} announcements, gaps {[round(g, 2) for g in gaps]}")
    quit_button = one(app, "Quit", pyatspi.ROLE_PUSH_BUTTON)
    if quit_button:
        do_action(quit_button, "press")

sys.exit(1 if failures else 0)
