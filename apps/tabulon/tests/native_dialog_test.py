#!/usr/bin/env python3
"""The system's file dialog in the real window: Ctrl+S on an untitled workbook opens Save As, and
while it is up the control channel still answers (`ui.inspect` names the dialog, other requests
are refused with its name), keys pressed on the X server reach no cell, SIGTERM closes the
dialog and asks the Save Changes question, `ui.dialog.cancel` cancels it as its Cancel does,
`app.quit` closes it and asks, and `app.quit` forced closes it and quits. The program runs as on a
desktop without a session's settings service, whose warnings the dialog's library writes into
the log file, not into the terminal. Arguments: the tabulon and tabulon-cli executables,
a workbook to start on, and a path where a screenshot of the question is kept for a person."""
import json
import re
import signal
import subprocess
import sys

from window_session import check, drawn, finish, screenshot, wait_for, window_session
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


# No settings service to reach: the dialog's library warns at each setting it cannot keep, and
# nothing is written into the settings of whoever runs the test.
NO_SETTINGS_SERVICE = {"GSETTINGS_BACKEND": None, "DBUS_SESSION_BUS_ADDRESS": "unix:path=/nonexistent"}

with window_session(EXE, CLI, BOOK, environment=NO_SETTINGS_SERVICE) as send:
    wait_for(lambda: send("ui.inspect").get("grid"), 30)
    send("command", {"command": "file.new"})
    drawn(send)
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
    shown = inspect.get("dialog") if isinstance(inspect, dict) else None
    check("ui.inspect names the system's dialog as the one open",
          isinstance(shown, dict) and shown.get("name") == "Save As" and shown.get("native") is True, shown)
    controls = send_within(send, 5, "ui.controls")
    check("ui.controls answers with the window's last frame", isinstance(controls, list) and len(controls) > 0,
          str(controls)[:200])
    picture = send_within(send, 5, "ui.screenshot")
    check("a screenshot is refused in words naming the dialog",
          isinstance(picture, str) and "a dialog is open: Save As" in picture and "no screenshot" in picture, picture)
    refused = send_within(send, 5, "cell.get", {"cell": "B2"})
    check("other requests are refused with the dialog's name", refused and "a dialog is open: Save As" in refused,
          refused)

    # Typed with the pointer over the grid, away from the dialog (at the screen's top left), then
    # Escape pressed over the dialog.
    keyboard = XKeyboard()
    keyboard.point_at(1300, 700)
    keyboard.type("zz")
    # While the dialog is up the window reads its own events at each tick, then answers the
    # channel: two answers, and what was typed over it has been read (and dropped) before the
    # dialog closes.
    for _ in range(2):
        check("the window answers while the dialog is up", isinstance(send_within(send, 5, "ui.inspect"), dict))
    keyboard.point_at(300, 300)
    keyboard.chord("escape")
    closed = wait_for(lambda: (r := send_within(send, 5, "ui.inspect")) and isinstance(r, dict)
                      and "nativeDialog" not in r and r, 20)
    check("Escape closes the dialog", closed, closed)
    drawn(send)  # a frame after the dialog: it has read whatever keys reached the window meanwhile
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
    wait_for(lambda: not send("ui.inspect").get("dialog"), 10)

    def answer(method, params=None):
        """("ok", result), ("error", text), or ("none", None) when no answer came in time."""
        try:
            return "ok", send(method, params, timeout=10)
        except subprocess.TimeoutExpired:
            return "none", None
        except RuntimeError as error:
            return "error", str(error)

    def dialog_gone():
        return wait_for(lambda: (r := send_within(send, 5, "ui.inspect")) and isinstance(r, dict)
                        and "nativeDialog" not in r and r, 20)

    # The control channel's Cancel.
    save_as_shown()
    cancelled = answer("ui.dialog.cancel")
    check("ui.dialog.cancel is answered while the dialog is up", cancelled[0] == "ok", cancelled)
    state = dialog_gone()
    check("ui.dialog.cancel closes the dialog as its Cancel", state and not state.get("dialog"), state)

    # A plain quit closes the dialog, then asks about the unsaved work.
    save_as_shown()
    quit_answer = answer("app.quit")
    check("app.quit is answered while the dialog is up", quit_answer[0] == "ok", quit_answer)
    question = wait_for(lambda: (r := send_within(send, 5, "ui.inspect")) and isinstance(r, dict)
                        and (r.get("dialog") or {}).get("name") == "saveChanges" and r, 20)
    check("app.quit closes the dialog and asks about the changes", question, question)
    send("ui.dialog.cancel")
    wait_for(lambda: not send("ui.inspect").get("dialog"), 10)

    # A forced quit closes the dialog and the window.
    save_as_shown()
    forced = answer("app.quit", {"force": True})
    check("a forced app.quit is answered while the dialog is up", forced[0] == "ok", forced)
    try:
        send.process.wait(15)
    except subprocess.TimeoutExpired:
        pass
    check("a forced app.quit quits through the dialog", send.process.poll() is not None, "still running")

    # What the system's libraries said is in the log, once a text, and none of it on the terminal.
    noise = [line for line in send.stderr if re.match(r"\(tabulon:\d+\)|.*-(WARNING|CRITICAL) \*\*", line)]
    check("the dialog's library writes nothing on standard error", not noise, noise[:3])
    found = re.search(r"log file (\S+)", send.stderr[0] if send.stderr else "")
    logged = open(found.group(1), encoding="utf-8").read().splitlines() if found else []
    from_library = [line for line in logged if " gtk::" in line]
    check("the library's texts are logged once each", len(from_library) == len(set(l.split(": ", 1)[-1] for l in from_library)),
          from_library[:4])

finish()
print("native dialog: all checks passed")
