#!/usr/bin/env python3
"""The grid view in the real window: a workbook with frozen panes, custom widths and hidden
rows opens from the command line and is zoomed to 150 % through the control channel; the cells
rectangle and the centres of two cells must be those of the headless layout at the same window
size. Arguments: the tabulon executable, the tabulon-cli executable, the layout probe, the
workbook, and optionally a path where the screenshot is kept for a person to look at."""
import base64
import json
import os
import subprocess
import sys

from window_session import check, drawn, finish, wait_for, window_session

EXE, CLI, PROBE, BOOK = sys.argv[1:5]
KEEP_SHOT = sys.argv[5] if len(sys.argv) > 5 else None


def close(a, b, tolerance=0.01):
    return len(a) == len(b) and all(abs(x - y) <= tolerance for x, y in zip(a, b))


with window_session(EXE, CLI, BOOK) as send:
    # The workbook from the command line is the active document once the first frames ran.
    wait_for(lambda: (s := send("ui.inspect")) and s.get("grid")
             and any(os.path.basename(BOOK) in json.dumps(d) for d in s.get("documents") or []), 30)
    check("zoom", send("view.zoom", {"percent": 150}) == {"zoom": 150})
    drawn(send)  # a frame laid out at the new zoom
    state = send("ui.inspect")
    width, height = state["window"]
    probe = json.loads(subprocess.run([PROBE, str(width), str(height), BOOK, "150", "B2", "F30"], check=True,
                                      capture_output=True, text=True).stdout)
    check("grid rectangle", close(state["grid"], probe["grid"]), f"{state['grid']} vs {probe['grid']}")
    for cell in ("B2", "F30"):
        centre = send("ui.cell.click", {"cell": cell})
        check(f"centre of {cell}", close([centre["x"], centre["y"]], probe["cells"][cell]),
              f"{centre} vs {probe['cells'][cell]}")
    shot = send("ui.screenshot")
    png = base64.b64decode(shot["base64"])
    check("screenshot", png[:8] == b"\x89PNG\r\n\x1a\n", "no PNG")
    if KEEP_SHOT:
        with open(KEEP_SHOT, "wb") as out:
            out.write(png)

finish()
print("grid view: all checks passed")
