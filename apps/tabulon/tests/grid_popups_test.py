#!/usr/bin/env python3
"""The grid's filter drop-down and outline gutter in the real window, as a person uses them: on
a list with an AutoFilter over A1:C20 and a group of rows, column B's filter button (found in the
window's controls) opens the drop-down, one value is unchecked and applied; the workbook then
holds the criterion and the hidden rows, and the row under the header shows the next visible
record's fill. The group's minus button in the gutter then hides its rows. Arguments: the
tabulon and tabulon-cli executables, a workbook to start on, and where the screenshot is kept."""
import sys

from window_session import check, finish, screenshot, wait_for, window_session

EXE, CLI, BOOK = sys.argv[1:4]
KEEP_SHOT = sys.argv[4] if len(sys.argv) > 4 else None

KINDS = ["red", "green", "blue"]
ROW3_FILL = (0x40, 0x70, 0xE0)

with window_session(EXE, CLI, BOOK) as send:
    wait_for(lambda: send("ui.inspect").get("grid"), 30)
    send("command", {"command": "file.new"})
    rows = [["Name", "Kind", "Qty"]] + [[f"r{i}", KINDS[(i - 2) % 3], i] for i in range(2, 21)]
    send("command", {"command": "range.setValues", "params": {"range": "A1:C20", "values": rows}})
    send("command", {"command": "home.fillColor", "params": {"range": "A2:C2", "color": "#F0B0B0"}})
    send("command", {"command": "home.fillColor", "params": {"range": "A3:C3", "color": "#4070E0"}})
    send("command", {"command": "data.filter", "params": {"range": "A1:C20"}})
    send("command", {"command": "data.group", "params": {"rows": "12:15"}})
    send("ui.cell.click", {"cell": "E5"})
    wait_for(lambda: send("cell.get", {}).get("cell") == "E5")

    def controls(role):
        return [c for c in send("ui.controls") if c["role"] == role]

    def centre(control):
        x, y, w, h = control["rect"]
        return {"x": x + w / 2, "y": y + h / 2}

    def sheet():
        return send("document.inspect")["sheets"][0]

    button = wait_for(lambda: [c for c in controls("filter button") if c["label"] == "B1"])
    check("column B's filter button", button, [c["label"] for c in controls("filter button")])
    send("ui.click", centre(button[0]))
    def kinds_listed():
        listed = [c for c in controls("check box") if c["label"] in KINDS]
        return listed if len(listed) == len(KINDS) else []

    items = wait_for(kinds_listed)
    check("the drop-down lists the kinds", sorted(c["label"] for c in items) == sorted(KINDS),
          [c["label"] for c in items])
    red = [c for c in items if c["label"] == "red"][0]
    send("ui.click", centre(red))
    check("red unchecked", wait_for(lambda: [c for c in controls("check box")
                                             if c["label"] == "red" and c["checked"] is False]), controls("check box"))
    if KEEP_SHOT:
        screenshot(send, KEEP_SHOT.replace(".png", "_dropdown.png"))
    apply = [c for c in controls("button") if c["label"] == "Apply"]
    check("an Apply button", apply, [c["label"] for c in controls("button")])
    send("ui.click", centre(apply[0]))

    criteria = wait_for(lambda: sheet()["filterCriteria"])
    check("the criterion", criteria == [{"column": "B", "kind": "values", "values": ["blue", "green"],
                                        "blanks": False}], criteria)
    hidden = sheet()["hiddenRows"]
    check("the red rows hidden", hidden == list(range(2, 21, 3)), hidden)
    check("the drop-down closed", not [c for c in controls("button") if c["label"] == "Apply"], "still open")

    # The row under the header is now record 3's, with its fill.
    a3 = send("ui.cell.click", {"cell": "A3"})
    a4 = send("ui.cell.click", {"cell": "A4"})
    send("ui.cell.click", {"cell": "E5"})
    width, height, pixel = screenshot(send, KEEP_SHOT)
    probe_x, probe_y = int(a3["x"] + 15), int(a3["y"])
    seen = pixel(probe_x, probe_y)[:3]
    check("record 3's fill right under the header", all(abs(a - b) <= 8 for a, b in zip(seen, ROW3_FILL)), seen)
    check("row 3 right under the header", a4["y"] - a3["y"] > 10, (a3, a4))

    # The group's minus button in the gutter collapses it.
    minus = wait_for(lambda: [c for c in controls("outline button") if c["label"] == "\u2212"])
    check("the group's minus button", minus, controls("outline button"))
    send("ui.click", centre(minus[0]))
    collapsed = wait_for(lambda: all(r in sheet()["hiddenRows"] for r in range(12, 16)))
    check("the group's rows hidden", collapsed, sheet()["hiddenRows"])
    check("its button now shows plus", wait_for(lambda: [c for c in controls("outline button") if c["label"] == "+"]),
          controls("outline button"))

finish()
print("grid pop-ups: all checks passed")
