#!/usr/bin/env python3
"""Runs a command on a virtual X server of its own, so window tests can run side by side.

Usage: xvfb.py [--screen WxHxD] -- COMMAND ARGS...
The server picks a free display number itself and reports it once it takes connections
(-displayfd), which leaves no window between choosing a number and starting, as there is when
two servers are started at once by number. The command's exit status is this one's.
"""
import os
import subprocess
import sys


def main(argv):
    screen = "1600x1000x24"
    if argv[:1] == ["--screen"]:
        screen, argv = argv[1], argv[2:]
    if argv[:1] == ["--"]:
        argv = argv[1:]
    if not argv:
        print("usage: xvfb.py [--screen WxHxD] -- COMMAND ARGS...", file=sys.stderr)
        return 2
    read_end, write_end = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", screen, "-nolisten", "tcp", "-noreset"],
        pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    os.close(write_end)
    with os.fdopen(read_end, "rb") as numbers:
        number = numbers.readline().strip().decode()
    try:
        if not number.isdigit():
            server.kill()
            _, errors = server.communicate()
            sys.stderr.write("xvfb.py: the virtual X server did not start\n" + errors.decode(errors="replace"))
            return 1
        return subprocess.call(argv, env=dict(os.environ, DISPLAY=":" + number))
    finally:
        if server.poll() is None:
            server.terminate()
            try:
                server.wait(timeout=10)
            except subprocess.TimeoutExpired:
                server.kill()
                server.wait()


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
