#!/usr/bin/env python3
"""Notes in the real window: a note stored to stay shown is drawn in its box beside its cell; a
note that is not shown is only marked. Arguments: the tabulon and tabulon-cli executables, a
workbook to start on, and a path where a screenshot is kept for a person to look at."""
import sys

from window_session import check, drawn, finish, near, screenshot, wait_for, window_session

EXE, CLI, BOOK = sys.argv[1:4]
KEEP_SHOT = sys.argv[4] if len(sys.argv) > 4 else None
NOTE_FILL = (255, 255, 225)


with window_session(EXE, CLI, BOOK) as send:
    wait_for(lambda: send("ui.inspect").get("grid"), 30)
    send("command", {"command": "file.new"})
    for cell in ("B2", "B8"):
        send("command", {"command": "review.newNote", "params": {"cell": cell, "text": "Ripe figs\nfrom the south wall"}})
    send("command", {"command": "review.showNote", "params": {"cell": "B2"}})
    drawn(send)
    grid = send("ui.inspect")["grid"]
    b2, b8 = send("ui.cell.click", {"cell": "B2"}), send("ui.cell.click", {"cell": "B8"})
    send("ui.cell.click", {"cell": "H20"})
    width, _, pixel = screenshot(send, KEEP_SHOT)
    scale = width / send("ui.inspect")["window"][0]
    half = (b2["x"] - grid[0]) / 3  # half of B, as wide as A

    def beside(centre):
        """A point right of the cell, inside the box's left margin, clear of its text."""
        return pixel(int((centre["x"] + half + 15.5) * scale), int(centre["y"] * scale))

    check("the shown note's box", near(beside(b2), NOTE_FILL, 3), beside(b2))
    check("no box for a hidden note", not near(beside(b8), NOTE_FILL, 3), beside(b8))

finish()
print("notes: all checks passed")
