#!/usr/bin/env python3
"""A PivotTable made by command script survives a save and a reopen: its date row field keeps
its quarters, its report filter its selection, and its chart stays bound, so that it follows
the report when a field is taken away after the reopen.

Usage: pivot_round_trip_test.py TABULON_CLI SCRIPT.jsonl
"""
import json
import os
import subprocess
import sys
import tempfile

CLI, SCRIPT = (os.path.abspath(arg) for arg in sys.argv[1:3])
failures = []


def run(*args):
    done = subprocess.run([CLI, *args], capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit(f"{' '.join(args)} failed: {done.stderr}")
    return [json.loads(line) for line in done.stdout.splitlines() if line.startswith("{")]


def check(label, got, want):
    if got != want:
        failures.append(f"{label}:\n  got  {got!r}\n  want {want!r}")


def sheet(inspect, name):
    return next(s for s in inspect["sheets"] if s["name"] == name)


with tempfile.TemporaryDirectory() as folder:
    book = os.path.join(folder, "pivot.xlsx")
    made = run("run", "--script", SCRIPT, "--out", book)
    chart = next(step["result"] for step in made if step["command"] == "insert.pivotChart")
    check("chart series when made", chart["series"], 3)

    listed, inspect = (step["result"] for step in run("run", "--in", book, "--cmd", "pivot.list {}",
                                                        "--cmd", "document.inspect {}"))
    check("PivotTables", [p["name"] for p in listed], ["By Quarter"])
    pivot = listed[0]
    check("row field", [(f["field"], f["group"]) for f in pivot["rows"]], [("Date", "quarters")])
    check("column field", [f["field"] for f in pivot["columns"]], ["Region"])
    check("filter", pivot["filters"], [{"field": "Product", "report": True, "selected": ["Pen"]}])
    check("sheet order", [s["name"] for s in inspect["sheets"]], ["Sales Data", "Sheet1"])
    charts = sheet(inspect, "Sheet1")["charts"]
    check("chart", [(c["title"], c["series"]) for c in charts], [("Pens by quarter", 3)])

    # Still bound after the reopen: without the column field one series is left.
    *_, inspect = (step["result"] for step in run(
        "run", "--in", book, "--cmd", 'pivot.removeField {"pivot":"By Quarter","field":"Region","area":"columns"}',
        "--cmd", "document.inspect {}"))
    check("chart after the reopen", [c["series"] for c in sheet(inspect, "Sheet1")["charts"]], [1])

for failure in failures:
    print(failure)
sys.exit(1 if failures else 0)
