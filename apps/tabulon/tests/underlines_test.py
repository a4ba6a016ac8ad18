#!/usr/bin/env python3
"""Underlines drawn as stored: "Total" typed into B3 and given Double Underline from the Home tab's
Underline menu shows two lines under its text, with a row of the cell's ground between them; a
double accounting underline shows two lines too, a single one one line. Arguments: the tabulon and
tabulon-cli executables, a workbook to start on, and where the screenshot is kept."""
import sys

from window_session import (check, click_control, controls, finish, past_double_click_time, screenshot, wait_for,
                            window_session)

EXE, CLI, BOOK = sys.argv[1:4]
KEEP_SHOT = sys.argv[4] if len(sys.argv) > 4 else None


def dark(p):
    return sum(p[:3]) < 3 * 140


def lines_under(pixel, cell, below):
    """The dark runs down a column under the middle of the text, from the cell's middle to the next row's."""
    runs, inside = 0, False
    x = int(cell["x"] - 50)
    for y in range(int(cell["y"]) + 3, int(below["y"]) - 3):
        if dark(pixel(x, y)) != inside:
            inside = not inside
            runs += inside
    return runs


with window_session(EXE, CLI, BOOK) as send:
    wait_for(lambda: send("ui.inspect").get("grid"), 30)
    send("command", {"command": "file.new"})
    for column in "BDF":
        send("command", {"command": "home.columnWidth", "params": {"cols": f"{column}:{column}", "width": 140}})
    # A person types the word, then picks Double Underline from the Underline menu.
    b3 = send("ui.cell.click", {"cell": "B3"})
    send("ui.text", {"text": "^^^^^^^^^^^^"})
    send("ui.key", {"key": "Enter"})
    past_double_click_time()  # a second click on B3 at once would be a double click, which edits it
    send("ui.cell.click", {"cell": "B3"})
    arrow = wait_for(lambda: [c for c in controls(send, "button")
                              if c["label"].startswith("Underline") and c["label"].endswith(" menu")])
    check("the Underline menu's arrow", arrow, [c["label"] for c in controls(send, "button")])
    if arrow:
        click_control(send, arrow[0])
        double = wait_for(lambda: [c for c in controls(send, "menu item") if c["label"] == "Double Underline"])
        check("Double Underline in the menu", double, [c["label"] for c in controls(send, "menu item")])
        if double:
            click_control(send, double[0])
    stored = wait_for(lambda: send("cell.get", {"cell": "B3"})["style"]["font"]["underline"] == "Double")
    check("B3 holds a double underline", stored, send("cell.get", {"cell": "B3"})["style"]["font"])

    send("command", {"command": "range.setValues", "params": {"range": "D3:F3", "values": [["^^^^^^^^^^^^", None, "^^^^^^^^^^^^"]]}})
    send("command", {"command": "home.underline", "params": {"range": "D3", "style": "doubleAccounting"}})
    send("command", {"command": "home.underline", "params": {"range": "F3", "style": "single"}})
    cells = {name: send("ui.cell.click", {"cell": name}) for name in ("B3", "B4", "D3", "D4", "F3", "F4")}
    send("ui.cell.click", {"cell": "H10"})
    _, _, pixel = screenshot(send, KEEP_SHOT)
    for name, want in (("B3", 2), ("D3", 2), ("F3", 1)):
        column = name[0]
        seen = lines_under(pixel, cells[name], cells[f"{column}4"])
        check(f"{name}'s underline drawn as {want} line(s)", seen == want, seen)

finish()
print("underlines: all checks passed")
