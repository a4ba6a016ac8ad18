#!/usr/bin/env python3
"""The notice bar in the real window: a notice longer than the bar ends in an ellipsis before the
Dismiss button instead of running under it. The notice is the one that says a workbook opened
again has changed on disk. Arguments: the tabulon and tabulon-cli executables, a workbook to
copy, and a path where a screenshot is kept for a person to look at."""
import os
import shutil
import sys
import tempfile
import time

from window_session import check, finish, screenshot, wait_for, window_session

EXE, CLI, BOOK = sys.argv[1:4]
KEEP_SHOT = sys.argv[4] if len(sys.argv) > 4 else None


with tempfile.TemporaryDirectory() as folder, window_session(EXE, CLI, BOOK) as send:
    wait_for(lambda: send("ui.inspect").get("grid"), 30)
    # A long folder name makes the notice longer than the window is wide.
    deep = os.path.join(folder, *["quarterly reports of the northern orchards and their neighbours"] * 3, "drafts")
    os.makedirs(deep)
    copy = os.path.join(deep, "harvest.xlsx")
    shutil.copy(BOOK, copy)
    send("app.open", {"path": copy})
    later = time.time() + 60
    os.utime(copy, (later, later))
    send("app.open", {"path": copy})

    def controls():
        return send("ui.controls")

    notice = wait_for(lambda: [c for c in controls() if c["role"] == "label" and "changed on disk" in c["label"]
                               or c["role"] == "label" and c["label"].startswith(copy[:20])], 10)
    dismiss = [c for c in controls() if c["role"] == "button" and c["label"] == "Dismiss"]
    check("the notice is shown", notice and dismiss, [c["label"] for c in controls() if c["role"] == "label"])
    if notice and dismiss:
        text, button = notice[0], dismiss[0]
        check("it ends before the Dismiss button", text["rect"][0] + text["rect"][2] <= button["rect"][0],
              f"{text['rect']} {button['rect']}")
        check("with an ellipsis", text["label"].endswith("\u2026"), text["label"])
    screenshot(send, KEEP_SHOT)

finish()
print("notice: all checks passed")
