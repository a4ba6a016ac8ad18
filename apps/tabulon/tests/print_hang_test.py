#!/usr/bin/env python3
"""A print spooler that never answers, in the real window, through stand-in `lp` and `lpstat`
scripts first on PATH (spooler_stubs) that sleep for an hour: a job whose `lp` hangs is ended at
its time limit and the settings are free again; a second submit meanwhile says a job is already
being submitted; closing the window with a job on its way asks, the question goes when the job
ends, and Close Anyway closes it; a forced quit quits at once; a hanging `lpstat` gives up within
the discovery's limit, printing works after a refresh, and no spooler client outlives the
program. Arguments: the tabulon and tabulon-cli executables and a workbook to start on."""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from window_session import check, finish, settled, wait_for, window_session

EXE, CLI, BOOK = sys.argv[1:4]
JOB_LIMIT_S = 30  # the spooler's `lp` limit, as its message names it
# The program's spooler limits, shortened for this test alone: what is shown is the same, the
# waiting for a limit is not.
TIME_SCALE = 0.2
os.environ["TABULON_TEST_TIME_SCALE"] = str(TIME_SCALE)
JOB_WAIT_S = JOB_LIMIT_S * TIME_SCALE
DISCOVERY_WAIT_S = 15 * TIME_SCALE

work = tempfile.mkdtemp(prefix="tabulon_print_hang_")
stubs = os.path.join(os.path.dirname(os.path.abspath(__file__)), "spooler_stubs")
os.environ["PATH"] = stubs + os.pathsep + os.environ.get("PATH", "")
os.environ["SPOOLER_STUB_DIR"] = work
NAV_WIDTH = 196


def running(pid_file):
    """Whether the stand-in whose process id the file holds still runs (a zombie does not)."""
    try:
        with open(pid_file) as f:
            pid = int(f.read())
        with open(f"/proc/{pid}/stat") as f:
            return ") Z " not in f.read()
    except (OSError, ValueError):
        return False


def hang(client, on):
    path = os.path.join(work, client + ".sleep")
    if on:
        with open(path, "w") as f:
            f.write("3600")
    elif os.path.exists(path):
        os.remove(path)


def print_page(send):
    """The File view's Print page once its printers are listed; the settings' report."""
    wait_for(lambda: send("ui.inspect").get("grid"), 60)
    send("command", {"command": "ui.backstage", "params": {"page": "print"}})
    wait_for(lambda: send("ui.inspect").get("backstage") == "print")
    return wait_for(lambda: (s := settings(send)) and not s["discovering"] and s, DISCOVERY_WAIT_S + 15)


def settings(send, params=None):
    return send("command", {"command": "ui.printSettings", "params": params or {}})


def click(send, role, label):
    found = wait_for(lambda: [c for c in send("ui.controls") if c["role"] == role and c["label"] == label
                              and c["rect"][0] >= NAV_WIDTH])
    if not found:
        return False
    x, y, w, h = found[0]["rect"]
    send("ui.click", {"x": x + w / 2, "y": y + h / 2})
    return True


def print_with_hanging_lp(send):
    """Clicks the Print tile with `lp` hanging; true once `lp` has the job."""
    if os.path.exists(os.path.join(work, "lp.pid")):
        os.remove(os.path.join(work, "lp.pid"))
    hang("lp", True)
    click(send, "button", "Print")
    return wait_for(lambda: running(os.path.join(work, "lp.pid")), 15)


def settled_dialog(send, name):
    """The dialog once two snapshots agree on where its buttons are (its first frame places it)."""
    def shown():
        dialog = send("ui.inspect").get("dialog") or {}
        return dialog if dialog.get("name") == name else None
    return settled(send, shown, 1.0)


def force_quit(send, what):
    """`app.quit` forced; true when the program ended within 10 s."""
    try:
        send("app.quit", {"force": True})
    except RuntimeError:
        pass  # it may go before it answers
    try:
        send.process.wait(10)
        return True
    except subprocess.TimeoutExpired:
        check(f"a forced quit quits {what}", False, "still running after 10 s")
        return False


def error_of(send, method, params=None):
    try:
        send(method, params)
        return None
    except RuntimeError as error:
        return str(error)


