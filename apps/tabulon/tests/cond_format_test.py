#!/usr/bin/env python3
"""The Conditional Formatting drop-down in the real window: A1:A6 of a new sheet holds
duplicates and is selected; the drop-down is opened from `ui.controls`, Highlight Cells Rules and then
"Duplicate Values…" chosen; the rules manager's list shows the rule over A1:A6, and in the
screenshot a duplicate's centre has the light red fill while a unique value's stays white;
then Clear Rules and Clear Rules from Entire Sheet empty the list. Arguments: the tabulon
executable, the tabulon-cli executable, a workbook, and optionally a path where the
screenshot is kept for a person."""
import sys

from window_session import check, finish, near, screenshot, wait_for, window_session

EXE, CLI, BOOK = sys.argv[1:4]
KEEP_SHOT = sys.argv[4] if len(sys.argv) > 4 else None
LIGHT_RED = (0xFF, 0xC7, 0xCE)
WHITE = (0xFF, 0xFF, 0xFF)
VALUES = {"A1": "5", "A2": "7", "A3": "5", "A4": "9", "A5": "3", "A6": "7"}


with window_session(EXE, CLI, BOOK) as send:
    def control(role, label):
        found = [c for c in send("ui.controls") if c["role"] == role and c["label"] == label]
        return found[0] if found else None

    def click(c):
        x, y, w, h = c["rect"]
        send("ui.click", {"x": x + w / 2, "y": y + h / 2})

    def rules():
        return send("home.manageRules", {}).get("rules", [])

    def choose(role, label):
        found = wait_for(lambda: control(role, label))
        check(f"{label} listed", found is not None, [c["label"] for c in send("ui.controls") if "menu" in c["role"]])
        if found:
            click(found)
        return found

    send("ui.ribbon", {"tab": "Home"})
    wait_for(lambda: control("button", "Conditional Formatting"), 60)
    # A blank sheet of its own: the sample's first sheet has a merged title over A1.
    send("home.insertSheet", {})
    centres = {}
    for cell, value in VALUES.items():
        centres[cell] = send("ui.cell.click", {"cell": cell})
        send("cell.set", {"cell": cell, "input": value})
    # The clicks land over the next frames; the selection is set after the last.
    wait_for(lambda: send("cell.get", {}).get("cell") == "A6")
    send("selection.set", {"range": "A1:A6"})

    if choose("button", "Conditional Formatting") and choose("menu", "Highlight Cells Rules"):
        # The drop-down with its submenu open, for a person to look at.
        if KEEP_SHOT and wait_for(lambda: control("menu item", "Duplicate Values\u2026")):
            screenshot(send, KEEP_SHOT.replace(".png", "_menu.png"))
        if choose("menu item", "Duplicate Values\u2026"):
            listed = wait_for(rules)
            check("one rule", len(listed) == 1, listed)
            check("over A1:A6", listed and listed[0].get("ranges") == ["A1:A6"], listed)
            check("drop-down closed", wait_for(lambda: control("menu", "Data Bars") is None), send("ui.controls"))

    # The selection's tint away from the cells, the pointer off the grid.
    send("ui.cell.click", {"cell": "J20"})
    wait_for(lambda: send("cell.get", {}).get("cell") == "J20")
    send("ui.move", {"x": 5, "y": 500})
    width, _, pixel = screenshot(send, KEEP_SHOT)
    scale = width / send("ui.inspect")["window"][0]

    def at(cell):
        return pixel(int(centres[cell]["x"] * scale), int(centres[cell]["y"] * scale))

    check("A3 light red", near(at("A3"), LIGHT_RED), at("A3"))
    check("A6 light red", near(at("A6"), LIGHT_RED), at("A6"))
    check("A4 white", near(at("A4"), WHITE), at("A4"))

    if choose("button", "Conditional Formatting") and choose("menu", "Clear Rules"):
        check("still open", control("menu", "Data Bars") is not None, send("ui.controls"))
        if choose("menu item", "Clear Rules from Entire Sheet"):
            check("rules gone", wait_for(lambda: rules() == []), rules())

finish()
print("cond_format: all checks passed")
