#!/usr/bin/env python3
"""Measures the contrast of every text of one window on a screenshot (WCAG 2 contrast ratio).

Usage: contrast.py SCREENSHOT STATE_REPORT WINDOW_NAME SCALE LABEL

The state report (see StateReport) gives each visible control's place in device-independent
pixels and its text; SCALE turns them into the screenshot's pixels. For each control with a text
the colour that fills most of it is taken as what lies behind the text, and the colour among
its pixels that differs most from it (and covers at least a few pixels, so that one stray pixel
is not taken) as the text's own. Controls that other windows of the program cover are left out,
and so are disabled ones, whose greyed text is exempt.
Prints one line a text and the worst of the window; exit status 1 when a text is below 4.5 : 1.
"""
import sys
from collections import Counter

from PIL import Image

shot_path, report_path, window_name, scale, label = sys.argv[1:6]
scale = float(scale)
image = Image.open(shot_path).convert("RGB")
MINIMUM = 4.5
TEXT_CLASSES = {"QLabel", "QPushButton", "QComboBox", "QPlainTextEdit", "QTextEdit",
                "toolkit::ReadoutLabel", "QMenuBar", "QCheckBox", "QRadioButton"}


def luminance(rgb):
    def channel(c):
        c = c / 255.0
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = (channel(c) for c in rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def ratio(a, b):
    la, lb = luminance(a), luminance(b)
    hi, lo = max(la, lb), min(la, lb)
    return (hi + 0.05) / (lo + 0.05)


def rect_of(field):
    x, y, w, h = (int(v) for v in field.split(","))
    return x, y, w, h


def intersects(a, b):
    ax, ay, aw, ah = a
    bx, by, bw, bh = b
    return ax < bx + bw and bx < ax + aw and ay < by + bh and by < ay + ah


windows = {}
controls = []
disabled = set()
current = None
with open(report_path, encoding="utf-8") as f:
    for line in f:
        parts = line.rstrip("\n").split(" ", 4)
        if parts[0] == "window" and len(parts) >= 4:
            windows[parts[1]] = rect_of(parts[3])
            current = parts[1]
        elif parts[0] == "disabled" and len(parts) >= 2 and current == window_name:
            disabled.add(parts[1])
        elif parts[0] == "widget" and len(parts) >= 4 and current == window_name:
            text = parts[4] if len(parts) > 4 else ""
            controls.append((parts[1], parts[2], rect_of(parts[3]), text))

if window_name not in windows:
    print(f"contrast {label}: window {window_name} not shown")
    sys.exit(1)
others = [r for n, r in windows.items() if n not in (window_name, "MainForm")]

worst = None
results = []
for name, cls, rect, text in controls:
    if cls not in TEXT_CLASSES or (not text.strip() and cls != "QMenuBar") or name in disabled:
        continue
    if any(intersects(rect, o) for o in others):
        continue  # under another window of the program
    x, y, w, h = rect
    inset = 3 if cls in ("QPushButton", "QComboBox", "QPlainTextEdit", "QTextEdit") else 0
    right = w - (20 if cls in ("QPlainTextEdit", "QTextEdit") else 0)  # not the scroll bar
    box = (int((x + inset) * scale), int((y + inset) * scale),
           int((x + right - inset) * scale), int((y + h - inset) * scale))
    if box[2] <= box[0] or box[3] <= box[1]:
        continue
    counts = Counter(image.crop(box).getdata())
    background, _ = counts.most_common(1)[0]
    inks = [(ratio(c, background), c) for c, n in counts.items() if n >= 3 and c != background]
    if not inks:
        results.append((0.0, name, text, background, background))
        continue
    best, ink = max(inks)
    results.append((best, name, text, background, ink))

for r, name, text, background, ink in results:
    print(f"  {r:5.2f}:1  {name:<18} text #{'%02x%02x%02x' % ink} on #{'%02x%02x%02x' % background}"
          f"  {text[:40]!r}")
if not results:
    print(f"contrast {label}: no text measured")
    sys.exit(1)
worst = min(results)
print(f"contrast {label}: worst {worst[0]:.2f}:1 ({worst[1]}), {len(results)} texts")
sys.exit(0 if worst[0] >= MINIMUM else 1)
