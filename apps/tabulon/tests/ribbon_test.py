#!/usr/bin/env python3
"""The ribbon in the real window: its tabs are found in `ui.controls` by role and label and
clicked at their centres; a click selects a tab (its marker drawn in the accent colour), a
double click collapses the ribbon, and a refused entry shows the program's message box, whose
OK button is clicked the same way. Arguments: the tabulon executable, the tabulon-cli
executable, a workbook, and optionally a path where the screenshot is kept for a person."""
import sys

from window_session import check, finish, near, screenshot, wait_for, window_session

EXE, CLI, BOOK = sys.argv[1:4]
KEEP_SHOT = sys.argv[4] if len(sys.argv) > 4 else None
TABS = ["Home", "Insert", "Draw", "Page Layout", "Formulas", "Data", "Review", "View", "Automate"]
ACCENT = (0x00, 0x7C, 0x6F)
PANEL = (0xEA, 0xFF, 0xF2)


with window_session(EXE, CLI, BOOK) as send:
    def controls(role):
        return [c for c in send("ui.controls") if c["role"] == role]

    def control(role, label):
        found = [c for c in controls(role) if c["label"] == label]
        return found[0] if found else None

    def click(c, count=1):
        x, y, w, h = c["rect"]
        send("ui.click", {"x": x + w / 2, "y": y + h / 2, "count": count})

    tabs = wait_for(lambda: [c["label"] for c in controls("tab")] == TABS and controls("tab"), 60)
    check("nine tabs", [c["label"] for c in tabs or []] == TABS, [c["label"] for c in tabs or []])
    home, insert = control("tab", "Home"), control("tab", "Insert")

    click(insert)
    check("Insert chosen", wait_for(lambda: send("ui.inspect")["ui"]["ribbonTab"] == "Insert"),
          send("ui.inspect")["ui"]["ribbonTab"])
    check("Insert marked", wait_for(lambda: control("tab", "Insert")["checked"]), control("tab", "Insert"))

    # The active tab's marker sits 3 points above its bottom edge, centred: accent under Insert,
    # the panel's fill under Home.
    width, _, pixel = screenshot(send, KEEP_SHOT)
    scale = width / send("ui.inspect")["window"][0]

    def marker_pixel(tab):
        x, y, w, h = tab["rect"]
        return pixel(int((x + w / 2) * scale), int((y + h - 3) * scale))

    check("Insert's marker", near(marker_pixel(insert), ACCENT), marker_pixel(insert))
    check("Home without marker", near(marker_pixel(home), PANEL), marker_pixel(home))
    check("card shown", len(controls("group")) == 1, controls("group"))

    # A refused entry: the message box titled with the program's name, closed by its OK button.
    send("ui.edit.begin", {"text": "=1+"})
    send("ui.key", {"key": "Enter"})
    message = wait_for(lambda: send("ui.inspect").get("message"))
    check("message box", bool(message) and "Merrow Tessel" in str(message), message)
    ok = wait_for(lambda: control("button", "OK"))
    check("OK button", ok is not None, send("ui.controls"))
    if ok:
        click(ok)
        check("message closed", wait_for(lambda: not send("ui.inspect").get("message")), send("ui.inspect").get("message"))
    send("ui.edit.cancel")

    click(control("tab", "Insert"), 2)
    check("collapsed", wait_for(lambda: send("ui.inspect")["ui"]["ribbonCollapsed"]), send("ui.inspect")["ui"])
    check("no card", wait_for(lambda: not controls("group")), controls("group"))

finish()
print("ribbon: all checks passed")
