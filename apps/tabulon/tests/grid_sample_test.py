#!/usr/bin/env python3
"""The grid paints a real workbook in the real window: grid_sample.xlsx (made by
data/make_grid_sample.py) opens from the command line; the program's state shows it active
with a grid, its cells read back as written, the centre of the filled swatch comes from a click
on it, the selection moves away from it, and in a screenshot the swatch's centre has its fill
while an empty cell's centre is white. Arguments: the tabulon executable, the tabulon-cli
executable, the workbook, and optionally a path where the screenshot is kept for a person to
look at."""
import base64
import json
import os
import sys
import time

from png_read import png_pixels
from window_session import window_session

EXE, CLI, BOOK = sys.argv[1:4]
KEEP_SHOT = sys.argv[4] if len(sys.argv) > 4 else None
SWATCH = ("I9", (0xFF, 0xC0, 0x00))
EMPTY = "K14"
# The fixture's cells as the program reads them back, row by row from A1.
EXPECTED_ROWS = {
    1: ["Item", "Price", "Share", "Date", "Note"],
    3: ["Quarterly grid sample"],
    4: ["Apples", 1234.5, 0.125, 45366, "This note is long enough to run on over the empty cells to its right"],
    5: ["Pears", 99.99, 0.5, 45383],
    6: ["Plums", 5, 0.875, 45657, None, None, 123456789.25],
    7: ["Figs", 420, 0.25, 45659],
}
failures = []


def check(name, condition, detail=""):
    if not condition:
        failures.append(f"{name}: {detail}")
        print(f"FAILED {name}: {detail}", file=sys.stderr)


def near(a, b, tolerance=2):
    return all(abs(x - y) <= tolerance for x, y in zip(a, b))


with window_session(EXE, CLI, BOOK) as send:
    name = os.path.basename(BOOK)
    for _ in range(100):
        state = send("ui.inspect")
        docs = state.get("documents") or []
        active = state.get("activeDocument")
        if isinstance(active, int) and active < len(docs) and docs[active]["title"] == name and state.get("grid"):
            break
        time.sleep(0.1)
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
    send("selection.set", {"range": "B10"})
    check("selection moved away", send("cell.get", {}).get("cell") == "B10", send("cell.get", {}).get("cell"))
    state = send("ui.inspect")
    window_width = state["window"][0]
    shot = send("ui.screenshot")
    png = base64.b64decode(shot["base64"])
    if KEEP_SHOT:
        with open(KEEP_SHOT, "wb") as out:
            out.write(png)
    width, height, pixel = png_pixels(png)
    k = width / window_width

    def at(point):
        return pixel(int(point["x"] * k), int(point["y"] * k))

    check("swatch has its fill", near(at(centre), fill), f"{at(centre)} vs {fill}")
    check("empty cell is white", near(at(empty_centre), (255, 255, 255)), f"{at(empty_centre)}")

if failures:
    sys.exit(f"{len(failures)} checks failed")
print("grid sample: all checks passed")
