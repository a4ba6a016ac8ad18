#!/usr/bin/env python3
"""A formula filled into a whole column with Ctrl+Enter, in the real window: the window keeps
drawing and the arrow keys keep moving the selection while the million cells are written and
computed behind it, a jump to the data edge waits for them, the values arrive in every cell, and
one Ctrl+Z takes the whole fill back. Arguments: the tabulon and tabulon-cli executables, a
workbook to start on, and a path where a screenshot taken while the fill runs is kept for a
person to look at."""
import sys
import time

from window_session import active_cell, cell_value, check, drawn, finish, screenshot, wait_for, window_session

EXE, CLI, BOOK = sys.argv[1:4]
KEEP_SHOT = sys.argv[4] if len(sys.argv) > 4 else None
LAST_ROW = 1_048_576


with window_session(EXE, CLI, BOOK) as send:
    wait_for(lambda: send("ui.inspect").get("grid"), 30)
    send("command", {"command": "file.new"})
    drawn(send)

    send("ui.cell.click", {"cell": "B1"})
    wait_for(lambda: active_cell(send) == "B1")
    send("ui.text", {"text": "7"})
    send("ui.key", {"key": "Enter"})
    check("B1 typed", wait_for(lambda: cell_value(send, "B1") == 7), cell_value(send, "B1"))

    # The whole column from L1 down, then the formula entered into every cell of it.
    send("ui.cell.click", {"cell": "L1"})
    wait_for(lambda: active_cell(send) == "L1")
    send("ui.key", {"key": "ArrowDown", "ctrl": True, "shift": True})
    def selection():
        return send("document.inspect").get("selection")

    check("the column selected", wait_for(lambda: selection() in ("L:L", f"L1:L{LAST_ROW}")), selection())
    send("ui.inspect", {"resetFrames": True})
    send("ui.text", {"text": "=$B$1+ROW()"})
    send("ui.key", {"key": "Enter", "ctrl": True})

    # While it runs, arrows move the selection and frames keep coming; ui.inspect waits for nothing.
    # A request after a key is answered once a frame has taken the key: one key a frame.
    seen_running = wait_for(lambda: send("ui.inspect").get("calculating") is not None, 60)
    check("the fill ran behind the window", seen_running)
    if seen_running:
        screenshot(send, KEEP_SHOT)
    end = time.time() + 120
    keys = ["ArrowRight", "ArrowLeft"]
    i = 0
    while send("ui.inspect").get("calculating") is not None and time.time() < end:
        send("ui.key", {"key": keys[i % 2]})
        i += 1
    frames = send("ui.inspect")["perf"]["frames"]
    check("frames drawn while the fill ran", frames.get("count", 0) >= 3, frames)

    check("the last cell computed", cell_value(send, f"L{LAST_ROW}") == 7 + LAST_ROW, cell_value(send, f"L{LAST_ROW}"))
    check("the first cell computed", cell_value(send, "L1") == 8, cell_value(send, "L1"))

    # Ctrl+Down inside the filled column jumps to its last cell: the cells are there.
    send("ui.cell.click", {"cell": "L2"})
    wait_for(lambda: active_cell(send) == "L2")
    send("ui.key", {"key": "ArrowDown", "ctrl": True})
    check("Ctrl+Down ends at the column's last cell", wait_for(lambda: active_cell(send) == f"L{LAST_ROW}"), active_cell(send))

    # One step takes the million cells back.
    send("ui.key", {"key": "z", "ctrl": True})
    check("Ctrl+Z takes the whole fill back", wait_for(lambda: cell_value(send, "L1") is None and cell_value(send, f"L{LAST_ROW}") is None),
          (cell_value(send, "L1"), cell_value(send, f"L{LAST_ROW}")))
    check("the typed B1 stays", cell_value(send, "B1") == 7, cell_value(send, "B1"))
    check("one step was undone", send("document.inspect").get("redo", [None])[0] is not None,
          send("document.inspect").get("redo"))

finish()
print("fill behind: all checks passed")
