#!/usr/bin/env python3
"""Keys of a day's editing in the real window: Enter after a run of Tabs goes down to the column
where the run began; Escape leaves the File view; Ctrl+Shift+= with a whole row selected inserts
a row at once. Arguments: the tabulon and tabulon-cli executables, a workbook to start on, and a
path where a screenshot is kept for a person to look at."""
import sys

from window_session import active_cell, cell_value, check, drawn, finish, screenshot, wait_for, window_session

EXE, CLI, BOOK = sys.argv[1:4]
KEEP_SHOT = sys.argv[4] if len(sys.argv) > 4 else None


with window_session(EXE, CLI, BOOK) as send:
    wait_for(lambda: send("ui.inspect").get("grid"), 30)
    send("command", {"command": "file.new"})
    drawn(send)

    # A row typed across with Tab, ended with Enter.
    send("ui.cell.click", {"cell": "C3"})
    wait_for(lambda: active_cell(send) == "C3")
    for text in ("1", "2", "3"):
        send("ui.text", {"text": text})
        send("ui.key", {"key": "Tab" if text != "3" else "Enter"})
    check("the row typed", wait_for(lambda: cell_value(send, "E3") == 3), [cell_value(send, c) for c in ("C3", "D3", "E3")])
    check("Enter goes back to the run's first column", wait_for(lambda: active_cell(send) == "C4"), active_cell(send))
    # A run broken by a click starts again where the click put the active cell.
    send("ui.cell.click", {"cell": "G8"})
    wait_for(lambda: active_cell(send) == "G8")
    send("ui.key", {"key": "Tab"})
    send("ui.key", {"key": "Enter"})
    check("a new run from G8", wait_for(lambda: active_cell(send) == "G9"), active_cell(send))

    # The File view, and Escape back to the sheet.
    file_tab = wait_for(lambda: [c for c in send("ui.controls") if c["label"] == "File"])
    if file_tab:
        x, y, w, h = file_tab[0]["rect"]
        send("ui.click", {"x": x + w / 2, "y": y + h / 2})
        check("the File view opens", wait_for(lambda: send("ui.inspect").get("backstage")), send("ui.inspect").get("backstage"))
        send("ui.key", {"key": "Escape"})
        check("Escape leaves the File view", wait_for(lambda: send("ui.inspect").get("backstage") is None),
              send("ui.inspect").get("backstage"))

    # A click on row 5's header selects the row; Ctrl+Shift+= puts a new row in its place.
    send("command", {"command": "cell.set", "params": {"cell": "A5", "input": "moved"}})
    grid = send("ui.inspect")["grid"]
    a5 = send("ui.cell.click", {"cell": "A5"})
    send("ui.click", {"x": grid[0] - 8, "y": a5["y"]})
    wait_for(lambda: send("selection.stats").get("count", 0) >= 1 and active_cell(send) == "A5")
    send("ui.key", {"key": "Equals", "ctrl": True, "shift": True})
    check("the row is inserted at once", wait_for(lambda: cell_value(send, "A6") == "moved"), [cell_value(send, "A5"), cell_value(send, "A6")])
    check("no question asked", send("ui.inspect").get("dialog") is None, send("ui.inspect").get("dialog"))
    screenshot(send, KEEP_SHOT)

finish()
print("editing keys: all checks passed")
