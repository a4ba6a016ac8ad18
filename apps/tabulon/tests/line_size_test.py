#!/usr/bin/env python3
"""Column widths and row heights set with the pointer in the real window: a double click on a
column's header border fits the column to its text as drawn (digits of the normal font are 7
pixels each), and dragging a row's border shows the height the row takes, in points to two places
and in pixels. Arguments: the tabulon and tabulon-cli executables, a workbook to start on, and a
path where a screenshot is kept for a person to look at."""
import re
import sys

from window_session import check, drawn, finish, screenshot, wait_for, window_session

EXE, CLI, BOOK = sys.argv[1:4]
KEEP_SHOT = sys.argv[4] if len(sys.argv) > 4 else None


with window_session(EXE, CLI, BOOK) as send:
    wait_for(lambda: send("ui.inspect").get("grid"), 30)
    send("command", {"command": "file.new"})
    send("command", {"command": "range.setValues", "params": {"range": "A2", "values": [[1234567890]]}})
    drawn(send)
    grid = send("ui.inspect")["grid"]
    scale = 0.8  # screen points per pixel of the sheet at 100 %

    def centre(cell):
        return send("ui.cell.click", {"cell": cell})

    def undo_steps():
        return send("document.inspect").get("undo") or []

    def width_a():
        return 2 * (centre("A2")["x"] - grid[0]) / scale

    a2, b2 = centre("A2"), centre("B2")
    border = a2["x"] + (b2["x"] - a2["x"]) / 2
    steps = len(undo_steps())
    send("ui.click", {"x": border, "y": grid[1] - 8, "count": 2})
    check("the double click fits the column", wait_for(lambda: len(undo_steps()) > steps), undo_steps()[:2])
    drawn(send)  # the grid laid out at the new width
    fitted = width_a()
    # Ten digits of 7 pixels and the cell's margins.
    check("autofit fits the digits", fitted and 74 <= fitted <= 80, fitted)

    # Dragging the border under row 3's header down.
    a3, a4 = centre("A3"), centre("A4")
    bottom = a3["y"] + (a4["y"] - a3["y"]) / 2
    send("ui.drag", {"x": grid[0] - 10, "y": bottom, "toX": grid[0] - 10, "toY": bottom + 30, "steps": 6})
    tip = wait_for(lambda: [c["label"] for c in send("ui.controls") if c["role"] == "tip"], 5)
    shown = re.fullmatch(r"Height: (\d+\.\d\d) \((\d+) pixels\)", tip[0]) if tip else None
    check("the height tip", shown and abs(float(shown.group(1)) - int(shown.group(2)) * 0.75) < 1e-9, tip)
    screenshot(send, KEEP_SHOT)

finish()
print("line sizes: all checks passed")
