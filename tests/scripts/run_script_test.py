#!/usr/bin/env python3
"""Checks run.sh as a user's shell meets it: started from another folder with a relative path,
it runs the tool in the caller's folder, and its standard output is the tool's, byte for byte.

Usage: run_script_test.py RUN_SH TABULON_CLI BUILD_DIR WORKBOOK
A `cmake` of the test's own on PATH stands in for the build, so nothing is built: it says what
a build would say, and the test checks where that goes. Once the real cmake builds the folder,
which is built already, and must say nothing.
"""
import os
import shutil
import subprocess
import sys
import tempfile

RUN_SH, CLI, BUILD_DIR, WORKBOOK = (os.path.abspath(arg) for arg in sys.argv[1:5])
failures = []


def check(label, got, want):
    if got != want:
        failures.append(f"{label}:\n  got  {got!r}\n  want {want!r}")


# What the stand-in build prints when asked to build; the configure step's output is dropped.
FAKE_CMAKE = """#!/bin/sh
for arg in "$@"; do [ "$arg" = --build ] && {{ echo "$@" > "$0.args"; printf '%s\\n' {said}; exit {status}; }}; done
echo "-- Configuring done"
"""

with tempfile.TemporaryDirectory() as home:
    caller = os.path.join(home, "work", "here")
    os.makedirs(caller)
    shutil.copy(WORKBOOK, os.path.join(caller, "book.xlsx"))
    run_sh = os.path.relpath(RUN_SH, caller)
    fake_bin = os.path.join(home, "bin")
    os.makedirs(fake_bin)

    def run(args, env, cwd=caller):
        done = subprocess.run(args, capture_output=True, cwd=cwd, env=env)
        return done.returncode, done.stdout, done.stderr

    def with_fake_cmake(said, status=0):
        with open(os.path.join(fake_bin, "cmake"), "w") as script:
            script.write(FAKE_CMAKE.format(said=said, status=status))
        os.chmod(os.path.join(fake_bin, "cmake"), 0o755)
        return dict(os.environ, PATH=fake_bin + os.pathsep + os.environ["PATH"], TABULON_BUILD_DIR=BUILD_DIR)

    for args in (["version"], ["info", "book.xlsx"], ["info", "book.xlsx", "--json"], ["cat", "book.xlsx", "--csv"]):
        label = " ".join(args)
        want = run([CLI, *args], os.environ)
        check(label + " [tool status]", want[0], 0)
        # Nothing to build: the build says nothing and the output is the tool's alone.
        got = run([run_sh, "cli", *args], with_fake_cmake("'ninja: no work to do.'"))
        check(label + " [nothing to build]", got, want)
        got = run([run_sh, "cli", *args], dict(os.environ, TABULON_BUILD_DIR=BUILD_DIR, TABULON_NO_BUILD="1"))
        check(label + " [TABULON_NO_BUILD]", got, want)

    # What a build says goes to standard error, before the tool's own.
    status, out, err = run([run_sh, "cli", "version"], with_fake_cmake("'[1/2] Building x.o' '[2/2] Linking x'"))
    check("building [status]", status, 0)
    check("building [stdout]", out, run([CLI, "version"], os.environ)[1])
    check("building [stderr]", err, b"[1/2] Building x.o\n[2/2] Linking x\n")
    # Only the programs are built: the tests and benchmarks are ./test.sh's.
    with open(os.path.join(fake_bin, "cmake.args")) as said:
        check("building [targets]", said.read().split("--target")[-1].split(), ["tabulon", "tabulon-cli"])

    # A failed build stops there, and says why on standard error.
    status, out, err = run([run_sh, "cli", "version"], with_fake_cmake("'FAILED: x.o'", status=1))
    check("failed build [status]", status, 1)
    check("failed build [stdout]", out, b"")
    check("failed build [stderr]", err, b"FAILED: x.o\n")

    # The real build, once: on the built folder it has nothing to do and says nothing at all. A
    # stand-in passes the build to the real cmake and leaves the configuring out, since the tests
    # run from this folder; the setup stamp run.sh may write is put back as it was.
    real_cmake = shutil.which("cmake")
    # That holds only where both programs are current: a folder where only some targets were
    # built (a partial build by hand) would build them here, which says what it builds.
    dry_run = subprocess.run([real_cmake, "--build", BUILD_DIR, "--target", "tabulon", "tabulon-cli", "--", "-n"],
                             capture_output=True, text=True)
    current = dry_run.returncode == 0 and "no work to do" in dry_run.stdout
    if not current:
        print("run.sh: the programs in the build folder are not current; the real build's check is left out")
    with open(os.path.join(fake_bin, "cmake"), "w") as script:
        script.write(f'#!/bin/sh\nfor arg in "$@"; do [ "$arg" = --build ] && exec "{real_cmake}" "$@"; done\n')
    os.chmod(os.path.join(fake_bin, "cmake"), 0o755)
    stamp = os.path.join(BUILD_DIR, ".setup-stamp")
    kept = open(stamp, "rb").read() if os.path.exists(stamp) else None
    try:
        env = dict(os.environ, PATH=fake_bin + os.pathsep + os.environ["PATH"], TABULON_BUILD_DIR=BUILD_DIR)
        if current:
            check("real build, nothing to do", run([run_sh, "cli", "version"], env), run([CLI, "version"], os.environ))
    finally:
        if kept is None:
            if os.path.exists(stamp):
                os.remove(stamp)
        else:
            with open(stamp, "wb") as f:
                f.write(kept)

    # A relative build folder is the checkout's, wherever the caller is.
    relative = os.path.relpath(BUILD_DIR, os.path.dirname(RUN_SH))
    if not relative.startswith(".."):
        got = run([run_sh, "cli", "version"], dict(os.environ, TABULON_BUILD_DIR=relative, TABULON_NO_BUILD="1"))
        check("relative build folder", got, run([CLI, "version"], os.environ))

if failures:
    print("\n".join(failures))
    sys.exit(1)
print("run.sh: all checks passed")
