#!/usr/bin/env python3
"""The grid's headers in the real window: the letters of a column made very narrow are cut at
its edges, so its neighbours' headers show only their own fill beside it. Arguments: the tabulon
and tabulon-cli executables, a workbook to start on, and a path where a screenshot is kept for a
person to look at."""
import sys

from window_session import check, drawn, finish, near, screenshot, wait_for, window_session

EXE, CLI, BOOK = sys.argv[1:4]
KEEP_SHOT = sys.argv[4] if len(sys.argv) > 4 else None


with window_session(EXE, CLI, BOOK) as send:
    wait_for(lambda: send("ui.inspect").get("grid"), 30)
    send("command", {"command": "file.new"})
    send("command", {"command": "home.columnWidth", "params": {"cols": "B:B", "width": 2}})
    drawn(send)
    grid = send("ui.inspect")["grid"]
    a2, c2 = send("ui.cell.click", {"cell": "A2"}), send("ui.cell.click", {"cell": "C2"})
    send("ui.cell.click", {"cell": "E9"})  # nothing selected in the columns looked at
    width, _, pixel = screenshot(send, KEEP_SHOT)
    scale = width / send("ui.inspect")["window"][0]
    a_right = 2 * a2["x"] - grid[0]
    c_left = a_right + 2 * 0.8  # column B is two pixels of the sheet wide
    header_y = grid[1] - 9
    fill = pixel(int((c2["x"] + 12) * scale), int(header_y * scale))
    # Left of B, where its letter would spill (short of the rule on the border), in the rows it covers.
    spilled = [(x, y) for x in (a_right - 3.2, a_right - 2.2, a_right - 1.2)
               for y in range(int(header_y - 5), int(header_y + 5))
               if not near(pixel(int(x * scale), int(y * scale)), fill, 12)]
    check("a narrow column's letter stays in its column", not spilled, spilled[:6])

finish()
print("headers: all checks passed")
