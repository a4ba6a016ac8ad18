#!/usr/bin/env python3
"""End-to-end checks of the built tabulon-cli: exit status, standard output and standard error.

Usage: cli_test.py PATH_TO_TABULON_CLI XLSX_FIXTURE_DIR
Workbooks beyond the shared xlsx fixtures are made by the tool itself (`run ... --out`).
"""
import os
import subprocess
import sys
import tempfile

CLI, DATA = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
BOOK = os.path.join(DATA, "openpyxl_book.xlsx")
failures = []


def run(*args, cwd=None):
    done = subprocess.run([CLI, *args], capture_output=True, text=True, cwd=cwd)
    return done.returncode, done.stdout, done.stderr


def check(label, got, want):
    if got != want:
        failures.append(f"{label}:\n  got  {got!r}\n  want {want!r}")


def expect(args, status, stdout=None, stderr=None, cwd=None):
    code, out, err = run(*args, cwd=cwd)
    label = " ".join(args)
    check(label + " [status]", code, status)
    if stdout is not None:
        check(label + " [stdout]", out, stdout)
    if stderr is not None:
        check(label + " [stderr]", err, stderr)
    return out, err


_, usage_err = expect([], 1, stdout="")
usage = usage_err[len("tabulon-cli: "):-1]
check("usage first line", usage_err.splitlines()[0], "tabulon-cli: Merrow Tessel command line")
check("usage length", len(usage.splitlines()), 16)

# Dispatch and the shared argument parser.
for args, status, out, err in [
    (["version"], 0, "Merrow Tessel CLI 0.8.0\n", ""),
    (["--version", "extra"], 0, "Merrow Tessel CLI 0.8.0\n", ""),
    (["-V"], 0, "Merrow Tessel CLI 0.8.0\n", ""),
    (["help", "extra"], 0, usage + "\n", ""),
    (["Info"], 1, "", "tabulon-cli: unknown subcommand `Info`\n" + usage + "\n"),
    (["info"], 1, "", "tabulon-cli: missing <file>\n" + usage + "\n"),
    (["convert", "a.xlsx"], 1, "", "tabulon-cli: missing <out>\n" + usage + "\n"),
    (["info", "a.xlsx", "-x"], 1, "", "tabulon-cli: unexpected argument `-x`\n"),
    (["info", "a.xlsx", "--"], 1, "", "tabulon-cli: unexpected argument `--`\n"),
    (["convert", "a", "b.csv", "c"], 1, "", "tabulon-cli: unexpected argument `c`\n"),
    (["run", "x"], 1, "", "tabulon-cli: unexpected argument `x`\n"),
    (["cat", "a.xlsx", "--sheet"], 1, "", "tabulon-cli: --sheet needs a value\n"),
    (["info", "--json=1", "a.xlsx"], 1, "", "tabulon-cli: unknown option --json\n"),
    (["info", "--nosuch=3", "a.xlsx"], 1, "", "tabulon-cli: unknown option --nosuch\n"),
    (["info", "nosuch.xlsx"], 1, "", "tabulon-cli: nosuch.xlsx: No such file or directory\n"),
    (["send", "1", "m"], 1, "", "tabulon-cli: send is not available yet\n"),
    (["mcp"], 1, "", "tabulon-cli: mcp is not available yet\n"),
]:
    expect(args, status, out, err)

# A reader that stops early is a normal end.
pipe = subprocess.run(f"'{CLI}' functions | head -1; exit ${{PIPESTATUS[0]}}", shell=True, capture_output=True,
                      text=True, executable="/bin/bash")
check("functions | head -1 [status]", pipe.returncode, 0)
pipe = subprocess.run(f"'{CLI}' help | head -1; exit ${{PIPESTATUS[0]}}", shell=True, capture_output=True,
                      text=True, executable="/bin/bash")
check("help | head -1", (pipe.returncode, pipe.stdout, pipe.stderr), (0, "Merrow Tessel command line\n", ""))

# Any other write failure on standard output is reported.
with open("/dev/full", "w") as full:
    done = subprocess.run([CLI, "version"], stdout=full, stderr=subprocess.PIPE, text=True)
