#!/usr/bin/env python3
"""Keys while a chart is selected, in the real window: the chart's data selected and charted, the
chart clicked; Ctrl+D, Ctrl+V, Enter, Tab, Space and typing leave the cells under it and the active
cell alone; the arrow keys move the chart; Escape deselects it, and once deselected the keys act
on the cells again; Delete on the chart selected again removes it and no cell. Arguments: the
tabulon and tabulon-cli executables, a workbook to start on, and where the screenshot is kept."""
import sys

from window_session import active_cell, check, finish, screenshot, wait_for, window_session

EXE, CLI, BOOK = sys.argv[1:4]
KEEP_SHOT = sys.argv[4] if len(sys.argv) > 4 else None
DATA = [["item", "count"], ["a", 1], ["b", 2], ["c", 3]]

with window_session(EXE, CLI, BOOK) as send:
    wait_for(lambda: send("ui.inspect").get("grid"), 30)
    send("command", {"command": "file.new"})
    send("command", {"command": "range.setValues", "params": {"range": "A1:B4", "values": DATA}})

    def values():
        return send("sheet.read", {"range": "A1:B4"}).get("values")

    def chart():
        objects = send("ui.inspect")["objects"]
        return objects[0] if objects else None

    def selected():
        return send("ui.inspect")["selectedChart"]

    # The data selected by a click and a Shift+click, then charted.
    send("ui.cell.click", {"cell": "A1"})
    send("ui.cell.click", {"cell": "B4", "shift": True})
    wait_for(lambda: send("document.inspect").get("selection") == "A1:B4")
    send("command", {"command": "insert.chart", "params": {"type": "column", "range": "A1:B4"}})
    shown = wait_for(chart)
    check("the chart is drawn", shown, send("ui.inspect")["objects"])
    before = values()
    x, y, w, h = shown["rect"]
    send("ui.click", {"x": x + w / 2, "y": y + h / 2})
    check("a click selects the chart", wait_for(lambda: selected() == 0), selected())
    start_cell = active_cell(send)

    # Keys that act on cells, then an arrow: the keys came first, so once the chart has moved
    # they have all been taken.
    for key in ({"key": "D", "ctrl": True}, {"key": "V", "ctrl": True}, {"key": "Enter"}, {"key": "Tab"},
                {"key": "Space"}):
        send("ui.key", key)
    send("ui.text", {"text": "9"})
    send("ui.key", {"key": "ArrowRight"})
    moved = wait_for(lambda: chart() and chart()["rect"][0] > x)
    check("the right arrow moves the chart right", moved, (shown["rect"], chart() and chart()["rect"]))
    send("ui.key", {"key": "ArrowDown"})
    check("the down arrow moves it down", wait_for(lambda: chart()["rect"][1] > y), (shown["rect"], chart()["rect"]))
    check("the cells under the chart are as they were", values() == before, values())
    check("the active cell stays where it was", active_cell(send) == start_cell, (start_cell, active_cell(send)))
    check("no entry began", send("ui.inspect")["editor"] is None, send("ui.inspect")["editor"])
    check("the chart is still selected", selected() == 0, selected())
    screenshot(send, KEEP_SHOT)

    # Escape deselects: the keys reach the cells again.
    send("ui.key", {"key": "Escape"})
    check("Escape deselects the chart", wait_for(lambda: selected() is None), selected())
    send("ui.key", {"key": "Enter"})
    check("Enter moves the active cell once the chart is deselected",
          wait_for(lambda: active_cell(send) != start_cell), (start_cell, active_cell(send)))

    # Delete on the chart selected again removes the chart, not the cells.
    x, y, w, h = chart()["rect"]
    send("ui.click", {"x": x + w / 2, "y": y + h / 2})
    wait_for(lambda: selected() == 0)
    send("ui.key", {"key": "Delete"})
    check("Delete removes the chart", wait_for(lambda: chart() is None), send("ui.inspect")["objects"])
    check("and leaves the cells", values() == before, values())

finish()
print("object keys: all checks passed")
