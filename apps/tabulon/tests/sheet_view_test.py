#!/usr/bin/env python3
"""The sheet around the cells in the real window: sheet_view.xlsx (made by
data/make_sheet_view_book.py) opens from the command line; its hidden and very hidden sheets have
no tab, its row stored 14 points tall keeps that height under a text that would wrap onto two
lines, and so do its table's rows stored at the sheet's default height, and on its chart sheet each chart is painted on its white panel with its title and its
columns, found in a screenshot inside the rectangles the program reports. Arguments: the tabulon executable, the
tabulon-cli executable, the workbook, and optionally a path where the screenshot is kept."""
import json
import os
import sys

from window_session import check, finish, near, screenshot, wait_for, window_session

EXE, CLI, BOOK = sys.argv[1:4]
KEEP_SHOT = sys.argv[4] if len(sys.argv) > 4 else None


with window_session(EXE, CLI, BOOK) as send:
    name = os.path.basename(BOOK)

    def opened():
        state = send("ui.inspect")
        docs = state.get("documents") or []
        active = state.get("activeDocument")
        shown = isinstance(active, int) and active < len(docs) and docs[active]["title"] == name and state.get("grid")
        return state if shown else None

    state = wait_for(opened, 30) or send("ui.inspect")

    tabs = [tab["name"] for tab in state.get("sheetTabs") or []]
    check("hidden sheets have no tab", tabs == ["Data", "Charts"], json.dumps(tabs))

    # Row 2 at 14 points is 18.67 sheet units; row 3 keeps the default 20. At 100 % a sheet
    # unit is 0.8 points, so the centres lie (18.67 + 20) / 2 x 0.8 points apart.
    b2 = send("ui.cell.click", {"cell": "B2"})
    b3 = send("ui.cell.click", {"cell": "B3"})
    apart = b3["y"] - b2["y"]
    check("stored row height kept", abs(apart - (56 / 3 + 20) / 2 * 0.8) < 0.05, f"{apart}")
    # The table's wrapped header and first row are stored at the sheet's default 15 points,
    # which our own measure of their texts would make two and three lines tall.
    centres = [send("ui.cell.click", {"cell": f"B{row}"})["y"] for row in (7, 8, 9, 10)]
    gaps = [round(b - a, 2) for a, b in zip(centres, centres[1:])]
    check("table rows stored at the default height drawn at it", all(abs(g - 16) < 0.05 for g in gaps), f"{gaps}")
    screenshot(send, KEEP_SHOT and KEEP_SHOT.replace(".png", "_rows.png"))
    # The clicks land before the sheet changes: on the chart sheet they would hit a chart.
    wait_for(lambda: send("cell.get", {}).get("cell") == "B10")

    charts_tab = next((tab for tab in state.get("sheetTabs") or [] if tab["name"] == "Charts"), None)
    check("charts tab", charts_tab is not None)
    send("sheet.activate", {"sheet": "Charts"})
    state = wait_for(lambda: (s := send("ui.inspect")) and len(s.get("objects") or []) >= 2 and s) or send("ui.inspect")
    objects = state.get("objects") or []
    check("one frame per chart", [(o["type"], o["name"]) for o in objects] == [("chart", "Revenue"), ("chart", "Costs")],
          json.dumps(objects))

    width, height, pixel = screenshot(send, KEEP_SHOT)
    k = width / state["window"][0]
    cells = state["grid"]
    for o in objects:
        x, y, w, h = o["rect"]
        # The chart's top-left corner is its white panel; its title above the middle holds darker
        # text pixels; its plot holds coloured columns.
        check(f"{o['name']} panel", near(pixel(int((x + 6) * k), int((y + 6) * k)), (255, 255, 255)))
        title = [pixel(int((x + w / 2 + i) * k), int((y + j) * k)) for i in range(-40, 41) for j in range(4, 30)]
        check(f"{o['name']} title", sum(1 for p in title if max(p) < 160) > 10, "no text pixels")
        plot = [pixel(int((x + w * i / 40) * k), int((y + h * 0.85) * k)) for i in range(4, 36)]
        check(f"{o['name']} columns", any(max(p) - min(p) > 60 for p in plot), "no coloured pixels")

finish()
print("sheet view: all checks passed")
