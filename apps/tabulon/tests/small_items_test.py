#!/usr/bin/env python3
"""Smaller surfaces as a person meets them: the sheet tab's menu has rows tall enough to aim at;
its Move or Copy… lists the workbook's sheets to put the sheet before (not a number to type), and
choosing "(move to end)" moves it there; a workbook saved into a file shows in File → Home's
Recent list. Arguments: the tabulon and tabulon-cli executables, a workbook to start on, and
where the screenshot is kept."""
import os
import sys
import tempfile
import time

from window_session import check, click_control, control, controls, finish, screenshot, wait_for, window_session

EXE, CLI, BOOK = sys.argv[1:4]
KEEP_SHOT = sys.argv[4] if len(sys.argv) > 4 else None

with tempfile.TemporaryDirectory() as folder, window_session(EXE, CLI, None) as send:
    wait_for(lambda: send("ui.inspect").get("window"), 30)
    send("command", {"command": "file.new"})
    for _ in range(2):
        send("command", {"command": "home.insertSheet", "params": {}})
    send("command", {"command": "sheet.activate", "params": {"sheet": 0}})

    def sheet_names():
        return [s["name"] for s in send("document.inspect")["sheets"]]

    names = sheet_names()
    first = names[0]
    tab = wait_for(lambda: control(send, "sheet tab", first))
    check("the first sheet's tab", tab, [c["label"] for c in controls(send, "sheet tab")])
    if tab:
        x, y, w, h = tab["rect"]
        send("ui.click", {"x": x + w / 2, "y": y + h / 2, "button": "right"})
        move = wait_for(lambda: control(send, "menu item", "Move or Copy\u2026"))
        rows = controls(send, "menu item")
        check("the tab menu's rows are tall enough to aim at", rows and min(c["rect"][3] for c in rows) >= 20,
              [(c["label"], c["rect"][3]) for c in rows])
        if KEEP_SHOT:
            screenshot(send, KEEP_SHOT.replace(".png", "_tab_menu.png"))
        if move:
            click_control(send, move)
    places = wait_for(lambda: [c["label"] for c in controls(send, "radio button")])
    check("Move or Copy lists the sheets and the end", places == names + ["(move to end)"], places)
    check("no position to type", not controls(send, "number field"), controls(send, "number field"))
    end = control(send, "radio button", "(move to end)")
    if end:
        click_control(send, end)
        ok = wait_for(lambda: control(send, "button", "OK"))
        if ok:
            click_control(send, ok)
    moved = wait_for(lambda: sheet_names()[-1] == first)
    check("the sheet went to the end", moved, sheet_names())

    # Saved into a file, the workbook is one of the recent ones.
    path = os.path.join(folder, "Saved budget.xlsx")
    send("ui.cell.click", {"cell": "B2"})
    send("ui.text", {"text": "7"})
    send("ui.key", {"key": "Enter"})
    send("app.save", {"path": path})
    check("the file was written", os.path.exists(path), os.listdir(folder))
    file_tab = wait_for(lambda: control(send, "button", "File"))
    check("the File button", file_tab, [c["label"] for c in controls(send, "button")])
    if file_tab:
        click_control(send, file_tab)
    recent = wait_for(lambda: [c["label"] for c in controls(send, "recent file")])
    check("File → Home lists the saved workbook", any(label.startswith("Saved budget.xlsx") for label in recent or []),
          recent)
    if KEEP_SHOT:
        screenshot(send, KEEP_SHOT)

finish()
print("small items: all checks passed")
