#!/usr/bin/env python3
"""A long list as a person meets it: the Formulas tab's Text list shows some of its functions,
and `ui.controls` lists only those, where they are drawn; the mouse wheel over the list brings
UPPER into view, and a click on it starts the formula in the active cell. Arguments: the tabulon
and tabulon-cli executables, a workbook to start on, and where the screenshot is kept."""
import sys
import time

from window_session import check, choose, click_control, control, controls, finish, screenshot, wait_for, window_session
from x_keyboard import XKeyboard

EXE, CLI, BOOK = sys.argv[1:4]
KEEP_SHOT = sys.argv[4] if len(sys.argv) > 4 else None

with window_session(EXE, CLI, BOOK) as send:
    wait_for(lambda: send("ui.inspect").get("grid"), 30)
    send("command", {"command": "file.new"})
    send("ui.cell.click", {"cell": "C3"})
    time.sleep(0.3)
    choose(send, "tab", "Formulas")
    choose(send, "button", "Text")
    first = wait_for(lambda: control(send, "button", "ASC") or control(send, "button", "ARRAYTOTEXT"))
    check("the Text list opened", first, [c["label"] for c in controls(send, "button")])
    check("UPPER, far down the list, is not listed while it is scrolled away",
          control(send, "button", "UPPER") is None, control(send, "button", "UPPER"))
    upper = None
    if first:
        x, y, w, h = first["rect"]
        keyboard = XKeyboard()
        for _ in range(30):
            upper = control(send, "button", "UPPER")
            if upper:
                break
            keyboard.wheel(x + w / 2, y + h / 2, 2)
            time.sleep(0.1)
    check("the wheel brings UPPER into view", upper, [c["label"] for c in controls(send, "button")])
    if KEEP_SHOT:
        screenshot(send, KEEP_SHOT)
    if upper:
        click_control(send, upper)
        editor = wait_for(lambda: send("ui.inspect").get("editor"))
        check("the click starts =UPPER( in C3", editor and editor["cell"] == "C3" and editor["text"].startswith("=UPPER("),
              editor)

finish()
print("scrolled list: all checks passed")
