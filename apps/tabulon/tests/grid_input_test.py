#!/usr/bin/env python3
"""The grid answering the mouse and the keyboard in the real window: a click, typed text and
Enter store an entry; a drag selects a block; Ctrl+C, a click and Ctrl+V copy it; a cut pasted
twice reports that nothing is left; text another program put on the clipboard (xclip) is
pasted as text. Runs on a virtual X server (tests/xvfb.py); arguments: the tabulon and tabulon-cli executables, a
workbook to start on, and optionally a path where a screenshot is kept for a person to look at."""
import base64
import json
import shutil
import subprocess
import sys

from window_session import active_cell, cell_value, check, drawn, finish, past_double_click_time, wait_for, window_session

EXE, CLI, BOOK = sys.argv[1:4]
KEEP_SHOT = sys.argv[4] if len(sys.argv) > 4 else None


with window_session(EXE, CLI, BOOK) as send:
    wait_for(lambda: send("ui.inspect").get("grid"), 30)
    send("command", {"command": "file.new"})
    wait_for(lambda: send("cell.get", {"cell": "A1"}).get("value") is None)
    drawn(send)

    # Typing an entry.
    send("ui.cell.click", {"cell": "B2"})
    wait_for(lambda: active_cell(send) == "B2")
    send("ui.text", {"text": "42"})
    send("ui.key", {"key": "Enter"})
    check("entry stored", wait_for(lambda: cell_value(send, "B2") == 42), cell_value(send, "B2"))
    check("moved down", wait_for(lambda: active_cell(send) == "B3"), active_cell(send))

    # A drag selects the block.
    send("command", {"command": "range.setValues",
                     "params": {"range": "C2:D4", "values": [[1, 2], [3, 4], [5, 6]]}})
    send("command", {"command": "range.setValues", "params": {"range": "B3:B4", "values": [[7], [8]]}})
    # Past the double-click time since B2 was clicked, so the drag's press is a press of its own.
    past_double_click_time()
    send("ui.cell.drag", {"from": "B2", "to": "D4"})
    stats = wait_for(lambda: (s := send("selection.stats")).get("count") == 9 and s)
    check("drag selects B2:D4", bool(stats), json.dumps(send("selection.stats")))

    # Copy, click elsewhere, paste.
    send("ui.key", {"key": "c", "ctrl": True})
    xclip = shutil.which("xclip")
    if xclip:
        copied = wait_for(lambda: subprocess.run([xclip, "-selection", "clipboard", "-o"], capture_output=True,
                                                 text=True, timeout=10).stdout)
        check("the clipboard holds the block", copied.startswith("42\t1\t2"), repr(copied))
    send("ui.cell.click", {"cell": "F2"})
    wait_for(lambda: active_cell(send) == "F2")
    send("ui.key", {"key": "v", "ctrl": True})
    check("block pasted", wait_for(lambda: cell_value(send, "H4") == 6), cell_value(send, "H4"))
    check("block pasted at F2", cell_value(send, "F2") == 42, cell_value(send, "F2"))
    send("ui.key", {"key": "Escape"})

    shot = send("ui.screenshot")
    if KEEP_SHOT and "base64" in shot:
        with open(KEEP_SHOT, "wb") as out:
            out.write(base64.b64decode(shot["base64"]))

    # A cut pasted once moves; the same clipboard again has nothing left to paste.
    send("ui.cell.click", {"cell": "B2"})
    wait_for(lambda: active_cell(send) == "B2")
    send("ui.key", {"key": "x", "ctrl": True})
    send("ui.cell.click", {"cell": "B8"})
    wait_for(lambda: active_cell(send) == "B8")
    send("ui.key", {"key": "v", "ctrl": True})
    check("cut moved", wait_for(lambda: cell_value(send, "B8") == 42) and cell_value(send, "B2") is None, f"{cell_value(send, 'B8')} {cell_value(send, 'B2')}")
    send("ui.cell.click", {"cell": "B10"})
    wait_for(lambda: active_cell(send) == "B10")
    send("ui.key", {"key": "v", "ctrl": True})
    message = wait_for(lambda: send("ui.inspect").get("message"))
    check("nothing left to paste", message and message.get("text") == "Nothing to paste.", json.dumps(message))
    check("no second paste", cell_value(send, "B10") is None, cell_value(send, "B10"))
    send("ui.message.dismiss")

    # Text another program copied is pasted as text, CR LF read as LF.
    if xclip:
        feeder = subprocess.Popen([xclip, "-selection", "clipboard", "-i"], stdin=subprocess.PIPE, text=True)
        feeder.communicate("from elsewhere\r\nsecond\r\n", timeout=10)

        def on_clipboard():
            shown = subprocess.run([xclip, "-selection", "clipboard", "-o"], capture_output=True, text=True, timeout=10)
            return shown.returncode == 0 and shown.stdout.startswith("from elsewhere")
        check("the other program holds the clipboard", wait_for(on_clipboard))
        send("ui.cell.click", {"cell": "J2"})
        wait_for(lambda: active_cell(send) == "J2")
        send("ui.key", {"key": "v", "ctrl": True})
        check("other text pasted", wait_for(lambda: cell_value(send, "J2") == "from elsewhere"), cell_value(send, "J2"))
        check("its second line", cell_value(send, "J3") == "second", cell_value(send, "J3"))

finish()
print("grid input: all checks passed")