check("version > /dev/full", (done.returncode, done.stderr),
      (1, "tabulon-cli: can't write to stdout: No space left on device\n"))

# Inspection.
expect(["info", BOOK], 0, "openpyxl_book.xlsx\n* Data: used A1:B3, 6 cells\n  Second: used C3, 1 cells\n", "")
expect(["cat", BOOK], 0, "name         amount\ncafé & <co>     2.5\ntotal           2.5\n", "")
expect(["cat", BOOK, "--csv"], 0, "name,amount\ncafé & <co>,2.5\ntotal,2.5\n", "")
expect(["cat", BOOK, "--sheet=Data", "--range", "A1:A2"], 0, "name\ncafé & <co>\n", "")
for formula, want in [("1+2", "3\n"), ("=1+2", "3\n"), ("=1/0", "#DIV/0!\n"), ("=1/10", "0.1\n"),
                      ("=10^15", "1000000000000000\n"), ("=2>1", "TRUE\n"), ("SEQUENCE(2,2)", "1\t2\n3\t4\n")]:
    expect(["eval", formula], 0, want, "")
expect(["eval", "=1/0", "--json"], 0, '{"error":"#DIV/0!"}\n', "")
expect(["eval", "=SUM(B2:B3)", "--in", BOOK, "--sheet", "data"], 0, "5\n", "")
expect(["eval", "=1", "--in", BOOK, "--sheet", "9"], 1, "",
       "tabulon-cli: invalid parameters for `sheet`: no such sheet\n")
FORMULAS = os.path.join(DATA, "reader_formulas.xlsx")
expect(["info", FORMULAS], 0, "reader_formulas.xlsx\n* Calc: used A1:H8, 33 cells\n  Hidden (Hidden): used A1, 1 cells\n"
       "names:\n  Total =Calc!$D$1\n  Twice =LAMBDA(v,v*2)\n", "")
out, _ = expect(["info", os.path.join(DATA, "sheet_records.xlsx")], 0)
check("info tables and filter", "    filter A1:B10\n  Rules:" in out and "    table Sales A1:C6 (TableStyleMedium9)\n" in out,
      True)
check("info --json", '"activeSheet": 0,' in run("info", FORMULAS, "--json")[1], True)
# A --sheet of digits is a position unless a sheet has that name; a sign other than "+" makes it a name.
for sheet, status, want in [("+1", 0, "7\n"), ("hidden", 0, "7\n"), ("0", 0, ""), ("-1", 1, "")]:
    expect(["eval", "=A1", "--in", FORMULAS, "--sheet", sheet], status, None if status == 0 and not want else want)
out, err = expect(["commands", "--search", "SHEET"], 0)
check("commands positional search", run("commands", "sheet", "extra")[1], out)
check("commands count", err, f"{len(out.splitlines()) // 2} commands\n")
check("commands lists sheet.activate", "sheet.activate  Activate Sheet" in out, True)
out, err = expect(["functions", "--category", "mathtrig", "--search", "sqrtpi"], 0,
                  "SQRTPI(number)\n    MathTrig: Square root of the number times pi.\n", "1 functions\n")

