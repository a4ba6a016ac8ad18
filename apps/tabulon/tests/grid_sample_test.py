#!/usr/bin/env python3
"""The grid paints a real workbook in the real window: grid_sample.xlsx (made by
data/make_grid_sample.py) opens from the command line; the program's state shows it active
with a grid, its cells read back as written, the centre of the filled swatch comes from a click
on it, the selection moves away from it, and in a screenshot the swatch's centre has its fill
while an empty cell's centre is white, the gridlines beside it are one pixel of their
colour, and a Hebrew text typed in draws its first letter rightmost. Arguments: the tabulon
executable, the tabulon-cli executable, the workbook, and optionally a path where the
screenshot is kept for a person to look at."""
import json
import os
import sys

from window_session import check, finish, near, screenshot, wait_for, window_session

EXE, CLI, BOOK = sys.argv[1:4]
KEEP_SHOT = sys.argv[4] if len(sys.argv) > 4 else None
SWATCH = ("I9", (0xFF, 0xC0, 0x00))
EMPTY = "K14"
RIGHT_OF_EMPTY, BELOW_EMPTY = "L14", "K15"
HEBREW, HEBREW_ROW = "B12", ("A12", "B12", "C12")
GRIDLINE = (0xE1, 0xE1, 0xE1)
# The fixture's cells as the program reads them back, row by row from A1.
EXPECTED_ROWS = {
    1: ["Item", "Price", "Share", "Date", "Note"],
    3: ["Quarterly grid sample"],
    4: ["Apples", 1234.5, 0.125, 45366, "This note is long enough to run on over the empty cells to its right"],
    5: ["Pears", 99.99, 0.5, 45383],
    6: ["Plums", 5, 0.875, 45657, None, None, 123456789.25],
    7: ["Figs", 420, 0.25, 45659],
}


with window_session(EXE, CLI, BOOK) as send:
    name = os.path.basename(BOOK)

    def opened():
        state = send("ui.inspect")
        docs = state.get("documents") or []
        active = state.get("activeDocument")
        shown = isinstance(active, int) and active < len(docs) and docs[active]["title"] == name and state.get("grid")
        return state if shown else None

    state = wait_for(opened, 30) or send("ui.inspect")
    docs = state.get("documents") or []
    check("workbook active", docs and docs[state["activeDocument"]]["title"] == name, json.dumps(docs))
    check("grid shown", bool(state.get("grid")), json.dumps(state.get("grid")))

    rows = send("sheet.read", {"range": "A1:G7"})
    print("sheet.read:", json.dumps(rows))
    read = rows["values"]
    for row, expected in EXPECTED_ROWS.items():
        got = read[row - 1][:len(expected)]
        same = all((e is None and g in (None, "")) or g == e or
                   (isinstance(e, float) and isinstance(g, (int, float)) and abs(g - e) < 1e-9)
                   for e, g in zip(expected, got))
        check(f"row {row}", same, f"{got} vs {expected}")

    # The selection is put on the swatch, then moved away from it, so that its outline
    # and handle lie elsewhere when the picture is taken.
    cell, fill = SWATCH
    send("selection.set", {"range": cell})
    centre = send("ui.cell.click", {"cell": cell})
    check("swatch selected", send("cell.get", {}).get("cell") == cell, send("cell.get", {}).get("cell"))
    empty_centre = send("ui.cell.click", {"cell": EMPTY})
    right_centre = send("ui.cell.click", {"cell": RIGHT_OF_EMPTY})
    below_centre = send("ui.cell.click", {"cell": BELOW_EMPTY})
    # Hebrew: final mem, a wide closed letter, then three narrow vavs, in reading order.
    send("cell.set", {"cell": HEBREW, "input": "\u05DD\u05D5\u05D5\u05D5"})
    hebrew_centres = [send("ui.cell.click", {"cell": c}) for c in HEBREW_ROW]
    # A click is answered once queued: wait until the last one has landed before moving on.
    wait_for(lambda: send("cell.get", {}).get("cell") == HEBREW_ROW[-1])
    send("selection.set", {"range": "B10"})
    check("selection moved away", send("cell.get", {}).get("cell") == "B10", send("cell.get", {}).get("cell"))
    state = send("ui.inspect")
    window_width = state["window"][0]
    width, height, pixel = screenshot(send, KEEP_SHOT)
    k = width / window_width

    def at(point):
        return pixel(int(point["x"] * k), int(point["y"] * k))

    check("swatch has its fill", near(at(centre), fill), f"{at(centre)} vs {fill}")
    check("empty cell is white", near(at(empty_centre), (255, 255, 255)), f"{at(empty_centre)}")

    # Between two empty cells the gridline is one crisp pixel of its colour, across and down.
    def marks(points):
        return [p for p in points if not near(p, (255, 255, 255))]

    y = int(empty_centre["y"] * k)
    across = marks([pixel(x, y) for x in range(int(empty_centre["x"] * k), int(right_centre["x"] * k))])
    x = int(empty_centre["x"] * k)
    down = marks([pixel(x, y2) for y2 in range(int(empty_centre["y"] * k), int(below_centre["y"] * k))])
    for name, line in (("vertical gridline", across), ("horizontal gridline", down)):
        check(name, len(line) == 1 and near(line[0], GRIDLINE), f"{line}")

    # Right-to-left text reads from the right: its first letter, the wide mem, is the rightmost
    # run of inked pixel columns in its cell, and the narrow vavs stand to its left.
    a, b, c = hebrew_centres
    cy = int(b["y"] * k)
    # The cell's edges: the gridlines met walking out of the empty cells beside it.
    left = next(x for x in range(int(a["x"] * k), int(b["x"] * k)) if not near(pixel(x, cy), (255, 255, 255))) + 2
    right = next(x for x in range(int(c["x"] * k), int(b["x"] * k), -1) if not near(pixel(x, cy), (255, 255, 255)))
    rows = range(cy - int(7 * k), cy + int(7 * k) + 1)  # inside the row's gridlines, 8 points each side
    inked = [any(sum(pixel(x, y)) < 3 * 160 for y in rows) for x in range(left, right)]
    runs, start = [], None
    for i, ink in enumerate(inked + [False]):
        if ink and start is None:
            start = i
        elif not ink and start is not None:
            runs.append(i - start)
            start = None
    check("hebrew reads from the right", len(runs) >= 2 and runs[-1] > max(runs[:-1]), f"ink runs {runs}")

finish()
print("grid sample: all checks passed")
