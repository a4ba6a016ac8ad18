#!/usr/bin/env python3
"""Runs `tabulon-cli check` over every .xlsx file of the fixture folders named below and
compares each file's outcome with check_fixtures.expected.

Usage: check_fixtures.py PATH_TO_TABULON_CLI SOURCE_ROOT

A file not listed there must open, match every cached value and survive the round trip. A
listed file must still show exactly the outcome recorded for it, so a mended writer or reader
shows up here as well as a new fault.
"""
import json
import os
import subprocess
import sys

CLI, ROOT = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
EXPECTED = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_fixtures.expected")


# Only these folders are read (not their subfolders): whatever else lies in the checkout,
# such as files a person made while trying the programs, is no fixture.
FOLDERS = [
    "apps/tabulon-cli/tests/data", "apps/tabulon/tests/data", "fuzz/corpus/xlsx_package", "fuzz/corpus/xlsx_reader",
    "fuzz/corpus/xlsx_round_trip", "libs/chart/tests/data", "libs/check/tests/data", "libs/xlsx/tests/data",
    "libs/xlsx/tests/data/encrypted", "libs/xlsx/tests/data/xls",
]


def fixtures():
    found = []
    for folder in FOLDERS:
        found += [os.path.join(folder, f) for f in os.listdir(os.path.join(ROOT, folder))
                  if f.lower().endswith(".xlsx") and os.path.isfile(os.path.join(ROOT, folder, f))]
    return sorted(found)


def outcome(file_report):
    if not file_report["opened"]:
        return "open-failed"
    parts = []
    if file_report["calc"]["mismatched"]:
        parts.append(f"mismatched={file_report['calc']['mismatched']}")
    if file_report["roundTrip"]["error"]:
        parts.append("round-trip-failed")
    if file_report["roundTrip"]["differing"]:
        parts.append("round-trip=" + ",".join(file_report["roundTrip"]["differing"]))
    return " ".join(parts) or "ok"


expected = {}
with open(EXPECTED, encoding="utf-8") as f:
    for line in f:
        line = line.strip()
        if line and not line.startswith("#"):
            path, _, result = line.partition(" ")
            expected[path] = result.strip()

paths = fixtures()
done = subprocess.run([CLI, "check", "--json", "--max-report", "3", *paths], cwd=ROOT, capture_output=True, text=True)
if done.returncode not in (0, 1):
    sys.exit(f"check failed with status {done.returncode}: {done.stderr}")
report = json.loads(done.stdout)
failures = []
for path, file_report in zip(paths, report["files"]):
    got = outcome(file_report)
    want = expected.get(path, "ok")
    if got != want:
        failures.append(f"{path}: got {got}, want {want}")
for path in sorted(set(expected) - set(paths)):
    failures.append(f"{path}: listed in check_fixtures.expected but not found")
if failures:
    print("\n".join(failures))
    sys.exit(1)
print(f"check: {len(paths)} fixtures as expected")
