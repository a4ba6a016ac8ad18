#!/usr/bin/env python3
"""Where the typing goes in the real window, each step as a person takes it: a click on a
table's filter button leaves the keyboard with the grid; a double click on a sheet tab and
typing at once rename the sheet (Escape keeps the name); Ctrl+A in the name box selects the
box's text; a dialog opens with the keyboard in its first field. Arguments: the tabulon and
tabulon-cli executables, a workbook to start on, and a path where a screenshot of the rename box
is kept for a person to look at."""
import sys

from window_session import (active_cell, cell_value, check, drawn, finish, past_double_click_time, screenshot,
                            typing_into_field, wait_for, window_session)

EXE, CLI, BOOK = sys.argv[1:4]
KEEP_SHOT = sys.argv[4] if len(sys.argv) > 4 else None


with window_session(EXE, CLI, BOOK) as send:
    wait_for(lambda: send("ui.inspect").get("grid"), 30)
    send("command", {"command": "file.new"})
    send("command", {"command": "range.setValues",
                     "params": {"range": "A1:B3", "values": [["Item", "Price"], ["Figs", 4], ["Plums", 5]]}})
    send("command", {"command": "insert.table", "params": {"range": "A1:B3", "header": True}})
    drawn(send)

    def controls(role):
        return [c for c in send("ui.controls") if c["role"] == role]

    def sheet_names():
        return [s["name"] for s in send("document.inspect")["sheets"]]

    def double_click_tab():
        tab = wait_for(lambda: controls("sheet tab"))
        x, y, w, h = tab[0]["rect"]
        send("ui.click", {"x": x + w / 2, "y": y + h / 2, "count": 2})

    # The filter button of B1 sits at the cell's right end; the pointer finds it by sight.
    a2 = send("ui.cell.click", {"cell": "A2"})
    b2 = send("ui.cell.click", {"cell": "B2"})
    b3 = send("ui.cell.click", {"cell": "B3"})
    b1_right = b2["x"] + (b2["x"] - a2["x"]) / 2
    b1_middle = b2["y"] - (b3["y"] - b2["y"])
    wait_for(lambda: [c for c in controls("filter button") if c["label"] == "B1"])
    send("ui.click", {"x": b1_right - 8, "y": b1_middle})
    check("the filter drop-down opens", wait_for(lambda: [c for c in controls("button") if c["label"] == "Apply"]),
          [c["label"] for c in controls("button")])
    # The drop-down opened inside the window covers the columns beside B; the click goes past it.
    send("ui.cell.click", {"cell": "H5"})
    wait_for(lambda: active_cell(send) == "H5")
    send("ui.text", {"text": "7"})
    send("ui.key", {"key": "Enter"})
    check("typing after the filter button", wait_for(lambda: cell_value(send, "H5") == 7), cell_value(send, "H5"))
    send("ui.key", {"key": "z", "ctrl": True})
    check("undo after the filter button", wait_for(lambda: cell_value(send, "H5") is None), cell_value(send, "H5"))

    # A double click on the tab and the new name typed at once.
    send("ui.cell.click", {"cell": "A5"})
    wait_for(lambda: active_cell(send) == "A5")
    double_click_tab()
    send("ui.text", {"text": "Plan"})
    box = wait_for(lambda: [c for c in controls("text box") if c["label"] == "Rename sheet"])
    screenshot(send, KEEP_SHOT)
    send("ui.key", {"key": "Enter"})
    check("renamed from its tab", wait_for(lambda: sheet_names() == ["Plan"]), sheet_names())
    check("nothing typed into the cell", cell_value(send, "A5") is None and send("ui.inspect").get("editor") is None,
          f"{cell_value(send, 'A5')} {send('ui.inspect').get('editor')}")

    # Escape leaves the name as it was.
    renamed = sheet_names()
    past_double_click_time()  # the same tab again: this pair must not join the last one
    double_click_tab()
    send("ui.text", {"text": "Gone"})
    check("the rename box opens again", wait_for(lambda: [c for c in controls("text box") if c["label"] == "Rename sheet"]))
    send("ui.key", {"key": "Escape"})
    check("Escape closes the rename box",
          wait_for(lambda: not [c for c in controls("text box") if c["label"] == "Rename sheet"]))
    check("Escape keeps the name", sheet_names() == renamed, sheet_names())
    check("Escape typed nothing into the cell", cell_value(send, "A5") is None, cell_value(send, "A5"))

    # Ctrl+A in the name box takes the box's text, and the word typed over it names the selection.
    send("ui.cell.click", {"cell": "B2"})
    wait_for(lambda: active_cell(send) == "B2")
    name_box = send("ui.inspect")["nameBox"]
    send("ui.click", {"x": name_box[0] + 30, "y": name_box[1] + name_box[3] / 2})
    check("the name box takes the keyboard", typing_into_field(send), send("ui.inspect").get("textField"))
    send("ui.key", {"key": "a", "ctrl": True})
    send("ui.text", {"text": "Total"})
    send("ui.key", {"key": "Enter"})

    def names():
        listed = send("document.inspect").get("names") or []
        return [n.get("name") if isinstance(n, dict) else n for n in listed]

    check("Ctrl+A in the name box", wait_for(lambda: "Total" in names()), names())
    check("the sheet was not selected", send("selection.stats").get("count", 0) <= 1, send("selection.stats"))

    # Shift+F2 opens the note form with the keyboard in its field.
    send("ui.cell.click", {"cell": "C2"})
    wait_for(lambda: active_cell(send) == "C2")
    send("ui.key", {"key": "F2", "shift": True})
    wait_for(lambda: (send("ui.inspect").get("dialog") or {}).get("name") == "note")
    send("ui.text", {"text": "ripe"})
    check("typed into the note's field",
          wait_for(lambda: ((send("ui.inspect").get("dialog") or {}).get("values") or {}).get("text") == "ripe"),
          send("ui.inspect").get("dialog"))
    send("ui.dialog.cancel")

finish()
print("focus: all checks passed")
