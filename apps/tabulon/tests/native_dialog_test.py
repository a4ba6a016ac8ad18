#!/usr/bin/env python3
"""The system's file dialog in the real window: Ctrl+S on an untitled workbook opens Save As, and
while it is up the control channel still answers (`ui.inspect` names the dialog, other requests
are refused with its name), keys pressed on the X server reach no cell, and SIGTERM closes the
dialog and asks the Save Changes question. Arguments: the tabulon and tabulon-cli executables,
a workbook to start on, and a path where a screenshot of the question is kept for a person."""
import json
import signal
import subprocess
import sys
import time

from window_session import check, finish, screenshot, wait_for, window_session
from x_keyboard import XKeyboard

EXE, CLI, BOOK = sys.argv[1:4]
KEEP_SHOT = sys.argv[4] if len(sys.argv) > 4 else None


def send_within(send, seconds, method, params=None):
    """The reply, or the error's text, or None when none came in time."""
    try:
        return send(method, params, timeout=seconds)
    except subprocess.TimeoutExpired:
        return None
    except RuntimeError as error:
        return str(error)


with window_session(EXE, CLI, BOOK) as send:
    wait_for(lambda: send("ui.inspect").get("grid"), 30)
    send("command", {"command": "file.new"})
    time.sleep(0.3)
    send("ui.focus")
    send("ui.cell.click", {"cell": "B2"})
    send("ui.text", {"text": "5"})
    send("ui.key", {"key": "Enter"})
    wait_for(lambda: send("cell.get", {"cell": "B2"}).get("value") == 5)
    send("ui.cell.click", {"cell": "C4"})
    wait_for(lambda: send("cell.get", {}).get("cell") == "C4")

    def save_as_shown():
        send("ui.key", {"key": "s", "ctrl": True})
        return wait_for(lambda: (r := send_within(send, 5, "ui.inspect")) and isinstance(r, dict)
                        and r.get("nativeDialog") and r, 20)

    inspect = save_as_shown()
    check("ui.inspect answers while the dialog is up", isinstance(inspect, dict) and inspect.get("nativeDialog") == "Save As",
          inspect)
    refused = send_within(send, 5, "cell.get", {"cell": "B2"})
    check("other requests are refused with the dialog's name", refused and "a dialog is open: Save As" in refused,
          refused)

    # Typed with the pointer over the grid, away from the dialog (at the screen's top left), then
    # Escape pressed over the dialog.
    keyboard = XKeyboard()
    keyboard.point_at(1300, 700)
    keyboard.type("zz")
    keyboard.point_at(300, 300)
    keyboard.chord("escape")
    closed = wait_for(lambda: (r := send_within(send, 5, "ui.inspect")) and isinstance(r, dict)
                      and "nativeDialog" not in r and r, 20)
    check("Escape closes the dialog", closed, closed)
    time.sleep(0.5)
    state = send("ui.inspect")
    check("no key reached the grid", state.get("editor") is None and send("cell.get", {"cell": "C4"}).get("value") is None,
          json.dumps([state.get("editor"), send("cell.get", {"cell": "C4"}).get("value")]))

    # SIGTERM while the dialog is up closes it and asks about the changes.
    save_as_shown()
    send.process.send_signal(signal.SIGTERM)
    question = wait_for(lambda: (r := send_within(send, 5, "ui.inspect")) and isinstance(r, dict)
                        and (r.get("dialog") or {}).get("name") == "saveChanges" and r, 20)
    check("SIGTERM closes the dialog and asks about the changes", question, question)
    screenshot(send, KEEP_SHOT)
    send("ui.dialog.cancel")

finish()
print("native dialog: all checks passed")
