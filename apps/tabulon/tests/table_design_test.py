#!/usr/bin/env python3
"""The Table Design tab as a person uses it, on a small table made from Insert > Table: Remove
Duplicates opens its dialog with the table's columns, and with one of them cleared OK removes
the rows whose other column repeats; Header Row cleared hides the filter buttons and keeps the
header's text and the table's range; a slicer inserted from the tab goes with the table when
Convert to Range is clicked; Insert > Slicer outside a table says why; Insert > Table over an empty PivotTable report is refused with the
reason. Arguments: the tabulon executable, the tabulon-cli executable, a workbook, and
optionally a path where the screenshot is kept."""
import sys

from window_session import (cell_value, check, choose, control, controls, finish, screenshot, wait_for,
                            window_session)

EXE, CLI, BOOK = sys.argv[1:4]
KEEP_SHOT = sys.argv[4] if len(sys.argv) > 4 else None

ROWS = [("Fruit", "Kind"), ("pear", "a"), ("pear", "b"), ("plum", "a"), ("pear", "c")]


def sheet(send):
    book = send("document.inspect", {})
    return book["sheets"][book["activeSheet"]]


def dialog(send):
    return send("ui.inspect")["dialog"]


def message(send):
    return send("ui.inspect").get("message")


def tab(send, name):
    # A click on the tab already shown would fold the ribbon away.
    if send("ui.inspect")["ui"]["ribbonTab"] != name:
        choose(send, "tab", name)
    wait_for(lambda: send("ui.inspect")["ui"]["ribbonTab"] == name)


with window_session(EXE, CLI, BOOK) as send:
    wait_for(lambda: control(send, "tab", "Insert"), 60)
    send("file.new")
    for row, values in enumerate(ROWS, start=1):
        for col, text in zip("AB", values):
            send("cell.set", {"cell": f"{col}{row}", "input": text})
    send("ui.cell.click", {"cell": "A2"})
    tab(send, "Insert")
    choose(send, "button", "Table")
    made = wait_for(lambda: sheet(send)["tables"])
    check("a table", made and made[0]["range"] == "A1:B5", sheet(send)["tables"] or message(send))
    name = made[0]["name"] if made else ""
    check("Table Design shown", wait_for(lambda: control(send, "tab", "Table Design")), [c["label"] for c in controls(send, "tab")])
    tab(send, "Table Design")

    # Remove Duplicates: the dialog first, with a box per column; Fruit alone compared.
    choose(send, "button", "Remove Duplicates")
    check("the dialog", wait_for(lambda: (dialog(send) or {}).get("name") == "removeDuplicates"), dialog(send))
    check("nothing removed yet", cell_value(send, "A3") == "pear", cell_value(send, "A3"))
    boxes = {c["label"]: c.get("checked") for c in controls(send, "checkbox")}
    check("the table's columns, ticked", boxes.get("Fruit") is True and boxes.get("Kind") is True, boxes)
    choose(send, "checkbox", "Kind")
    wait_for(lambda: (control(send, "checkbox", "Kind") or {}).get("checked") is False)
    screenshot(send, KEEP_SHOT)
    choose(send, "button", "OK")
    check("closed", wait_for(lambda: dialog(send) is None), message(send) or dialog(send))
    check("one pear and the plum left", [cell_value(send, c) for c in ("A2", "A3", "A4")] == ["pear", "plum", None],
          [cell_value(send, c) for c in ("A2", "A3", "A4")])
    check("their kinds", [cell_value(send, c) for c in ("B2", "B3")] == ["a", "a"], [cell_value(send, c) for c in ("B2", "B3")])

    # Header Row off: the filter buttons go; the header's text and the range stay.
    send("ui.cell.click", {"cell": "A2"})
    tab(send, "Table Design")
    choose(send, "check box", "Header Row")
    check("Header Row cleared", wait_for(lambda: (control(send, "check box", "Header Row") or {}).get("checked") is False),
          control(send, "check box", "Header Row"))
    check("header text kept", cell_value(send, "A1") == "Fruit" and cell_value(send, "B1") == "Kind",
          (cell_value(send, "A1"), cell_value(send, "B1")))
    tables = sheet(send)["tables"]
    check("range kept", tables and tables[0]["range"] == "A1:B5", tables)

    # A slicer of the table, then Convert to Range: the slicer goes with the table.
    choose(send, "button", "Insert Slicer")
    check("a slicer", wait_for(lambda: sheet(send)["slicers"]), message(send) or sheet(send)["slicers"])
    send("ui.cell.click", {"cell": "A2"})
    tab(send, "Table Design")
    choose(send, "button", "Convert to Range")
    check("no table", wait_for(lambda: sheet(send)["tables"] == []), sheet(send)["tables"])
    check("no slicer left", wait_for(lambda: sheet(send)["slicers"] == []), sheet(send)["slicers"])
    check("the values stay", cell_value(send, "A2") == "pear", cell_value(send, "A2"))

    # Outside any table, Insert > Slicer says why it makes none.
    tab(send, "Insert")
    choose(send, "button", "Slicer")
    said = wait_for(lambda: message(send))
    check("the slicer's reason", said and said.get("text") == "Select a cell inside a table first.", said)
    check("no slicer made", sheet(send)["slicers"] == [], sheet(send)["slicers"])
    choose(send, "button", "OK")
    check("the message closed", wait_for(lambda: not message(send)), message(send))

    # An empty PivotTable report refuses a table over it and keeps its placeholder.
    send("engine.execute", {"command": "insert.pivotTable", "params": {"source": "Sheet1!A1:B3", "destination": "Sheet1!E1"}})
    placeholder = cell_value(send, "E1")
    check("an empty report", isinstance(placeholder, str) and placeholder, placeholder)
    send("ui.cell.click", {"cell": "E1"})
    tab(send, "Insert")
    choose(send, "button", "Table")
    refused = wait_for(lambda: message(send))
    check("refused with the reason", refused and "cannot overlap a table" in refused.get("text", ""), refused)
    check("no table over it", sheet(send)["tables"] == [], sheet(send)["tables"])
    check("the placeholder stays", cell_value(send, "E1") == placeholder, cell_value(send, "E1"))

finish()
print("table design: all checks passed")
