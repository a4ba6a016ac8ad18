#!/usr/bin/env python3
"""An entry refused on a protected sheet, in the real window: Review > Protect Sheet > OK, click
B3 (locked, holding 20), type 99, Enter. The message box says why and the edit is over: no
editor, the indicator at Ready. OK, Escape, Review > Unprotect Sheet, click A3: B3 still holds 20.
Protected with a password, Unprotect Sheet, a wrong one and OK: after the message the keyboard is
back in the password field, and the right one typed there unprotects the sheet.
Arguments: the tabulon executable, the tabulon-cli executable, a workbook, and optionally a path
where the screenshot is kept."""
import sys

from window_session import cell_value, check, choose, control, finish, screenshot, wait_for, window_session

EXE, CLI, BOOK = sys.argv[1:4]
KEEP_SHOT = sys.argv[4] if len(sys.argv) > 4 else None


with window_session(EXE, CLI, BOOK) as send:
    def protected():
        book = send("document.inspect", {})
        return book["sheets"][book["activeSheet"]]["protected"]

    def inspect():
        return send("ui.inspect")

    wait_for(lambda: control(send, "tab", "Review"), 60)
    send("home.insertSheet", {})
    send("cell.set", {"cell": "B3", "input": "20"})

    choose(send, "tab", "Review")
    choose(send, "button", "Protect Sheet")
    check("the protect form", wait_for(lambda: (inspect()["dialog"] or {}).get("name") == "protectSheet"),
          inspect()["dialog"])
    choose(send, "button", "OK")
    check("protected", wait_for(protected), protected())

    send("ui.cell.click", {"cell": "B3"})
    wait_for(lambda: send("cell.get", {}).get("cell") == "B3")
    send("ui.text", {"text": "99"})
    send("ui.key", {"key": "Enter"})
    message = wait_for(lambda: inspect().get("message"))
    check("the refusal shown", message and "protected" in str(message), message)
    if KEEP_SHOT:
        screenshot(send, KEEP_SHOT)
    state = inspect()
    check("the edit is over", state.get("editor") is None, state.get("editor"))
    check("Ready", state.get("mode") == "Ready", state.get("mode"))
    check("B3 keeps its value", cell_value(send, "B3") == 20, cell_value(send, "B3"))

    choose(send, "button", "OK")
    check("message closed", wait_for(lambda: not inspect().get("message")), inspect().get("message"))
    send("ui.key", {"key": "Escape"})
    choose(send, "button", "Unprotect Sheet")
    if wait_for(lambda: inspect()["dialog"], 2):
        choose(send, "button", "OK")
    check("unprotected", wait_for(lambda: not protected()), protected())
    send("ui.cell.click", {"cell": "A3"})
    check("on A3", wait_for(lambda: send("cell.get", {}).get("cell") == "A3"), send("cell.get", {}))
    check("B3 still 20 after Unprotect", cell_value(send, "B3") == 20, cell_value(send, "B3"))

    # A password: a wrong one refused, then the keyboard back in the field for the right one.
    send("command", {"command": "review.protectSheet", "params": {"password": "pw"}})
    check("protected with a password", wait_for(protected), protected())
    choose(send, "button", "Unprotect Sheet")
    check("the password form", wait_for(lambda: (inspect()["dialog"] or {}).get("name") == "unprotectSheet"),
          inspect()["dialog"])
    wait_for(lambda: inspect()["dialog"]["keyboard"])
    send("ui.text", {"text": "wrong"})
    wait_for(lambda: inspect()["dialog"]["values"].get("password") == "wrong")
    choose(send, "button", "OK")
    message = wait_for(lambda: inspect().get("message"))
    check("a wrong password is refused", message is not None, inspect()["dialog"])
    send("ui.key", {"key": "Enter"})
    check("the message closed", wait_for(lambda: not inspect().get("message")), inspect().get("message"))
    check("the keyboard is back in the password field", wait_for(lambda: inspect()["dialog"]["keyboard"]),
          inspect()["dialog"])
    send("ui.key", {"key": "A", "ctrl": True})
    send("ui.text", {"text": "pw"})
    check("the right password is typed into it",
          wait_for(lambda: inspect()["dialog"]["values"].get("password") == "pw"), inspect()["dialog"])
    send("ui.key", {"key": "Enter"})
    check("and unprotects the sheet", wait_for(lambda: not protected()), protected())

finish()
print("protected_entry: all checks passed")
