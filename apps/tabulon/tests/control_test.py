#!/usr/bin/env python3
"""The control channel end to end: the real program under a virtual X server, driven through
`tabulon-cli send` and `tabulon-cli mcp --connect`.
Arguments: the tabulon executable, the tabulon-cli executable, a workbook to open, and
optionally a path where the screenshot taken through the channel is kept for viewing."""
import base64
import json
import os
import re
import socket
import struct
import subprocess
import sys
import tempfile
import threading
from pathlib import Path

from window_session import wait_for

EXE, CLI, BOOK = sys.argv[1], sys.argv[2], sys.argv[3]
KEEP_SHOT = sys.argv[4] if len(sys.argv) > 4 else None
failures = []
passed = 0


def check(name, condition, detail=""):
    global passed
    if condition:
        passed += 1
    else:
        failures.append(f"{name}: {detail}")
        print(f"FAILED {name}: {detail}", file=sys.stderr)


def env_for(appdata):
    env = {k: v for k, v in os.environ.items() if k not in ("TABULON_NO_PREFS", "TABULON_LOG", "TABULON_CONTROL_PORT")}
    env["APPDATA"] = str(appdata)
    return env


class Program:
    """The window with its control channel on a port the system picks, read from standard error."""

    def __init__(self, appdata, *args, log=None):
        env = env_for(appdata)
        if log:
            env["TABULON_LOG"] = log
        self.proc = subprocess.Popen([EXE, "--control", "0", *args], env=env, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.PIPE, text=True)
        self.err = []
        self.port = None
        self.ready = threading.Event()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.proc.stderr:
            self.err.append(line)
            found = re.search(r"control channel listening on 127\.0\.0\.1:(\d+)", line)
            if found:
                self.port = int(found.group(1))
            if self.port and "graphics: running on OpenGL" in "".join(self.err):
                self.ready.set()
        self.ready.set()

    def stderr(self):
        return "".join(self.err)


def send(env, port, method, params=None):
    args = [CLI, "send", str(port), method] + ([json.dumps(params)] if params is not None else [])
    done = subprocess.run(args, env=env, capture_output=True, text=True, timeout=90)
    try:
        result = json.loads(done.stdout) if done.returncode == 0 else None
    except json.JSONDecodeError:
        result = None
    return done.returncode, result, done.stderr


