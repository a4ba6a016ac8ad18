#!/usr/bin/env python3
"""A long list as a person meets it: the Formulas tab's Text list shows some of its functions,
and `ui.controls` lists only those, where they are drawn; the mouse wheel over the list brings
UPPER into view, and a click on it starts the formula in the active cell. Arguments: the tabulon
and tabulon-cli executables and a workbook to start on."""
import sys

from window_session import check, choose, click_control, control, controls, drawn, finish, wait_for, window_session
from x_keyboard import XKeyboard


def wheel_until_shown(send, over, label):
    """Turns the wheel over the entry `over` until the entry `label` is drawn; None if never."""
    x, y, w, h = over["rect"]
    keyboard = XKeyboard()
    for _ in range(30):
        found = control(send, "button", label)
        if found:
            return found
        keyboard.wheel(x + w / 2, y + h / 2, 2)
        drawn(send)  # a frame that took the turn, listing what it brought into view
    return None


def main(exe, cli, book):
    with window_session(exe, cli, book) as send:
        wait_for(lambda: send("ui.inspect").get("grid"), 30)
        send("command", {"command": "file.new"})
        send("ui.cell.click", {"cell": "C3"})
        wait_for(lambda: send("cell.get", {}).get("cell") == "C3")
        choose(send, "tab", "Formulas")
        choose(send, "button", "Text")
        first = wait_for(lambda: control(send, "button", "ASC") or control(send, "button", "ARRAYTOTEXT"))
        check("the Text list opened", first, [c["label"] for c in controls(send, "button")])
        check("UPPER, far down the list, is not listed while it is scrolled away",
              control(send, "button", "UPPER") is None, control(send, "button", "UPPER"))
        upper = wheel_until_shown(send, first, "UPPER") if first else None
        check("the wheel brings UPPER into view", upper, [c["label"] for c in controls(send, "button")])
        if upper:
            click_control(send, upper)
            editor = wait_for(lambda: send("ui.inspect").get("editor"))
            check("the click starts =UPPER( in C3",
                  editor and editor["cell"] == "C3" and editor["text"].startswith("=UPPER("), editor)


main(*sys.argv[1:4])
finish()
print("scrolled list: all checks passed")
