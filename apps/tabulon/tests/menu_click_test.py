#!/usr/bin/env python3
"""Where typing goes after a click, in the real window. With B3 (20) active, Home > Format opens
its menu; a click on C3 closes the menu and selects C3, so "r8" typed and Enter go into C3 and
B3 keeps 20. A chart over E2: a click on it selects the chart, and typing then changes no cell:
the previous selection A1:C5 keeps its values and no entry opens. Arguments: the tabulon
executable, the tabulon-cli executable, a workbook, and optionally a path where the screenshot is
kept."""
import sys

from window_session import (active_cell, cell_value, check, choose, control, controls,
                            finish, screenshot, wait_for, window_session)

EXE, CLI, BOOK = sys.argv[1:4]
KEEP_SHOT = sys.argv[4] if len(sys.argv) > 4 else None


with window_session(EXE, CLI, BOOK) as send:
    def editor():
        return send("ui.inspect").get("editor")

    wait_for(lambda: control(send, "tab", "Home"), 60)
    send("home.insertSheet", {})
    send("range.setValues", {"range": "A1:C5", "values": [[1, 2, 3], [4, 5, 6], [7, 8, 9], [10, 11, 12], [13, 14, 15]]})
    send("cell.set", {"cell": "B3", "input": "20"})
    send("ui.cell.click", {"cell": "B3"})
    check("on B3", wait_for(lambda: active_cell(send) == "B3"), active_cell(send))

    # A click that closes a menu also selects the cell it lands on.
    check("on Home", send("ui.inspect")["ui"]["ribbonTab"] == "Home", send("ui.inspect")["ui"])
    choose(send, "button", "Format")
    check("the Format menu open", wait_for(lambda: controls(send, "menu item")),
          [c["label"] for c in controls(send, "button")])
    send("ui.cell.click", {"cell": "C3"})
    check("the menu closed", wait_for(lambda: not controls(send, "menu item")),
          [c["label"] for c in controls(send, "menu item")])
    check("C3 selected by the click", wait_for(lambda: active_cell(send) == "C3"), active_cell(send))
    send("ui.text", {"text": "r8"})
    send("ui.key", {"key": "Enter"})
    check("r8 in C3", wait_for(lambda: cell_value(send, "C3") == "r8"), cell_value(send, "C3"))
    check("B3 keeps 20", cell_value(send, "B3") == 20, cell_value(send, "B3"))

    # A click on a chart selects the chart; typing then leaves the cells alone.
    send("selection.set", {"range": "A1:C5"})
    send("insert.chart", {"range": "A1:C5", "at": "E2"})
    chart = wait_for(lambda: [o for o in send("ui.inspect").get("objects") or [] if o["type"] == "chart"])
    check("the chart drawn", chart, send("ui.inspect").get("objects"))
    if chart:
        x, y, w, h = chart[0]["rect"]
        send("ui.click", {"x": x + w / 2, "y": y + h / 2})
        check("the chart selected", wait_for(lambda: send("ui.inspect").get("selectedChart") is not None),
              send("ui.inspect").get("selectedChart"))
        send("ui.text", {"text": "55"})
        check("no entry opened", editor() is None, editor())
        send("ui.key", {"key": "Enter"})
        if KEEP_SHOT:
            screenshot(send, KEEP_SHOT)
        shown = [cell_value(send, c) for c in ("A1", "B1", "C1", "A5", "C5")]
        check("A1:C5 keeps its values", shown == [1, 2, 3, 13, 15], shown)
        others = [cell_value(send, c) for c in ("A1", "C3", "E2")]
        check("no cell holds 55", 55 not in others, others)

finish()
print("menu_click: all checks passed")
