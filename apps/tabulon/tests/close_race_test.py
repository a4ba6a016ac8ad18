#!/usr/bin/env python3
"""A close request is never lost, wherever it lands in a frame: with every frame made slow (a
test-only setting, 150 ms, half after the frame's logic and half after drawing), a cell is
changed, which starts a frame, and SIGTERM or `app.quit` follows at eight steps through that
frame and just past it; each time the Save Changes question comes and is drawn where it stays, and its
Cancel keeps the window.
Arguments: the tabulon and tabulon-cli executables (the workbook given after them is not used)."""
import os
import signal
import sys
import time

from window_session import check, finish, settled, wait_for, window_session

EXE, CLI = sys.argv[1:3]
# Long enough that the steps fall in both halves of a frame even on a loaded machine, and no
# longer: every wait of the test is a few frames.
SLOW_FRAME_MS = 150
STEP_MS = SLOW_FRAME_MS // 6
os.environ["TABULON_TEST_SLOW_FRAME_MS"] = str(SLOW_FRAME_MS)


def dialog_name(send):
    return (send("ui.inspect").get("dialog") or {}).get("name")


def placed_question(send):
    """The Save Changes question once it is drawn where it stays: its buttons listed, and the
    same before and after a frame (reads draw no frame, so this is what a person would see)."""
    def question():
        shown = send("ui.inspect").get("dialog") or {}
        return shown if shown.get("name") == "saveChanges" and shown.get("buttons") else None
    return settled(send, question, 1.0)


with window_session(EXE, CLI, None) as send:
    wait_for(lambda: send("ui.inspect").get("grid"), 60)
    value = 0
    for how in ("SIGTERM", "app.quit"):
        for offset_ms in range(0, SLOW_FRAME_MS + 2 * STEP_MS, STEP_MS):
            value += 1
            send("cell.set", {"cell": "A1", "value": value})  # answered between frames; a frame follows at once
            time.sleep(offset_ms / 1000)  # the step into that frame: the timing under test, not a wait
            if how == "SIGTERM":
                send.process.send_signal(signal.SIGTERM)
            else:
                send("app.quit")
            asked = wait_for(lambda: placed_question(send), 15)
            check(f"{how} {offset_ms} ms into a slow frame asks the question", asked, send("ui.inspect").get("dialog"))
            check(f"the window stays after {how} at {offset_ms} ms", send.process.poll() is None, "closed")
            cancel = [b for b in (asked or {}).get("buttons", []) if b["label"] == "Cancel"]
            if cancel:
                x, y, w, h = cancel[0]["rect"]
                send("ui.click", {"x": x + w / 2, "y": y + h / 2})
            else:
                send("ui.dialog.cancel")
            # Gone once the click is taken; the next change is answered between two frames, as
            # any request is, and starts the next frame at once.
            wait_for(lambda: dialog_name(send) is None, 15)
    check("the workbook keeps its last change", send("cell.get", {"cell": "A1"}).get("value") == value,
          send("cell.get", {"cell": "A1"}))

finish()
print("close race: all checks passed")
