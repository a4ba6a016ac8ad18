"""The real window of a window test: the program started on a workbook (or none) with its control channel
on a port the system picks (read from its standard error), a `send` that calls a control
method through tabulon-cli, and a quit at the end that discards any changes unasked.

    with window_session(EXE, CLI, BOOK) as send:
        state = send("ui.inspect")
"""
import base64
import contextlib
import json
import os
import re
import subprocess
import sys
import tempfile
import threading
import time

from png_read import png_pixels


@contextlib.contextmanager
def window_session(exe, cli, book, launch=None, prefs=None, environment=None):
    """`launch`, when given, takes the place of the workbook on the command line; `prefs`, when
    given, is the preference folder (kept, so a second session starts from what the first left);
    `environment` sets variables for the program (None: starts it without one). What the program
    writes on standard error is kept in `send.stderr`, a list of lines."""
    with (contextlib.nullcontext(prefs) if prefs else tempfile.TemporaryDirectory()) as appdata:
        env = {k: v for k, v in os.environ.items()
               if k not in ("TABULON_NO_PREFS", "TABULON_LOG", "TABULON_CONTROL_PORT")}
        env["APPDATA"] = appdata
        for name, value in (environment or {}).items():
            if value is None:
                env.pop(name, None)
            else:
                env[name] = value
        proc = subprocess.Popen([exe, "--control", "0", *(launch or ([book] if book else []))], env=env, stdout=subprocess.DEVNULL,
                                stderr=subprocess.PIPE, text=True)
        port = []
        said = []
        ready = threading.Event()

        def read_stderr():
            for line in proc.stderr:
                said.append(line.rstrip("\n"))
                found = re.search(r"listening on 127\.0\.0\.1:(\d+)", line)
                if found:
                    port.append(int(found.group(1)))
                    ready.set()
            ready.set()

        threading.Thread(target=read_stderr, daemon=True).start()
        ready.wait(60)
        if not port:
            proc.kill()
            raise SystemExit("the program announced no control port")

        def send(method, params=None, timeout=90):
            done = subprocess.run([cli, "send", str(port[0]), method, json.dumps(params or {})], env=env,
                                  capture_output=True, text=True, timeout=timeout)
            if done.returncode != 0:
                raise RuntimeError(f"{method}: {done.stderr}")
            return json.loads(done.stdout)

        send.process = proc  # for a test that signals the program
        send.stderr = said
        try:
            yield send
            if proc.poll() is None:  # a test may have closed the window itself
                send("app.quit", {"force": True})
            proc.wait(30)
        finally:
            if proc.poll() is None:
                proc.kill()


def screenshot(send, keep=None):
    """The window's screenshot as (width, height, pixel); also written to the file `keep`, when
    given, for a person to look at."""
    png = base64.b64decode(send("ui.screenshot")["base64"])
    if keep:
        with open(keep, "wb") as out:
            out.write(png)
    return png_pixels(png)


def active_cell(send):
    """The active cell's address, "B3"."""
    return send("cell.get", {}).get("cell")


def cell_value(send, cell):
    """A cell's value as the control channel gives it."""
    return send("cell.get", {"cell": cell}).get("value")


def wait_for(probe, timeout=10.0):
    """Polls until the probe holds (input lands over a few frames), or the deadline passes;
    returns its last value. A probe is a request or two, so a poll comes about a frame apart."""
    end = time.time() + timeout
    value = probe()
    while not value and time.time() < end:
        time.sleep(0.02)
        value = probe()
    return value


def frame_count(send):
    """The frames the window has drawn since it started (or since `resetFrames`)."""
    return send("ui.inspect")["perf"]["frames"]["count"]


def drawn(send, timeout=10.0):
    """Waits for a frame drawn after every request sent so far: one that laid out and painted
    what they changed (a column's new width, a new workbook's grid, a table's buttons), once the
    input they queued has been taken, a batch a frame. An idle window draws no frame, so a
    request that changes nothing but, as every such request does, asks for one makes sure a
    frame comes."""
    if not wait_for(lambda: not send("ui.inspect").get("inputPending"), timeout):
        return False
    count = frame_count(send)
    send("ui.set")
    return wait_for(lambda: frame_count(send) > count, timeout)


def typing_into_field(send, timeout=10.0):
    """Waits until a text field has the keyboard, so keys sent next are typed into it: a field
    clicked, or opened with the keyboard in it, takes it a frame later. Read once the click
    that was to give it the keyboard has been taken, not from a field that had it before."""
    return wait_for(lambda: (s := send("ui.inspect")) and not s.get("inputPending") and s.get("textField"), timeout)


# The longest the window counts two presses at one place as a double click (the grid's time;
# the toolkit's own is shorter). It is a time, not a state: a click that must count on its own,
# at the place of the last one, is made once it has passed. Load can only lengthen it.
DOUBLE_CLICK_S = 0.45


def past_double_click_time():
    time.sleep(DOUBLE_CLICK_S + 0.05)


def settled(send, probe, timeout=10.0):
    """The probe's value once the window has drawn it where it stays: the same before and after
    the next frame (a window placing itself, a list shrinking to its matches, moves over its first
    frames), or with no frame coming, the window having nothing left to draw."""
    def frames():
        return send("ui.inspect")["perf"]["frames"]["count"]

    def once():
        count = frames()
        before = probe()
        if not before:
            return None
        wait_for(lambda: frames() > count, 1.0)
        after = probe()
        return after if after == before else None

    return wait_for(once, timeout)


_failures = []


def check(name, condition, detail=""):
    """Records a failed check and goes on, so one run reports every fault it sees."""
    if not condition:
        _failures.append(f"{name}: {detail}")
        print(f"FAILED {name}: {detail}", file=sys.stderr)


def near(pixel, colour, tolerance=2):
    """Whether a screenshot pixel has the colour, ignoring alpha and rounding in the painter."""
    return all(abs(a - b) <= tolerance for a, b in zip(pixel[:3], colour[:3]))


def finish():
    if _failures:
        sys.exit(f"{len(_failures)} checks failed")


def controls(send, role):
    """The controls of the last frame with this role."""
    return [c for c in send("ui.controls") if c["role"] == role]


def control(send, role, label):
    """The control with this role and label (spaces around it and line breaks in it ignored), or None."""
    found = [c for c in controls(send, role) if c["label"].strip().replace("\n", " ") == label]
    return found[0] if found else None


def click_control(send, c):
    """A click at the middle of a control."""
    x, y, w, h = c["rect"]
    send("ui.click", {"x": x + w / 2, "y": y + h / 2})


def choose(send, role, label):
    """Waits for the control and clicks it; a check fails when it does not show."""
    found = wait_for(lambda: control(send, role, label))
    check(f"{label} shown", found is not None, [c["label"] for c in controls(send, role)])
    if found:
        click_control(send, found)
    return found
