#!/usr/bin/env python3
"""Closing the real window with unsaved changes: SIGTERM and SIGINT ask the Save Changes
question instead of ending the program, "Cancel" keeps the window and the edit, "Don't Save"
lets it go. Runs on a virtual X server (tests/xvfb.py); arguments: the tabulon executable, the tabulon-cli executable,
and optionally a path where a screenshot of the question is kept for viewing."""
import base64
import json
import os
import re
import signal
import subprocess
import sys
import tempfile
import threading
from pathlib import Path

from window_session import drawn, settled, wait_for

EXE, CLI = sys.argv[1], sys.argv[2]
KEEP_SHOT = sys.argv[3] if len(sys.argv) > 3 else None
failures = []
passed = 0


def check(name, condition, detail=""):
    global passed
    if condition:
        passed += 1
    else:
        failures.append(f"{name}: {detail}")
        print(f"FAILED {name}: {detail}", file=sys.stderr)


def start(appdata):
    env = {k: v for k, v in os.environ.items() if k not in ("TABULON_NO_PREFS", "TABULON_LOG", "TABULON_CONTROL_PORT")}
    env["APPDATA"] = str(appdata)
    proc = subprocess.Popen([EXE, "--control", "0"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                            text=True)
    port, drawn, lines = [], threading.Event(), []

    def read():
        for line in proc.stderr:
            lines.append(line)
            found = re.search(r"control channel listening on 127\.0\.0\.1:(\d+)", line)
            if found:
                port.append(int(found.group(1)))
            if port and "graphics: running on OpenGL" in "".join(lines):
                drawn.set()
        drawn.set()

    threading.Thread(target=read, daemon=True).start()
    drawn.wait(60)
    return proc, env, (port[0] if port else None), lines


def send(env, port, method, params=None):
    done = subprocess.run([CLI, "send", str(port), method, json.dumps(params or {})], env=env, capture_output=True,
                          text=True, timeout=90)
    return json.loads(done.stdout) if done.returncode == 0 else {"error": done.stderr}


def question(env, port):
    """The open dialog of the state snapshot when it is the Save Changes question."""
    dialog = send(env, port, "ui.inspect").get("dialog")
    return dialog if isinstance(dialog, dict) and dialog.get("name") == "saveChanges" else None


def settled_question(env, port):
    """The Save Changes question once it stands where it is drawn: on the frame it appears the
    window is not yet placed."""
    return settled(lambda method, params=None: send(env, port, method, params), lambda: question(env, port), 1.0)


def press(env, port, dialog, label):
    """Clicks a button of the dialog where the window drew it."""
    rect = next((b["rect"] for b in dialog.get("buttons", []) if b["label"] == label), None)
    if rect is None:
        return False
    send(env, port, "ui.click", {"x": rect[0] + rect[2] / 2, "y": rect[1] + rect[3] / 2})
    return True


def main():
    with tempfile.TemporaryDirectory() as tmp:
        proc, env, port, lines = start(tmp)
        if not port:
            proc.kill()
            check("the window starts with its control channel", False, "".join(lines))
            print(f"{passed} passed, {len(failures)} failed")
            return 1
        try:
            send(env, port, "ui.edit.begin", {"text": "5"})
            send(env, port, "ui.edit.commit", {"move": "none"})
            documents = send(env, port, "ui.inspect").get("documents", [])
            check("the edit makes the workbook modified", documents and documents[0]["dirty"], documents)

            proc.send_signal(signal.SIGTERM)
            dialog = wait_for(lambda: proc.poll() is None and settled_question(env, port), 15)
            check("SIGTERM asks the Save Changes question", dialog is not None, f"exit {proc.poll()}")
            check("the window stays open while asking", proc.poll() is None, "".join(lines))
            if dialog:
                check("the question is about Book1", dialog["title"] == "Save Changes?" and
                      dialog["values"].get("title") == "Book1", dialog)
                check("its buttons in order", [b["label"] for b in dialog["buttons"]] ==
                      ["Don't Save", "Cancel", "Save"], dialog["buttons"])
                shot = send(env, port, "ui.screenshot")
                check("a screenshot of the question", "base64" in shot, shot)
                if KEEP_SHOT and "base64" in shot:
                    Path(KEEP_SHOT).write_bytes(base64.b64decode(shot["base64"]))
                check("Cancel is pressed", press(env, port, dialog, "Cancel"), dialog)
                check("Cancel closes the question", wait_for(lambda: question(env, port) is None))
                # A window that went on to close would draw no frame after the question.
                drew = proc.poll() is None and drawn(lambda method, params=None: send(env, port, method, params))
                check("Cancel keeps the window open", drew and proc.poll() is None, f"exit {proc.poll()}")
                state = send(env, port, "ui.inspect")
                check("and the workbook modified", state.get("documents", [{}])[0].get("dirty") is True, state)
                cell = send(env, port, "cell.get", {"cell": "A1"})
                check("with its edit", cell.get("value") == 5, cell)

            proc.send_signal(signal.SIGINT)
            dialog = wait_for(lambda: proc.poll() is None and settled_question(env, port), 15)
            check("SIGINT asks again", dialog is not None, f"exit {proc.poll()}")
            if dialog:
                check("Don't Save is pressed", press(env, port, dialog, "Don't Save"), dialog)
            try:
                code = proc.wait(timeout=30)
            except subprocess.TimeoutExpired:
                code = None
            check("Don't Save lets the window close normally", code == 0, f"{code} {''.join(lines)}")
        finally:
            if proc.poll() is None:
                proc.kill()
    print(f"{passed} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
