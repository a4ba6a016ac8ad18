#!/usr/bin/env python3
"""The question a validation rule asks when an entry breaks it, as a person answers it: B2 takes
whole numbers 1 to 10 under a Stop rule, C2 under a Warning, D2 under an Information rule. "42"
typed into B2 is met with Retry and Cancel: Retry goes back to the entry, Cancel leaves B2 empty;
in C2 with Yes, No and Cancel, Yes storing it; in D2 with OK and Cancel, Cancel leaving D2 empty.
Arguments: the tabulon and tabulon-cli executables, a workbook to start on, and where the
screenshot is kept."""
import sys
import time

from window_session import cell_value, check, click_control, controls, finish, screenshot, wait_for, window_session

EXE, CLI, BOOK = sys.argv[1:4]
KEEP_SHOT = sys.argv[4] if len(sys.argv) > 4 else None

with window_session(EXE, CLI, BOOK) as send:
    wait_for(lambda: send("ui.inspect").get("grid"), 30)
    send("command", {"command": "file.new"})
    for cell, style in (("B2", "stop"), ("C2", "warning"), ("D2", "information")):
        send("command", {"command": "data.validation", "params": {
            "range": cell, "type": "whole", "operator": "between", "formula1": "1", "formula2": "10",
            "errorStyle": style, "errorTitle": "Out of range", "errorMessage": "Type a number from 1 to 10."}})

    def box_buttons():
        """The buttons inside the message box, left to right."""
        box = controls(send, "message box")
        if not box:
            return []
        bx, by, bw, bh = box[0]["rect"]
        return [c for c in controls(send, "button")
                if bx <= c["rect"][0] and c["rect"][0] + c["rect"][2] <= bx + bw and by <= c["rect"][1] <= by + bh]

    def buttons():
        return [c["label"].strip() for c in box_buttons()]

    def box_button(label):
        found = [c for c in box_buttons() if c["label"].strip() == label]
        return found[0] if found else None

    def answer(cell, expected):
        send("ui.cell.click", {"cell": cell})
        send("ui.text", {"text": "42"})
        send("ui.key", {"key": "Enter"})
        shown = wait_for(lambda: send("ui.inspect").get("message"))
        check(f"{cell}: the rule's question shows", shown, send("ui.inspect"))
        offered = wait_for(lambda: [label for label in buttons() if label in ("OK", "Retry", "Cancel", "Yes", "No")])
        check(f"{cell}: the question offers {expected}", offered == expected, offered)
        return shown

    if answer("B2", ["Retry", "Cancel"]):
        if KEEP_SHOT:
            screenshot(send, KEEP_SHOT)
        retry = box_button("Retry")
        if retry:
            click_control(send, retry)
        editor = wait_for(lambda: send("ui.inspect").get("editor"))
        check("Retry goes back to the entry", editor and editor.get("text") == "42", send("ui.inspect").get("editor"))
        send("ui.key", {"key": "Enter"})
        wait_for(lambda: box_button("Retry"))
        cancel = box_button("Cancel")
        if cancel:
            click_control(send, cancel)
        check("Cancel ends the entry", wait_for(lambda: not send("ui.inspect").get("editor")), send("ui.inspect"))
        check("B2 stays empty", cell_value(send, "B2") is None, cell_value(send, "B2"))

    if answer("C2", ["Yes", "No", "Cancel"]):
        yes = box_button("Yes")
        if yes:
            click_control(send, yes)
        check("Yes stores the entry", wait_for(lambda: cell_value(send, "C2") == 42), cell_value(send, "C2"))

    if answer("D2", ["OK", "Cancel"]):
        cancel = box_button("Cancel")
        if cancel:
            click_control(send, cancel)
        check("Cancel drops the entry", wait_for(lambda: not send("ui.inspect").get("editor")), send("ui.inspect"))
        check("D2 stays empty", cell_value(send, "D2") is None, cell_value(send, "D2"))

finish()
print("validation alert: all checks passed")
