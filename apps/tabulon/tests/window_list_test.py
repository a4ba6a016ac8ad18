#!/usr/bin/env python3
"""The window list in the real window: with a second workbook open the title names it, the View
tab's Switch Windows drop-down lists both books with the active one checked, and a click on the
other entry makes that book active and the title follows. Arguments: the tabulon and
tabulon-cli executables, a workbook to start on, and a path where a screenshot of the open
drop-down is kept for a person to look at."""
import os
import sys

from window_session import check, finish, screenshot, wait_for, window_session

EXE, CLI, BOOK = sys.argv[1:4]
KEEP_SHOT = sys.argv[4] if len(sys.argv) > 4 else None
NAME = os.path.basename(BOOK)


with window_session(EXE, CLI, BOOK) as send:
    def controls(role):
        return [c for c in send("ui.controls") if c["role"] == role]

    def control(role, label):
        return next((c for c in controls(role) if c["label"] == label), None)

    def click(c):
        x, y, w, h = c["rect"]
        send("ui.click", {"x": x + w / 2, "y": y + h / 2})

    def active_title():
        state = send("ui.inspect")
        docs, active = state.get("documents") or [], state.get("activeDocument")
        return docs[active]["title"] if isinstance(active, int) and active < len(docs) else None

    wait_for(lambda: send("ui.inspect").get("grid") and active_title() == NAME, 30)
    check("the title names the book opened", wait_for(lambda: send("ui.inspect").get("windowTitle") == NAME),
          send("ui.inspect").get("windowTitle"))

    send("command", {"command": "file.new"})
    fresh = wait_for(lambda: active_title() if active_title() not in (None, NAME) else None)
    check("a second book is active", fresh is not None, active_title())
    check("the title names the second book", wait_for(lambda: send("ui.inspect").get("windowTitle") == fresh),
          send("ui.inspect").get("windowTitle"))

    view = wait_for(lambda: control("tab", "View"), 30)
    click(view)
    wait_for(lambda: send("ui.inspect")["ui"]["ribbonTab"] == "View")
    switch = wait_for(lambda: control("button", "Switch Windows"))
    check("the View tab offers Switch Windows", switch is not None, [c["label"] for c in controls("button")])
    click(switch)
    entries = wait_for(lambda: [c for c in controls("menu item") if c["label"] in (f"1 {NAME}", f"2 {fresh}")]
                       if len(controls("menu item")) >= 2 else None)
    labels = [(c["label"], c.get("checked")) for c in entries or []]
    check("the list names both books, the active one checked", labels == [(f"1 {NAME}", False), (f"2 {fresh}", True)],
          labels)
    screenshot(send, KEEP_SHOT)

    if entries:
        click(entries[0])
    check("the chosen book is active", wait_for(lambda: active_title() == NAME), active_title())
    check("the title follows", wait_for(lambda: send("ui.inspect").get("windowTitle") == NAME),
          send("ui.inspect").get("windowTitle"))
    check("the drop-down closed", wait_for(lambda: not controls("menu item")), [c["label"] for c in controls("menu item")])

finish()
print("window list: all checks passed")