with tempfile.TemporaryDirectory() as tmp:
    # convert: the output format is checked before the input is read.
    expect(["convert", "missing.xlsx", "out.pdf"], 1, "",
           "tabulon-cli: out.pdf: unknown output format (use .xlsx, .csv, .tsv, .json or .html)\n", cwd=tmp)
    expect(["convert", BOOK, "out.csv"], 0, "", None, cwd=tmp)
    check("convert csv", open(os.path.join(tmp, "out.csv"), encoding="utf-8").read().splitlines()[0], "name,amount")
    size = os.path.getsize(os.path.join(tmp, "out.csv"))
    expect(["convert", BOOK, "second.csv", "--sheet", "Second"], 0, "", None, cwd=tmp)
    check("convert --sheet", open(os.path.join(tmp, "second.csv")).read().strip(), "TRUE")
    expect(["convert", BOOK, "out.csv"], 0, "", f"wrote out.csv ({size} bytes)\n", cwd=tmp)
    expect(["convert", BOOK, "o.xls"], 1, "",
           "tabulon-cli: Legacy 97-2003 (.xls) is supported for import only. Save as .xlsx or another "
           "supported export format.\n", cwd=tmp)

    # Opening warnings go to standard error and do not stop the run.
    with open(os.path.join(tmp, "wide.csv"), "w") as f:
        f.write("1," * 16390 + "1\n")
    expect(["eval", "=1", "--in", "wide.csv"], 0, "1\n", "Warning: Fields past column 16,384 were not imported.\n",
           cwd=tmp)

    # run: steps, save, print; phases in fixed order whatever the option order.
    out, err = expect(["run", "--print", "used", "--out", "made.xlsx", "--cmd", 'cell.set={"cell":"A1","value":"5"}',
                       "--cmd", 'cell.set {"cell":"B2","value":"=A1*2"}', "--print", "B2"], 0, cwd=tmp)
    check("run output", out, '{"command":"cell.set","result":{"cell":"A1","value":"5"}}\n'
                             '{"command":"cell.set","result":{"cell":"B2","value":"10"}}\n5\n   10\n10\n')
    check("run wrote", err.startswith("wrote made.xlsx ("), True)
    expect(["cat", "made.xlsx", "--formulas"], 0, "5\n   =A1*2\n", "", cwd=tmp)
    expect(["run", "--quiet", "--in", "made.xlsx", "--cmd", "sheet.activate {\"sheet\": 0}", "--print", ""], 0,
           "5\n   10\n", "", cwd=tmp)
    # Line breaks, quotes and commas: one line in the table, quoted fields in CSV.
    awkward = ["run", "--quiet", "--cmd", 'range.setValues {"range":"A1:C1","values":[["a\\nb","say \\"hi\\"","x,y"]]}',
               "--cmd", 'cell.set {"cell":"A2","value":12}', "--print", "used"]
    expect(awkward, 0, 'a b  say "hi"  x,y\n 12\n', "")
    expect(awkward + ["--csv"], 0, '"a\nb","say ""hi""","x,y"\n12,,\n', "")
    # Trailing ellipses are dropped from labels in the listing, kept in JSON.
    expect(["commands", "file.saveas"], 0, None, "1 commands\n")
    check("label listing", run("commands", "file.saveas")[1].startswith("file.saveAs  Save As (File)"), True)
    check("label json", '"label": "Save As\u2026"' in run("commands", "file.saveas", "--json")[1], True)
    expect(["run", "--in", "a", "--sample", "b"], 1, "", "tabulon-cli: give --in or --sample, not both\n")
    expect(["run", "--cmd", "file.open={}"], 1, "", "tabulon-cli: step 1 (--cmd, file.open): invalid parameters "
           "for `file.open`: missing `path` or `base64`: programmatic calls never open dialogs\n")
    expect(["run", "--cmd", "file.saveAs"], 1, "", "tabulon-cli: step 1 (--cmd, file.saveAs): invalid parameters "
           "for `file.saveAs`: missing `path`: programmatic calls never open dialogs\n")
    with open(os.path.join(tmp, "script.txt"), "wb") as f:
        f.write(b'# set up\r\n\r\n// note\r\ncell.set {"cell":"A1","value":"1"}\r\nno.such\r\n')
    expect(["run", "--script", "script.txt"], 1, '{"command":"cell.set","result":{"cell":"A1","value":"1"}}\n',
           "tabulon-cli: step 2 (script.txt:5, no.such): unknown command `no.such`\n", cwd=tmp)
    with open(os.path.join(tmp, "bad.txt"), "w") as f:
        f.write('cell.set {"cell":"A1","value":"1"}\n\nx.y {bad\n')
    _, err = expect(["run", "--script", "bad.txt"], 1, "", cwd=tmp)
    check("bad script line", err.startswith("tabulon-cli: bad.txt:3: x.y: bad JSON params: "), True)

if failures:
    print("\n".join(failures))
    sys.exit(1)
print("all CLI checks passed")
