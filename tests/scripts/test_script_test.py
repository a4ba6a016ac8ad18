#!/usr/bin/env python3
"""Checks that ./test.sh answers --help with its usage and refuses an argument it does not know,
in both cases before it installs, configures or builds anything.

Usage: test_script_test.py TEST_SH
The script runs from a copy in a folder of the test's own, beside stand-ins for the installer,
the cache set-up and cmake that note being called, so a run that did start stops at once.
"""
import os
import shutil
import stat
import subprocess
import sys
import tempfile

TEST_SH = os.path.abspath(sys.argv[1])
failures = []


def check(label, got, want):
    if got != want:
        failures.append(f"{label}:\n  got  {got!r}\n  want {want!r}")


STUB = "#!/bin/sh\necho \"$0\" >> \"{called}\"\nexit 1\n"

with tempfile.TemporaryDirectory() as folder:
    called = os.path.join(folder, "called.txt")
    shutil.copy(TEST_SH, os.path.join(folder, "test.sh"))
    os.makedirs(os.path.join(folder, "scripts"))
    os.makedirs(os.path.join(folder, "bin"))
    for stub in ["scripts/install-deps.sh", "scripts/ccache-env.sh", "bin/cmake", "bin/ctest"]:
        path = os.path.join(folder, stub)
        with open(path, "w") as f:
            f.write(STUB.format(called=called))
        os.chmod(path, stat.S_IRWXU)
    env = dict(os.environ, PATH=os.path.join(folder, "bin") + os.pathsep + os.environ["PATH"])

    def run(*args):
        done = subprocess.run([os.path.join(folder, "test.sh"), *args], capture_output=True, text=True, env=env,
                              timeout=60)
        return done.returncode, done.stdout, done.stderr

    for asked in ["--help", "-h"]:
        status, out, err = run(asked)
        check(asked + " [status]", status, 0)
        check(asked + " [usage]", out.splitlines()[:1], ["usage: ./test.sh"])
        check(asked + " [names TABULON_JOBS]", "TABULON_JOBS" in out, True)
        check(asked + " [fits 80 columns]", [line for line in out.splitlines() if len(line) > 80], [])
        check(asked + " [stderr]", err, "")
    status, out, err = run("--jobs=4")
    check("unknown argument [status]", status, 2)
    check("unknown argument [stdout]", out, "")
    check("unknown argument [stderr]", err.splitlines()[:2], ["test.sh: unknown argument --jobs=4", "usage: ./test.sh"])
    check("nothing started", os.path.exists(called) and open(called).read(), False)

if failures:
    print("\n".join(failures))
    sys.exit(1)
print("test.sh: all checks passed")
