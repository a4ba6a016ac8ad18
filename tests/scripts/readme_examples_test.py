#!/usr/bin/env python3
"""Runs the README's example command lines, in order, in a fresh folder, as a newcomer would.

Every indented line that starts `./run.sh cli` or names a program under `build/` is run with
bash in one new folder, each after the one before (a line may use what an earlier one wrote);
each must exit 0. Lines with a placeholder in capitals (ARGS, PORT, FILE), the lines that open
a window and the benchmarks (not built in every build, and they measure rather than show) are
not run. The checkout's run.sh runs the programs already built
(TABULON_NO_BUILD=1) from the build folder given.

usage: readme_examples_test.py CHECKOUT BUILD_DIR
"""
import os
import re
import subprocess
import sys
import tempfile

PLACEHOLDER = re.compile(r"\b(ARGS|PORT|METHOD|FILE|NAME|DIR)\b")


def example_lines(readme):
    lines = []
    for raw in readme.splitlines():
        if not raw.startswith("    "):
            continue
        line = raw.strip()
        command = line.split("#", 1)[0]
        if not (command.startswith("./run.sh cli ") or command.startswith("build/apps/")):
            continue
        if PLACEHOLDER.search(command):
            continue
        lines.append(line)
    return lines


def main():
    checkout, build_dir = (os.path.abspath(p) for p in sys.argv[1:3])
    with open(os.path.join(checkout, "README.md"), encoding="utf-8") as f:
        lines = example_lines(f.read())
    if len(lines) < 5:
        print(f"only {len(lines)} example lines found in the README")
        return 1
    env = dict(os.environ, TABULON_NO_BUILD="1", TABULON_BUILD_DIR=build_dir, TABULON_NO_PREFS="1")
    failures = 0
    with tempfile.TemporaryDirectory() as folder:
        for line in lines:
            command = line.replace("./run.sh", os.path.join(checkout, "run.sh"), 1)
            if command.startswith("build/"):
                command = os.path.join(build_dir, command[len("build/"):])
            done = subprocess.run(["bash", "-c", command], cwd=folder, env=env, capture_output=True, text=True,
                                  timeout=120)
            status = "ok" if done.returncode == 0 else f"exit {done.returncode}"
            print(f"{status}: {line}")
            if done.returncode != 0:
                failures += 1
                print(done.stdout[-2000:], done.stderr[-2000:], sep="\n")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
