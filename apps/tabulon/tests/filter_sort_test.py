#!/usr/bin/env python3
"""The filter drop-down's sorts in the real window, with the active cell outside the list: on a
list with an AutoFilter over A1:C6 and H14 active, B1's button → "Sort Ascending" orders the
records by column B under the header, as one "Sort A to Z" step; the same sort again, with
nothing left to move, adds no undo step; "Sort Descending" reverses them. Arguments: the tabulon
and tabulon-cli executables and a workbook to start on."""
import sys

from window_session import check, choose, finish, wait_for, window_session

EXE, CLI, BOOK = sys.argv[1:4]

ROWS = [["Name", "Kind", "Qty"], ["r1", "pear", 1], ["r2", "apple", 2], ["r3", "plum", 3],
        ["r4", "fig", 4], ["r5", "kiwi", 5]]

with window_session(EXE, CLI, BOOK) as send:
    wait_for(lambda: send("ui.inspect").get("grid"), 30)
    send("command", {"command": "file.new"})
    send("command", {"command": "range.setValues", "params": {"range": "A1:C6", "values": ROWS}})
    send("command", {"command": "data.filter", "params": {"range": "A1:C6"}})
    send("ui.cell.click", {"cell": "H14"})
    check("H14 active", wait_for(lambda: send("cell.get", {}).get("cell") == "H14"), send("cell.get", {}))

    def column(letter):
        return [send("cell.get", {"cell": f"{letter}{row}"}).get("value") for row in range(1, 7)]

    def undo():
        return send("document.inspect").get("undo", [])

    def sort_from_b1(label):
        button = wait_for(lambda: [c for c in send("ui.controls") if c["role"] == "filter button" and c["label"] == "B1"])
        check("B1's filter button", button, "no button")
        if button:
            x, y, w, h = button[0]["rect"]
            send("ui.click", {"x": x + w / 2, "y": y + h / 2})
            choose(send, "button", label)

    steps = len(undo())
    sort_from_b1("\u2191  Sort Ascending")
    check("B sorted under its header", wait_for(lambda: column("B") == ["Kind", "apple", "fig", "kiwi", "pear", "plum"]),
          column("B"))
    check("the rows moved whole", column("A") == ["Name", "r2", "r4", "r5", "r1", "r3"], column("A"))
    check("one Sort A to Z step", undo()[:1] == ["Sort A to Z"] and len(undo()) == steps + 1, undo()[:3])
    check("H14 still active", send("cell.get", {}).get("cell") == "H14", send("cell.get", {}))

    steps = len(undo())
    sort_from_b1("\u2191  Sort Ascending")
    wait_for(lambda: not [c for c in send("ui.controls") if c["label"] == "Apply"])
    check("nothing moved, no undo step", len(undo()) == steps, undo()[:3])

    sort_from_b1("\u2193  Sort Descending")
    check("B sorted descending", wait_for(lambda: column("B") == ["Kind", "plum", "pear", "kiwi", "fig", "apple"]),
          column("B"))

finish()
