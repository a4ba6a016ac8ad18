#!/usr/bin/env python3
"""A table's filter drop-down in the real window, on a book read from a file: a table with its
totals row on, saved and opened again; its header's button clicked and Escape leave no undo step
and the book unchanged; the drop-down lists the data rows' values and not the totals row's; a
value unticked and applied hides its row, keeps the totals row shown, and the saved filter names
only data values. Arguments: the tabulon and tabulon-cli executables, a workbook to start on, and
where the screenshot is kept."""
import os
import sys
import tempfile
import zipfile

from window_session import check, choose, controls, finish, screenshot, wait_for, window_session

EXE, CLI, BOOK = sys.argv[1:4]
KEEP_SHOT = sys.argv[4] if len(sys.argv) > 4 else None
ROWS = [["Fruit", "Qty"], ["pear", 1], ["apple", 2], ["plum", 3]]

with tempfile.TemporaryDirectory() as folder, window_session(EXE, CLI, BOOK) as send:
    path = os.path.join(folder, "fruit.xlsx")
    wait_for(lambda: send("ui.inspect").get("grid"), 30)
    send("command", {"command": "file.new"})
    send("command", {"command": "range.setValues", "params": {"range": "A1:B4", "values": ROWS}})
    send("command", {"command": "insert.table", "params": {"range": "A1:B4"}})
    send("command", {"command": "table.totalRow", "params": {"on": True}})
    send("command", {"command": "file.saveAs", "params": {"path": path}})
    send("command", {"command": "file.close"})
    send("command", {"command": "file.open", "params": {"path": path}})
    check("the book is read from its file", wait_for(lambda: send("document.inspect").get("path") == path),
          send("document.inspect").get("path"))
    check("the totals row reads Total", send("cell.get", {"cell": "A5"}).get("value") == "Total",
          send("cell.get", {"cell": "A5"}))

    def state():
        doc = send("document.inspect")
        return doc.get("undo", []), doc.get("dirty")

    def open_drop_down(cell):
        button = wait_for(lambda: [c for c in controls(send, "filter button") if c["label"] == cell])
        check(f"{cell}'s filter button", button, [c["label"] for c in controls(send, "filter button")])
        if button:
            x, y, w, h = button[0]["rect"]
            send("ui.click", {"x": x + w / 2, "y": y + h / 2})
        # The drop-down's check boxes follow its "(Select All)".
        def listed():
            labels = [c["label"] for c in controls(send, "check box")]
            return labels[labels.index("(Select All)") + 1:] if "(Select All)" in labels else None
        return wait_for(listed)

    # Opened and closed: nothing changes.
    listed = open_drop_down("A1")
    screenshot(send, KEEP_SHOT)
    check("the drop-down lists the data rows only", sorted(listed or []) == ["apple", "pear", "plum"], listed)
    send("ui.key", {"key": "Escape"})
    wait_for(lambda: "(Select All)" not in [c["label"] for c in controls(send, "check box")])
    check("no undo step and no change", state() == ([], False), state())

    # A value unticked and applied: its row hides, the totals row stays.
    open_drop_down("A1")
    choose(send, "check box", "plum")
    choose(send, "button", "Apply")
    def hidden():
        return send("document.inspect")["sheets"][0].get("hiddenRows")

    check("plum's row alone is hidden, the totals row shown", wait_for(lambda: hidden() == [4]), hidden())
    send("command", {"command": "file.save"})
    with zipfile.ZipFile(path) as book:
        parts = [book.read(n).decode() for n in book.namelist() if n.startswith("xl/tables/")]
    check("the table's filter is saved", any("<autoFilter" in p and "<filter " in p for p in parts), parts)
    check("the saved filter names no totals row value", not any('val="Total"' in p for p in parts), parts)
    check("the saved filter keeps pear and apple",
          all(any(f'val="{v}"' in p for p in parts) for v in ("pear", "apple")), parts)

finish()
print("table filter: all checks passed")
