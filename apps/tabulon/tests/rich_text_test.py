#!/usr/bin/env python3
"""Text in runs is drawn run by run in the real window: rich_text.xlsx (made by
data/make_rich_text_book.py) holds in B2 "HHHH " plain then "HHHH" bold, in B3 the same text
plain and in B4 the second word in red. In a screenshot, inside each cell's rectangle (from the
centres the program reports and the gridlines around them), B2's first word carries as much ink
as B3's while its bold word carries clearly more, and only B4 has red ink. Arguments: the
tabulon executable, the tabulon-cli executable, the workbook, and optionally a path where the
screenshot is kept for a person to look at."""
import json
import os
import sys

from window_session import check, finish, near, screenshot, wait_for, window_session

EXE, CLI, BOOK = sys.argv[1:4]
KEEP_SHOT = sys.argv[4] if len(sys.argv) > 4 else None
WHITE = (255, 255, 255)

with window_session(EXE, CLI, BOOK) as send:
    def book_shown():
        state = send("ui.inspect")
        docs, active = state.get("documents") or [], state.get("activeDocument")
        return isinstance(active, int) and active < len(docs) and docs[active]["title"] == os.path.basename(BOOK) \
            and bool(state.get("grid"))

    check("workbook shown", wait_for(book_shown, 10))
    read = send("sheet.read", {"range": "B2:B4"})["values"]
    check("texts read back", [r[0] for r in read] == ["HHHH HHHH"] * 3, json.dumps(read))

    centres = {c: send("ui.cell.click", {"cell": c}) for c in ("A2", "B2", "B3", "B4", "C2")}
    # Clicks land over a few frames: the selection is moved away once the last one has.
    wait_for(lambda: send("cell.get", {}).get("cell") == "C2")
    send("selection.set", {"range": "E10"})
    wait_for(lambda: send("cell.get", {}).get("cell") == "E10")
    state = send("ui.inspect")
    width, height, pixel = screenshot(send, KEEP_SHOT)
    k = width / state["window"][0]

    def px(point):
        return int(point["x"] * k), int(point["y"] * k)

    # Column B's edges: the gridlines met walking in from the empty cells A2 and C2.
    ax, y2 = px(centres["A2"])
    bx, _ = px(centres["B2"])
    cx, _ = px(centres["C2"])
    left = next(x for x in range(ax, bx) if not near(pixel(x, y2), WHITE)) + 2
    right = next(x for x in range(cx, bx, -1) if not near(pixel(x, y2), WHITE)) - 1
    row_height = px(centres["B3"])[1] - px(centres["B2"])[1]
    check("rows apart", row_height > 10, f"{row_height} pixels")

    def cell_box(cell):
        _, cy = px(centres[cell])
        half = row_height // 2 - 2
        return range(left, right), range(cy - half, cy + half + 1)

    def ink_columns(cell):
        xs, ys = cell_box(cell)
        return [sum(765 - sum(pixel(x, y)[:3]) for y in ys) for x in xs]

    bold, plain, red = ink_columns("B2"), ink_columns("B3"), ink_columns("B4")
    # The plain cell's words: its widest gap of blank columns between inked ones is the space.
    inked = [i for i, v in enumerate(plain) if v > 40]
    check("plain text drawn", len(inked) > 10, f"{len(inked)} inked columns")
    if len(inked) > 10:
        gaps = [(inked[i + 1] - inked[i], inked[i]) for i in range(len(inked) - 1)]
        _, split = max(gaps)
        first_bold, first_plain = sum(bold[:split + 1]), sum(plain[:split + 1])
        second_bold, second_plain = sum(bold[split + 1:]), sum(plain[split + 1:])
        print(f"ink: first word {first_bold} / {first_plain}, second word {second_bold} / {second_plain}")
        check("plain runs alike", first_plain > 0 and 0.9 < first_bold / first_plain < 1.1,
              f"{first_bold} vs {first_plain}")
        check("bold run heavier", second_plain > 0 and second_bold > 1.25 * second_plain,
              f"{second_bold} vs {second_plain}")

    def reds(cell):
        xs, ys = cell_box(cell)
        return sum(1 for x in xs for y in ys if (lambda p: p[0] > 180 and p[1] < 100 and p[2] < 100)(pixel(x, y)))

    check("red run is red", reds("B4") > 10, f"{reds('B4')} red pixels")
    check("plain text has no red", reds("B3") == 0, f"{reds('B3')} red pixels")

finish()
print("rich text: all checks passed")
