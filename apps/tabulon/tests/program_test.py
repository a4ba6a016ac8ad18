#!/usr/bin/env python3
"""The desktop program as a user starts it: version, log file, renderer fallback, signals.
Runs on a virtual X server (tests/xvfb.py); argument: the tabulon executable."""
import json
import os
import signal
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

EXE = sys.argv[1]
VERSION = "Merrow Tessel 0.8.0\n"
FALLBACK = "the renderer didn't start on gl3"
failures = []
passed = 0


def check(name, condition, detail=""):
    global passed
    if condition:
        passed += 1
    else:
        failures.append(f"{name}: {detail}")
        print(f"FAILED {name}: {detail}", file=sys.stderr)


def env_for(appdata, **extra):
    env = {k: v for k, v in os.environ.items()
           if k not in ("TABULON_GRAPHICS", "MESA_GL_VERSION_OVERRIDE", "TABULON_NO_PREFS", "TABULON_LOG")}
    env["APPDATA"] = str(appdata)
    env.update(extra)
    return env


def log_of(appdata, name="tabulon.log"):
    path = Path(appdata) / "Tabulon" / "logs" / name
    return path.read_text() if path.exists() else ""


def run_until_drawn(appdata, sig=signal.SIGTERM, **extra):
    """Starts the program, waits for its renderer line on standard error (which the log gets
    too, when it writes one), then sends `sig`."""
    proc = subprocess.Popen([EXE], env=env_for(appdata, **extra), stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            text=True)
    said = {"out": [], "err": []}
    renderer = threading.Event()

    def read(stream, lines):
        for line in stream:
            lines.append(line)
            if "graphics: running on OpenGL" in line:
                renderer.set()

    readers = [threading.Thread(target=read, args=(stream, said[name]), daemon=True)
               for name, stream in (("out", proc.stdout), ("err", proc.stderr))]
    for reader in readers:
        reader.start()
    # Under the sanitizers, beside a full test run, the first frame can take well over 30 s.
    deadline = time.monotonic() + 120
    while proc.poll() is None and not renderer.wait(0.1) and time.monotonic() < deadline:
        pass
    if proc.poll() is None:
        proc.send_signal(sig)
    try:
        proc.wait(20)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()
    for reader in readers:
        reader.join(10)
    return proc.returncode, "".join(said["out"]), "".join(said["err"])


def main():
    with tempfile.TemporaryDirectory() as tmp:
        for args in (["-V"], ["--sample", "-V"], ["x.xlsx", "--version"]):
            done = subprocess.run([EXE, *args], env=env_for(tmp), capture_output=True, text=True, timeout=30)
            check(f"version {args}", done.returncode == 0 and done.stdout == VERSION and done.stderr == "",
                  repr((done.returncode, done.stdout, done.stderr)))
        check("version writes no log", not (Path(tmp) / "Tabulon").exists())
        for args in (["--help"], ["-h"], ["x.xlsx", "--help"]):
            done = subprocess.run([EXE, *args], env=env_for(tmp), capture_output=True, text=True, timeout=30)
            check(f"help {args}", done.returncode == 0 and done.stdout.startswith("Merrow Tessel: the spreadsheet "
                  "window\n\nusage:\n  tabulon [FILE]...") and done.stderr == "",
                  repr((done.returncode, done.stdout, done.stderr)))

    # Without a display the error says how to get one, and what failed to open is said too.
    with tempfile.TemporaryDirectory() as tmp:
        env = {k: v for k, v in env_for(tmp).items() if k != "DISPLAY"}
        done = subprocess.run([EXE, "nosuch.xlsx"], env=env, capture_output=True, text=True, timeout=30, cwd=tmp)
        check("no display [status]", done.returncode == 1, done.returncode)
        check("no display [message]", done.stderr.endswith("Error: no display: set DISPLAY, or run under xvfb-run\n"),
              done.stderr)
        check("no display [open error]", "ERROR [main] tabulon::ui: nosuch.xlsx: No such file or directory" in
              done.stderr and "nosuch.xlsx: No such file or directory" in log_of(tmp), done.stderr)

    with tempfile.TemporaryDirectory() as tmp:
        code, _, err = run_until_drawn(tmp)
        log = log_of(tmp)
        check("SIGTERM closes normally", code == 0, f"exit {code}: {err}")
        check("log names itself", "INFO  [main] tabulon: Merrow Tessel 0.8.0, log file " in log, log)
        check("no fallback on a good display", FALLBACK not in log, log)
        code, _, err = run_until_drawn(tmp, sig=signal.SIGINT)
        check("SIGINT closes normally", code == 0, f"exit {code}: {err}")
        check("second start rotates the log", "Merrow Tessel 0.8.0, log file" in log_of(tmp, "tabulon.1.log"))

    with tempfile.TemporaryDirectory() as tmp:
        code, _, err = run_until_drawn(tmp, LANG="fr_FR.UTF-8", LC_ALL="", LC_MESSAGES="")
        ui_path = Path(tmp) / "Tabulon" / "ui.json"
        check("preferences written at exit", code == 0 and ui_path.exists() and ui_path.with_name("prefs.json").exists(),
              f"exit {code}: {err}")
        if ui_path.exists():
            ui = json.loads(ui_path.read_text())
            check("ui.json holds all eleven members", len(ui) == 11, ui_path.read_text())
            check("a first start follows the system", ui.get("systemTheme") is True and ui.get("language") == "fr",
                  ui_path.read_text())
            check("no temporary file beside them", sorted(os.listdir(ui_path.parent)) == ["logs", "prefs.json", "ui.json"],
                  os.listdir(ui_path.parent))

    with tempfile.TemporaryDirectory() as tmp:
        folder = Path(tmp) / "Tabulon"
        folder.mkdir()
        (folder / "ui.json").write_text('{"dark": true}')
        code, _, err = run_until_drawn(tmp, TABULON_NO_PREFS="1")
        check("TABULON_NO_PREFS runs", code == 0, f"exit {code}: {err}")
        check("TABULON_NO_PREFS writes nothing", sorted(os.listdir(folder)) == ["ui.json"] and
              (folder / "ui.json").read_text() == '{"dark": true}', os.listdir(folder))

    with tempfile.TemporaryDirectory() as tmp:
        code, _, err = run_until_drawn(tmp, MESA_GL_VERSION_OVERRIDE="2.1")
        log = log_of(tmp)
        check("fallback runs", code == 0, f"exit {code}: {err}")
        check("one fallback line", log.count(FALLBACK) == 1 and "ERROR [main] tabulon: graphics: " in log, log)
        check("fallback runs on OpenGL 2.1", "graphics: running on OpenGL 2.1" in log, log)

    with tempfile.TemporaryDirectory() as tmp:
        done = subprocess.run([EXE], env=env_for(tmp, MESA_GL_VERSION_OVERRIDE="2.1", TABULON_GRAPHICS="gl3"),
                              capture_output=True, text=True, timeout=60)
        check("override is not retried", done.returncode == 1 and FALLBACK not in done.stderr, done.stderr)
        check("failure says Error:", any(line.startswith("Error: ") for line in done.stderr.splitlines()),
              done.stderr)
        check("override is logged", "graphics: TABULON_GRAPHICS override, backends gl3" in log_of(tmp))

    print(f"{passed} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