def png_size(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", data[16:24])


def main():
    with tempfile.TemporaryDirectory() as tmp:
        env = env_for(tmp)
        program = Program(tmp, BOOK, log="trace")
        check("listening line names the bound port", program.ready.wait(60) and program.port not in (None, 0),
              program.stderr())
        port = program.port
        if not port:
            program.proc.kill()
            print(f"{passed} passed, {len(failures)} failed")
            return 1
        token_file = Path(tmp) / "Tabulon" / "logs" / f"control-{port}.token"
        check("token file for the user alone", token_file.exists() and (token_file.stat().st_mode & 0o777) == 0o600,
              str(token_file))
        check("token and log folder for the user alone", (token_file.parent.stat().st_mode & 0o777) == 0o700,
              oct(token_file.parent.stat().st_mode))
        token = token_file.read_text().strip()

        code, result, err = send(env, port, "document.inspect")
        check("document.inspect shows the workbook", code == 0 and isinstance(result, dict) and
              Path(BOOK).name in json.dumps(result), f"{code} {err} {result}")

        def window_size():
            code, result, _ = send(env, port, "ui.inspect")
            return result["window"] if code == 0 else None

        code, _, err = send(env, port, "ui.resize", {"width": 100})
        check("the window keeps its minimum size", wait_for(lambda: window_size() == [640, 420]), f"{err} {window_size()}")
        send(env, port, "ui.resize", {"width": 1440, "height": 900})
        check("the window takes a size asked for", wait_for(lambda: window_size() == [1440, 900]), window_size())

        code, _, err = send(env, port, "ui.edit.begin", {"text": "42"})
        check("ui.edit.begin", code == 0, err)
        code, result, err = send(env, port, "ui.inspect")
        check("snapshot shows the editor", code == 0 and result["editor"]["text"] == "42" and result["mode"] == "Enter",
              f"{err} {result}")
        check("snapshot holds the grid once drawn", code == 0 and isinstance(result["grid"], list), f"{result}")
        code, _, err = send(env, port, "ui.edit.commit", {"move": "none"})
        check("ui.edit.commit", code == 0, err)
        code, result, err = send(env, port, "cell.get", {"cell": "A1"})
        check("cell.get shows the committed value", code == 0 and result.get("value") == 42, f"{err} {result}")

        code, result, err = send(env, port, "ui.screenshot")
        size = None
        if code == 0:
            png = base64.b64decode(result["base64"])
            size = png_size(png)
            if KEEP_SHOT:
                Path(KEEP_SHOT).write_bytes(png)
        check("screenshot decodes to a PNG of its size",
              size is not None and size == (result["width"], result["height"]), f"{err} {size}")

        # The window's own frame history: cleared, then counting the frames a few key presses
        # draw, each with its wall time and our CPU time.
        send(env, port, "ui.inspect", {"resetFrames": True})
        for key in ["ArrowDown", "ArrowUp"] * 3:
            send(env, port, "ui.key", {"key": key})

        def frames_drawn():
            code, result, _ = send(env, port, "ui.inspect")
            return result["perf"]["frames"] if code == 0 else {}
        # One frame a key at least; a request after the keys is answered once they have been taken.
        frames = wait_for(lambda: (f := frames_drawn()).get("count", 0) >= 6 and f) or frames_drawn()
        err = ""
        check("the frame history counts the frames drawn since it was cleared",
              frames.get("count", 0) >= 6 and 0 < frames["medianMs"] <= frames["p95Ms"] <= frames["maxMs"] and
              0 < frames["cpuMedianMs"], f"{err} {frames}")

        # Without the token the window refuses and says why.
        with socket.create_connection(("127.0.0.1", port), timeout=10) as raw:
            raw.sendall(b'{"id":1,"method":"cell.get","params":{"cell":"A1"}}\n')
            reply = json.loads(raw.makefile().readline())
        check("a request without the token is refused", reply.get("ok") is False and "token" in reply.get("error", "") and
              "id" not in reply, reply)

        # A number past the double range, before any token: refused as bad JSON, and the window
        # lives on and answers its owner.
        with socket.create_connection(("127.0.0.1", port), timeout=10) as raw:
            raw.sendall(b'{"id":1e400}\n')
            reply = json.loads(raw.makefile().readline())
        check("1e400 without the token is refused", reply.get("ok") is False and
              "number out of range at line 1 column 11" in reply.get("error", ""), reply)
        code, result, err = send(env, port, "cell.get", {"cell": "A1"})
        check("the window answers after 1e400", code == 0 and result.get("value") == 42, f"{code} {err} {result}")
        secret_value = "Zebra-7781-value"
        code, _, err = send(env, port, "cell.set", {"cell": "B7", "value": secret_value})
        check("cell.set of the value kept from the log", code == 0, err)

        # The MCP server bridged to the window.
        mcp = subprocess.Popen([CLI, "mcp", "--connect", str(port)], env=env, stdin=subprocess.PIPE,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        requests = [
            {"jsonrpc": "2.0", "id": 1, "method": "initialize",
             "params": {"protocolVersion": "2025-06-18", "capabilities": {}, "clientInfo": {"name": "t", "version": "1"}}},
            {"jsonrpc": "2.0", "method": "notifications/initialized"},
            {"jsonrpc": "2.0", "id": 2, "method": "tools/call", "params": {"name": "get_cell", "arguments": {"cell": "A1"}}},
        ]
        out, mcp_err = mcp.communicate("".join(json.dumps(r) + "\n" for r in requests), timeout=90)
        replies = [json.loads(line) for line in out.splitlines() if line.strip()]
        tool = next((r for r in replies if r.get("id") == 2), {})
        check("mcp --connect reads the window's cell", "42" in json.dumps(tool.get("result", {})) and
              not tool.get("result", {}).get("isError"), f"{out} {mcp_err}")

        # The edit above is discarded: a forced quit asks nothing.
        code, result, err = send(env, port, "app.quit", {"force": True})
        check("app.quit answers", code == 0, err)
        try:
            exit_code = program.proc.wait(timeout=30)
        except subprocess.TimeoutExpired:
            program.proc.kill()
            exit_code = None
        check("app.quit exits 0", exit_code == 0, f"{exit_code} {program.stderr()}")
        check("the token file goes with the window", not token_file.exists(), str(token_file))
        # The log, readable by others, never holds what requests carried.
        log_text = (Path(tmp) / "Tabulon" / "logs" / "tabulon.log").read_text(errors="replace")
        check("the log was written", "control channel listening" in log_text, log_text[:500])
        for name, secret in [("token", token), ("cell value", secret_value)]:
            check(f"the {name} reaches neither log nor standard error",
                  secret not in log_text and secret not in program.stderr(), name)

    print(f"{passed} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
