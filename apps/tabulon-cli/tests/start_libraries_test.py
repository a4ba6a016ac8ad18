#!/usr/bin/env python3
"""The font libraries a PDF's text needs are loaded by a PDF export only: a start that writes
no PDF does not map them (they cost every start about a millisecond and a half), while a PDF
export still finds them. ICU and zlib are linked in, and with --runtime-linked-in the C++
runtime too (not in a sanitized build, whose runtime needs the shared one), so no start loads
them (together a millisecond). The dynamic loader's own report (LD_DEBUG=libs) says what it
loaded.

Usage: start_libraries_test.py PATH_TO_TABULON_CLI SCRATCH_DIR [--runtime-linked-in]
"""
import os
import subprocess
import sys

CLI, OUT = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
BOOK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "data", "print_book.xlsx")
FONT_LIBRARIES = ("libfreetype.so", "libharfbuzz.so", "libharfbuzz-subset.so")
LINKED_IN = ("libicuuc.so", "libicui18n.so", "libicudata.so", "libz.so")
if "--runtime-linked-in" in sys.argv[3:]:
    LINKED_IN += ("libstdc++.so", "libgcc_s.so")


def loaded(args, names=FONT_LIBRARIES):
    env = dict(os.environ, LD_DEBUG="libs")
    done = subprocess.run([CLI, *args], capture_output=True, text=True, env=env)
    if done.returncode != 0:
        sys.exit(f"FAIL: {' '.join(args)} exited {done.returncode}: {done.stderr[-2000:]}")
    inits = [line for line in done.stderr.splitlines() if "calling init:" in line]
    return {name for name in names if any(name in line for line in inits)}


failures = []
at_start = loaded(["version"])
if at_start:
    failures.append(f"a bare start loaded {sorted(at_start)}")
if linked := loaded(["version"], LINKED_IN):
    failures.append(f"a bare start loaded {sorted(linked)}, which are linked in")
os.makedirs(OUT, exist_ok=True)
pdf = os.path.join(OUT, "start_libraries.pdf")
at_export = loaded(["convert", BOOK, pdf])
if at_export != set(FONT_LIBRARIES):
    failures.append(f"a PDF export loaded {sorted(at_export)} of {list(FONT_LIBRARIES)}")
for failure in failures:
    print("FAIL:", failure)
sys.exit(1 if failures else 0)