lp_pid = os.path.join(work, "lp.pid")
lpstat_pid = os.path.join(work, "lpstat.pid")
try:
    # A job whose lp never answers: refused again with the right reason, ended at its limit.
    with window_session(EXE, CLI, BOOK) as send:
        listed = print_page(send)
        check("the printers are listed", listed and listed["printer"] == "Front_Desk", listed)
        check("lp has the job", print_with_hanging_lp(send), os.listdir(work))
        check("the job is pending", settings(send)["busy"], settings(send))
        again = error_of(send, "command", {"command": "ui.printSubmit", "params": {}})
        check("a second submit says a job is already being submitted",
              again and "A print job is already being submitted." in again, again)
        locked = error_of(send, "command", {"command": "ui.printSettings", "params": {"copies": 2}})
        check("the settings wait for the job", locked and "wait for the active print submission" in locked, locked)
        ended = wait_for(lambda: (s := settings(send)) and not s["busy"] and s, JOB_WAIT_S + 20)
        check("the job ends at the spooler's time limit",
              ended and ended["status"] == "failed" and f"did not answer within {JOB_LIMIT_S} seconds" in ended["detail"],
              ended)
        check("the hanging lp was ended", not running(lp_pid), lp_pid)
        freed = settings(send, {"copies": 2})
        check("the settings are free again", freed.get("copies") == 2, freed)
        send("ui.message.dismiss")

        # A question about a job that ends meanwhile is withdrawn: there is nothing left to stop.
        check("lp has the job asked about", print_with_hanging_lp(send), os.listdir(work))
        send.process.send_signal(signal.SIGTERM)
        asked = wait_for(lambda: settled_dialog(send, "printPending"), 15)
        check("closing asks about the job", asked, send("ui.inspect").get("dialog"))
        with open(lp_pid) as f:
            os.killpg(int(f.read()), signal.SIGKILL)  # lp and its sleep: the job ends
        ended = wait_for(lambda: not settings(send)["busy"], 15)
        check("the job ends with its lp", ended, settings(send))
        withdrawn = wait_for(lambda: (send("ui.inspect").get("dialog") or {}).get("name") != "printPending", 5)
        check("the question about the ended job is withdrawn", withdrawn, send("ui.inspect").get("dialog"))
        check("and the window stays", send.process.poll() is None, "closed")
        send("ui.message.dismiss")

        # Closing while a job is on its way asks; Close Anyway closes and ends lp.
        check("lp has the second job", print_with_hanging_lp(send), os.listdir(work))
        send.process.send_signal(signal.SIGTERM)
        asked = wait_for(lambda: settled_dialog(send, "printPending"), 15)
        check("closing asks about the job on its way", asked, send("ui.inspect").get("dialog"))
        buttons = [b["label"] for b in (asked or {}).get("buttons", [])]
        check("the question offers Close Anyway and Cancel", buttons == ["Close Anyway", "Cancel"], buttons)
        for button in (asked or {}).get("buttons", []):
            if button["label"] == "Close Anyway":
                x, y, w, h = button["rect"]
                send("ui.click", {"x": x + w / 2, "y": y + h / 2})
        try:
            send.process.wait(20)
        except subprocess.TimeoutExpired:
            pass
        check("Close Anyway closes the window", send.process.poll() is not None, "still open")
        check("lp does not outlive the window", not running(lp_pid), lp_pid)

    # A forced quit with a job on its way quits at once.
    with window_session(EXE, CLI, BOOK) as send:
        print_page(send)
        check("lp has the third job", print_with_hanging_lp(send), os.listdir(work))
        force_quit(send, "with a job pending")
        check("lp does not outlive a forced quit", not running(lp_pid), lp_pid)
    hang("lp", False)

    # A hanging lpstat: the discovery gives up, a refresh once the spooler answers lists the
    # printers and a job prints; at exit no lpstat is left.
    hang("lpstat", True)
    with window_session(EXE, CLI, BOOK) as send:
        wait_for(lambda: send("ui.inspect").get("grid"), 60)
        send("command", {"command": "ui.backstage", "params": {"page": "print"}})
        check("lpstat hangs", wait_for(lambda: running(lpstat_pid), 15), os.listdir(work))
        gave_up = wait_for(lambda: not settings(send)["discovering"], DISCOVERY_WAIT_S + 10)
        check("the discovery gives up within its limit", gave_up, settings(send))
        hang("lpstat", False)
        settings(send, {"refresh": True})
        listed = wait_for(lambda: (s := settings(send)) and not s["discovering"] and s["printers"], 15)
        check("a refresh lists the printers once lpstat answers", listed, settings(send))
        click(send, "button", "Print")
        receipt = wait_for(lambda: settings(send)["status"] == "submitted", 15)
        check("and a job prints", receipt, settings(send))
        hang("lpstat", True)
        os.remove(lpstat_pid)
        settings(send, {"refresh": True})
        check("lpstat hangs again", wait_for(lambda: running(lpstat_pid), 15), os.listdir(work))
        force_quit(send, "while lpstat hangs")
        check("lpstat does not outlive the window", not running(lpstat_pid), lpstat_pid)
finally:
    shutil.rmtree(work, ignore_errors=True)

finish()
print("print hang: all checks passed")
