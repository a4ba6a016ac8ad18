#!/usr/bin/env python3
"""Runs the README's example command lines, in order, as a newcomer would: once in a fresh
folder, and once in the checkout itself, where a newcomer most likely types them.

Every indented line that starts `./run.sh cli`, `mkdir ` or names a program under `build/` is
run with bash, each after the one before (a line may use what an earlier one wrote); each must
exit 0. Lines with a placeholder in capitals (ARGS, PORT, FILE), the lines that open a window
and the benchmarks (not built in every build, and they measure rather than show) are not run.
The checkout's run.sh runs the programs already built (TABULON_NO_BUILD=1) from the build
folder given.

In the checkout, what the lines write must leave the tests undisturbed: every file they add is
one git ignores, so `git status` lists nothing it did not list before. The folder they write
into is removed afterwards when it was not there before.

usage: readme_examples_test.py CHECKOUT BUILD_DIR
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

PLACEHOLDER = re.compile(r"\b(ARGS|PORT|METHOD|FILE|NAME|DIR)\b")
# The folder the README's lines write into, which .gitignore ignores.
EXAMPLES_FOLDER = "try"


def example_lines(readme):
    lines = []
    for raw in readme.splitlines():
        if not raw.startswith("    "):
            continue
        line = raw.strip()
        command = line.split("#", 1)[0]
        if not (command.startswith("./run.sh cli ") or command.startswith("build/apps/") or
                command.startswith("mkdir ")):
            continue
        if PLACEHOLDER.search(command):
            continue
        lines.append(line)
    return lines


def run_lines(lines, folder, checkout, build_dir, env):
    """Runs the lines in the folder; returns the number that failed."""
    failures = 0
    for line in lines:
        command = line
        if folder != checkout:
            command = command.replace("./run.sh", os.path.join(checkout, "run.sh"), 1)
        if command.startswith("build/"):
            command = os.path.join(build_dir, command[len("build/"):])
        done = subprocess.run(["bash", "-c", command], cwd=folder, env=env, capture_output=True, text=True,
                              timeout=120)
        status = "ok" if done.returncode == 0 else f"exit {done.returncode}"
        print(f"{status}: {line}")
        if done.returncode != 0:
            failures += 1
            print(done.stdout[-2000:], done.stderr[-2000:], sep="\n")
    return failures


def untracked_and_changed(checkout):
    """What `git status` lists in the checkout, or None when it is no git checkout."""
    if shutil.which("git") is None:
        return None
    done = subprocess.run(["git", "-C", checkout, "status", "--porcelain", "--untracked-files=all"],
                          capture_output=True, text=True)
    return set(done.stdout.splitlines()) if done.returncode == 0 else None


def main():
    checkout, build_dir = (os.path.abspath(p) for p in sys.argv[1:3])
    with open(os.path.join(checkout, "README.md"), encoding="utf-8") as f:
        lines = example_lines(f.read())
    if len(lines) < 5:
        print(f"only {len(lines)} example lines found in the README")
        return 1
    env = dict(os.environ, TABULON_NO_BUILD="1", TABULON_BUILD_DIR=build_dir, TABULON_NO_PREFS="1")
    print("in a fresh folder:")
    with tempfile.TemporaryDirectory() as folder:
        failures = run_lines(lines, folder, checkout, build_dir, env)

    print("in the checkout:")
    examples = os.path.join(checkout, EXAMPLES_FOLDER)
    had_examples = os.path.exists(examples)
    before = untracked_and_changed(checkout)
    try:
        failures += run_lines(lines, checkout, checkout, build_dir, env)
        after = untracked_and_changed(checkout)
        if before is None or after is None:
            print("not a git checkout: what the lines wrote is not compared with .gitignore")
        else:
            for entry in sorted(after - before):
                failures += 1
                print(f"the README's lines left a file git does not ignore: {entry}")
    finally:
        if not had_examples:
            shutil.rmtree(examples, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
