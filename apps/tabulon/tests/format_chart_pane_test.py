#!/usr/bin/env python3
"""The Format Chart pane's Colors & Layout section in the real window, in the default window
and in a 1024 x 700 one: a chart of a new sheet is clicked, Chart Design's Format Pane opens the
pane, a click opens the section; its colour buttons read as a person reads them and every
button of the section lies inside the window; each colour choice and each layout, clicked, is
drawn in the chart (the chart's pixels change). Arguments: the tabulon executable, the
tabulon-cli executable, a workbook."""
import hashlib
import sys

from window_session import check, choose, click_control, control, controls, finish, screenshot, wait_for, \
    window_session

EXE, CLI, BOOK = sys.argv[1:4]
PALETTES = ["Monochrome"] + [f"Accent {n}" for n in range(1, 7)] + ["Colorful"]
LAYOUTS = [f"Layout {n}" for n in range(1, 7)]


with window_session(EXE, CLI, BOOK) as send:
    def chart_object():
        found = [o for o in send("ui.inspect")["objects"] if o["type"] == "chart"]
        return found[0] if found else None

    def chart_pixels():
        """A digest of the chart's pixels in a screenshot."""
        width, _, pixel = screenshot(send)
        scale = width / send("ui.inspect")["window"][0]
        x, y, w, h = chart_object()["rect"]
        digest = hashlib.sha1()
        for py in range(int((y + 2) * scale), int((y + h - 2) * scale), 2):
            for px in range(int((x + 2) * scale), int((x + w - 2) * scale), 2):
                digest.update(bytes(pixel(px, py)[:3]))
        return digest.hexdigest()

    def inside_window(c):
        x, y, w, h = c["rect"]
        width, height = send("ui.inspect")["window"]
        return x >= 0 and y >= 0 and x + w <= width + 0.5 and y + h <= height + 0.5

    def each_drawn(labels):
        """Clicks each button and checks that the chart is drawn differently after it; what one
        click drew is what the next is compared with."""
        shown = chart_pixels()
        for label in labels:
            before = shown
            button = wait_for(lambda: control(send, "button", label))
            check(f"{label} shown", button is not None, [c["label"] for c in controls(send, "button")])
            if not button:
                continue
            check(f"{label} inside the window", inside_window(button), button)
            click_control(send, button)
            changed = wait_for(lambda: (digest := chart_pixels()) != before and digest, 5)
            check(f"{label} drawn in the chart", changed, label)
            shown = changed or before

    wait_for(lambda: control(send, "tab", "Home"), 60)
    send("home.insertSheet", {})
    for cell, value in (("A1", "3"), ("A2", "5"), ("A3", "4"), ("B1", "2"), ("B2", "6"), ("B3", "1")):
        send("cell.set", {"cell": cell, "input": value})
    send("insert.chart", {"type": "column", "range": "A1:B3", "at": "B5"})
    send("ui.cell.click", {"cell": "A20"})
    found = wait_for(chart_object)
    check("the chart is drawn", found, send("ui.inspect")["objects"])
    x, y, w, h = found["rect"]
    send("ui.click", {"x": x + 10, "y": y + 10})
    check("the chart selected", wait_for(lambda: send("ui.inspect")["selectedChart"] == 0), send("ui.inspect"))
    choose(send, "tab", "Chart Design")
    choose(send, "button", "Format Pane")
    choose(send, "section", "Colors & Layout")
    check("the section opens", wait_for(lambda: control(send, "button", "Layout 1")),
          [c["label"] for c in controls(send, "button")])
    for key in ("colorful", "monochrome", "accent1", "accent6"):
        check(f"no button reads {key}", control(send, "button", key) is None, key)
    each_drawn(PALETTES)
    each_drawn(LAYOUTS)

    # In a small window the pane's layouts still lie inside it.
    send("ui.resize", {"width": 1024, "height": 700})
    wait_for(lambda: send("ui.inspect")["window"][0] == 1024)
    for label in LAYOUTS:
        button = wait_for(lambda: control(send, "button", label))
        check(f"{label} inside the small window", button and inside_window(button), button)

finish()
print("format_chart_pane: all checks passed")
