#!/usr/bin/env python3
"""The View, Review and Formulas tabs in the real window, on a blank sheet of the sample: the
Gridlines checkbox, unticked, takes the gridline off the boundary between B2 and C2 in the
screenshot (the cells' white fill shows there) and `document.inspect` reports it; Freeze
Panes with C3 active freezes two rows and two columns; Trace Precedents on a formula cell
runs without a message; the Use in Formula list offers a defined name, which starts a formula
in the active cell or continues the one being typed; Protect Sheet's form, confirmed with its OK button, protects the
sheet and the button then reads Unprotect Sheet. Arguments: the tabulon executable, the
tabulon-cli executable, a workbook, and optionally a path where the screenshot is kept."""
import sys

from window_session import check, finish, near, screenshot, wait_for, window_session

EXE, CLI, BOOK = sys.argv[1:4]
KEEP_SHOT = sys.argv[4] if len(sys.argv) > 4 else None
WHITE = (0xFF, 0xFF, 0xFF)


with window_session(EXE, CLI, BOOK) as send:
    def controls():
        return send("ui.controls")

    def control(role, label):
        found = [c for c in controls() if c["role"] == role and c["label"] == label]
        return found[0] if found else None

    def click(c):
        x, y, w, h = c["rect"]
        send("ui.click", {"x": x + w / 2, "y": y + h / 2})

    def choose(role, label):
        found = wait_for(lambda: control(role, label))
        check(f"{label} shown", found is not None, [c["label"] for c in controls() if c["role"] == role])
        if found:
            click(found)
        return found

    def active_sheet():
        book = send("document.inspect", {})
        return book["sheets"][book["activeSheet"]]

    def tab(name):
        choose("tab", name)
        wait_for(lambda: send("ui.inspect")["ui"]["ribbonTab"] == name)

    wait_for(lambda: control("tab", "View"), 60)
    send("home.insertSheet", {})
    wait_for(lambda: active_sheet()["cells"] == 0)
    b2 = send("ui.cell.click", {"cell": "B2"})
    c2 = send("ui.cell.click", {"cell": "C2"})
    send("ui.cell.click", {"cell": "E8"})  # the selection's outline away from the boundary
    wait_for(lambda: send("cell.get", {}).get("cell") == "E8")

    # Across the boundary at B2's height: a gridline pixel while shown, only the fill once not.
    def boundary_run():
        width, _, pixel = screenshot(send, KEEP_SHOT)
        scale = width / send("ui.inspect")["window"][0]
        mid, quarter = (b2["x"] + c2["x"]) / 2, (c2["x"] - b2["x"]) / 4
        y = int(b2["y"] * scale)
        return [pixel(x, y) for x in range(int((mid - quarter) * scale), int((mid + quarter) * scale))]

    check("a gridline while shown", any(not near(p, WHITE) for p in boundary_run()), boundary_run())
    tab("View")
    gridlines = wait_for(lambda: control("checkbox", "Gridlines"))
    check("Gridlines ticked", gridlines and gridlines["checked"], gridlines)
    choose("checkbox", "Gridlines")
    check("inspect shows no gridlines", wait_for(lambda: active_sheet()["gridlines"] is False), active_sheet())
    check("unticked", wait_for(lambda: control("checkbox", "Gridlines")["checked"] is False),
          control("checkbox", "Gridlines"))
    run = wait_for(lambda: all(near(p, WHITE) for p in boundary_run()) and boundary_run())
    check("the fill at the boundary", run and all(near(p, WHITE) for p in run), run)
    check("headings still shown", active_sheet()["headings"] is True, active_sheet())

    send("ui.cell.click", {"cell": "C3"})
    wait_for(lambda: send("cell.get", {}).get("cell") == "C3")
    if choose("button", "Freeze Panes"):
        choose("menu item", "Freeze Panes")
        check("frozen at C3", wait_for(lambda: active_sheet()["freeze"] == [2, 2]), active_sheet())

    send("cell.set", {"cell": "B5", "input": "4"})
    send("cell.set", {"cell": "D5", "input": "=B5*2"})
    send("ui.cell.click", {"cell": "D5"})
    wait_for(lambda: send("cell.get", {}).get("cell") == "D5")
    tab("Formulas")
    if choose("button", "Trace Precedents"):
        check("no message", not wait_for(lambda: send("ui.inspect").get("message"), 1), send("ui.inspect").get("message"))
    # Use in Formula: the name starts "=Rate" in F7, then continues "=B5+" in F8.
    send("formulas.defineName", {"name": "Rate", "refersTo": "=$B$5"})
    for cell, typed, formula, value in (("F7", None, "=Rate", 4), ("F8", "=B5+", "=B5+Rate", 8)):
        send("ui.cell.click", {"cell": cell})
        wait_for(lambda: send("cell.get", {}).get("cell") == cell)
        if typed:
            send("ui.text", {"text": typed})
            wait_for(lambda: (send("ui.inspect").get("editor") or {}).get("text") == typed)
        if choose("button", "Use in Formula"):
            choose("menu item", "Rate")
            held = wait_for(lambda: (send("ui.inspect").get("editor") or {}).get("text") == formula)
            check(f"the editor holds {formula}", held, send("ui.inspect").get("editor"))
            send("ui.key", {"key": "Enter"})
            got = wait_for(lambda: send("cell.get", {"cell": cell}).get("value") == value)
            check(f"{cell} computes {formula}", got, send("cell.get", {"cell": cell}))
    if KEEP_SHOT and choose("button", "Math & Trig"):
        # The tab with a function list open, for a person to look at.
        wait_for(lambda: control("button", "ABS"))
        screenshot(send, KEEP_SHOT.replace(".png", "_formulas.png"))
        send("ui.key", {"key": "Escape"})
        send("ui.cell.click", {"cell": "H12"})

    tab("Review")
    if choose("button", "Protect Sheet"):
        dialog = wait_for(lambda: send("ui.inspect")["dialog"])
        check("the protect form", dialog and dialog["name"] == "protectSheet", dialog)
        ok = wait_for(lambda: [c for c in controls() if c["role"] == "button" and c["label"].strip() == "OK"])
        check("its OK button", ok, dialog)
        if ok:
            click(ok[0])
            check("protected", wait_for(lambda: active_sheet()["protected"]), active_sheet())
            check("Unprotect Sheet", wait_for(lambda: control("button", "Unprotect Sheet")), [c["label"] for c in controls()])
            if KEEP_SHOT:
                screenshot(send, KEEP_SHOT.replace(".png", "_review.png"))

finish()
print("view_review_formulas: all checks passed")
