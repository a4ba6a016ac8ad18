#!/usr/bin/env python3
"""Text in a face that is not installed, in the real window: a bold cell in Cambria is drawn with
the bold member of the family standing in for it, so it is heavier than the same text regular.
Arguments: the tabulon and tabulon-cli executables, a workbook to start on, and a path where a
screenshot is kept for a person to look at."""
import sys

from window_session import check, drawn, finish, screenshot, wait_for, window_session

EXE, CLI, BOOK = sys.argv[1:4]
KEEP_SHOT = sys.argv[4] if len(sys.argv) > 4 else None


with window_session(EXE, CLI, BOOK) as send:
    wait_for(lambda: send("ui.inspect").get("grid"), 30)
    send("command", {"command": "file.new"})
    for command, params in (("home.columnWidth", {"cols": "B:B", "width": 220}),
                            ("range.setValues", {"range": "B2:B4", "values": [["Harvest Ledger"], [None], ["Harvest Ledger"]]}),
                            ("home.fontName", {"range": "B2:B4", "name": "Cambria"}),
                            ("home.fontSize", {"range": "B2:B4", "size": 14}),
                            ("home.bold", {"range": "B4"})):
        send("command", {"command": command, "params": params})
    drawn(send)
    b2, b3, b4 = (send("ui.cell.click", {"cell": c}) for c in ("B2", "B3", "B4"))
    send("ui.cell.click", {"cell": "H20"})
    width, _, pixel = screenshot(send, KEEP_SHOT)
    scale = width / send("ui.inspect")["window"][0]
    row = b3["y"] - b2["y"]

    def ink(centre):
        """How much dark ink the cell's text puts down."""
        total = 0
        for y in range(int((centre["y"] - row / 2 + 2) * scale), int((centre["y"] + row / 2 - 2) * scale)):
            for x in range(int((centre["x"] - 130) * scale), int((centre["x"] + 80) * scale)):
                total += max(0, 600 - sum(pixel(x, y)[:3]))
        return total

    regular, bold = ink(b2), ink(b4)
    check("the bold cell is drawn bold", bold > regular * 1.2, f"regular {regular}, bold {bold}")

finish()
print("bold face: all checks passed")
