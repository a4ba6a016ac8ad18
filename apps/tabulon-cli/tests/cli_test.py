#!/usr/bin/env python3
"""End-to-end checks of the built tabulon-cli: exit status, standard output and standard error.

Usage: cli_test.py PATH_TO_TABULON_CLI XLSX_FIXTURE_DIR
Workbooks beyond the shared xlsx fixtures are made by the tool itself (`run ... --out`).
"""
import base64
import json
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import threading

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
check("usage length", len(usage.splitlines()), 30)


def usage_of(word):
    """The subcommand's lines of the tool's usage: its synopsis and the lines continuing it."""
    lines, taken = [], False
    for text in usage.splitlines():
        if text.startswith("  tabulon-cli "):
            taken = text.split()[1] == word
        elif not text.startswith("   "):
            taken = False
        if taken:
            lines.append(text + "\n")
    return "".join(lines)


def short_usage(word):
    """What a missing argument of the subcommand prints after its message."""
    return f"usage:\n{usage_of(word)}(`tabulon-cli {word} --help` says more)"


# Every subcommand the usage lists answers --help and -h, wherever they stand, with its usage
# lines, what its options do and an example, on standard output; nothing is run.
subcommands = sorted({line.split()[1] for line in usage.splitlines() if line.startswith("  tabulon-cli ")})
check("subcommands listed", len(subcommands) >= 11, True)
for name in subcommands:
    for args in ([name, "--help"], [name, "-h"], [name, "nosuch.xlsx", "--json", "--help"]):
        code, out, err = run(*args)
        label = " ".join(args)
        check(label + " [status, stderr]", (code, err), (0, ""))
        lines = out.splitlines()
        check(label + " [usage line]", lines[:2], ["usage:", lines[1] if lines[1:2] and
                                                   lines[1].startswith(f"  tabulon-cli {name}") else "(missing)"])
        check(label + " [options]", any(line.startswith("options:") for line in lines), True)
        example = lines.index("example:") + 1 if "example:" in lines else len(lines)
        check(label + " [example]", lines[example:example + 1] != [] and
              lines[example].startswith(f"  tabulon-cli {name}"), True)
        check(label + " [lines wider than 80 columns]", [line for line in lines if len(line) > 80], [])
check("usage [lines wider than 80 columns]", [line for line in usage.splitlines() if len(line) > 80], [])
# The usage lines and the option list of run name its options alike.
run_help = run("run", "--help")[1]
check("run --help [option names]", [("--cmd 'ID {json}'" in part, "--script FILE " in part or "--script FILE]" in part)
                                    for part in run_help.split("options:")], [(True, True), (True, True)])

# Dispatch and the shared argument parser.
for args, status, out, err in [
    (["version"], 0, "Merrow Tessel CLI 0.8.0\n", ""),
    (["--version", "extra"], 0, "Merrow Tessel CLI 0.8.0\n", ""),
    (["-V"], 0, "Merrow Tessel CLI 0.8.0\n", ""),
    (["help", "extra"], 0, usage + "\n", ""),
    (["Info"], 1, "", "tabulon-cli: unknown subcommand `Info`\n" + usage + "\n"),
    (["info"], 1, "", "tabulon-cli: missing <file>\n" + short_usage("info") + "\n"),
    (["convert", "a.xlsx"], 1, "", "tabulon-cli: missing <out>\n" + short_usage("convert") + "\n"),
    (["info", "a.xlsx", "-x"], 1, "", "tabulon-cli: unexpected argument `-x`\n"),
    (["info", "a.xlsx", "--"], 1, "", "tabulon-cli: unexpected argument `--`\n"),
    (["convert", "a", "b.csv", "c"], 1, "", "tabulon-cli: unexpected argument `c`\n"),
    (["run", "x"], 1, "", "tabulon-cli: unexpected argument `x`\n"),
    (["cat", "a.xlsx", "--sheet"], 1, "", "tabulon-cli: --sheet needs a value\n"),
    (["info", "--json=1", "a.xlsx"], 1, "", "tabulon-cli: unknown option --json\n"),
    (["info", "--nosuch=3", "a.xlsx"], 1, "", "tabulon-cli: unknown option --nosuch\n"),
    (["info", "nosuch.xlsx"], 1, "", "tabulon-cli: nosuch.xlsx: No such file or directory\n"),
    (["send"], 1, "", "tabulon-cli: missing <port>\n" + short_usage("send") + "\n"),
    (["send", "7979"], 1, "", "tabulon-cli: missing <method>\n" + short_usage("send") + "\n"),
    (["send", "7979", "m", "{}", "extra"], 1, "", "tabulon-cli: unexpected argument `extra`\n"),
    (["mcp", "x"], 1, "", "tabulon-cli: unexpected argument `x`\n"),
    (["--threads", "4", "version"], 0, "Merrow Tessel CLI 0.8.0\n", ""),
    (["info", "a.xlsx", "--threads"], 1, "", "tabulon-cli: --threads needs a value\n"),
    (["info", "a.xlsx", "--threads", "0"], 1, "", "tabulon-cli: --threads needs a whole number from 1 to 64, not `0`\n"),
    (["info", "--threads=65", "a.xlsx"], 1, "", "tabulon-cli: --threads needs a whole number from 1 to 64, not `65`\n"),
    (["info", "--threads=2x", "a.xlsx"], 1, "", "tabulon-cli: --threads needs a whole number from 1 to 64, not `2x`\n"),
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
                      ("=10^15", "1E+15\n"), ("=1/3", "0.333333333\n"), ("=2>1", "TRUE\n"), ("SEQUENCE(2,2)", "1\t2\n3\t4\n")]:
    expect(["eval", formula], 0, want, "")
expect(["eval", "=1/0", "--json"], 0, '{"error":"#DIV/0!"}\n', "")
# A value shows as a cell holding the formula would show it; --json gives the value itself.
for formula, want in [("=DATE(2024,1,1)", "1/1/2024\n"), ("=DATE(2024,1,1)+7", "1/8/2024\n"),
                      ("=1+DATE(2024,1,1)", "45293\n"), ("=TIME(13,30,0)", "1:30 PM\n"),
                      ("=DATE(2024,1,1)+SEQUENCE(1,2)", "1/2/2024\t1/3/2024\n")]:
    expect(["eval", formula], 0, want, "")
expect(["eval", "=DATE(2024,1,1)", "--json"], 0, "45292.0\n", "")
# Text that is no formula is refused with the parser's reason.
expect(["eval", "=SUM("], 1, "", "tabulon-cli: There's a problem with this formula: unexpected end of formula\n")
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

# The JSON workbook form (fixtures of libs/jsonbook/tests/data, made by make_fixtures.py).
JSON_DATA = os.path.join(DATA, "..", "..", "..", "jsonbook", "tests", "data")
expect(["info", os.path.join(JSON_DATA, "minimal.json")], 0, "minimal.json\n* Sheet1: used (empty), 0 cells\n", "")
expect(["eval", "=Data!B4*2", "--in", os.path.join(JSON_DATA, "full.json")], 0, "401\n",
       "Warning: The store in the hidden name `_qx_scenarios` can't be read (EOF while parsing an object at line 1 "
       "column 16); it is kept as it was and saved unchanged.\n")
# A --sheet of digits is a position unless a sheet has that name; a sign other than "+" makes it a name.
for sheet, status, want in [("+1", 0, "7\n"), ("hidden", 0, "7\n"), ("0", 0, ""), ("-1", 1, "")]:
    expect(["eval", "=A1", "--in", FORMULAS, "--sheet", sheet], status, None if status == 0 and not want else want)
out, err = expect(["commands", "--search", "SHEET"], 0)
check("commands positional search", run("commands", "sheet", "extra")[1], out)
check("commands count", err, f"{len(out.splitlines()) // 2} commands\n")
check("commands lists sheet.activate", re.search(r"^sheet\.activate +Activate Sheet$", out, re.M) is not None, True)
# Shortcuts are shown with this platform's keys: the rows' "Cmd" is Ctrl here.
out, _ = expect(["commands", "file.save"], 0)
check("commands shortcut keys", "[Ctrl+S]" in out and "Cmd" not in out, True)
out, err = expect(["functions", "--category", "mathtrig", "--search", "sqrtpi"], 0,
                  "SQRTPI(number)\n    MathTrig: Square root of the number times pi.\n", "1 function\n")

# send and mcp: a stand-in for the desktop program's control channel answers on a loopback port.
class StandIn:
    def __init__(self):
        self.listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(4)
        self.port = self.listener.getsockname()[1]
        self.requests = []
        threading.Thread(target=self.serve, daemon=True).start()

    def serve(self):
        while True:
            conn, _ = self.listener.accept()
            with conn, conn.makefile("rwb") as stream:
                for line in stream:
                    request = json.loads(line)
                    self.requests.append(request)
                    reply = {"id": request["id"], "ok": True, "result": {"method": request["method"]}}
                    stream.write((json.dumps(reply) + "\n").encode())
                    stream.flush()


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


stand_in = StandIn()
expect(["send", str(stand_in.port), "document.inspect"], 0, '{\n  "method": "document.inspect"\n}\n', "")
check("send request", stand_in.requests[-1], {"id": 1, "method": "document.inspect", "params": {}})
expect(["send", f"127.0.0.1:{stand_in.port}", "app.open", '{"path": "a.xlsx"}'], 0, None, "")
check("send params", stand_in.requests[-1]["params"], {"path": "a.xlsx"})
_, err = expect(["send", "7979", "m", "{nope", "extra"], 1, "")
check("send bad JSON", err.startswith("tabulon-cli: bad JSON params: "), True)
closed = free_port()
expect(["send", str(closed), "ping"], 1, "", f"tabulon-cli: cannot connect to the Merrow Tessel app: nothing listens at "
       f"127.0.0.1:{closed} (start it with `tabulon --control {closed}`)\n")
expect(["mcp", "--connect", str(closed)], 1, "", f"tabulon-cli: cannot connect to the Merrow Tessel app: nothing listens "
       f"at 127.0.0.1:{closed} (start it with `tabulon --control PORT`)\n")
for port in ["abc", "70000"]:
    expect(["send", port, "ping"], 1, "", f"tabulon-cli: `{port}` is not a port number: give the port the app was "
           "started with (`tabulon --control PORT`), 1 to 65535, or 127.0.0.1:PORT, [::1]:PORT or localhost:PORT\n")
remote = ("tabulon-cli: `192.0.2.1:7979` is not on this machine: the control channel is reached through a loopback "
          "address only (a port number, 127.0.0.1:PORT, [::1]:PORT or localhost:PORT)\n")
expect(["send", "192.0.2.1:7979", "ping"], 1, "", remote)
expect(["mcp", "--connect", "192.0.2.1:7979"], 1, "", remote)


def mcp_session(args, *messages):
    done = subprocess.run([CLI, "mcp", *args], input="".join(json.dumps(m) + "\n" for m in messages),
                          capture_output=True, text=True)
    return done.returncode, [json.loads(line) for line in done.stdout.splitlines()], done.stderr


def read_a1(args):
    return mcp_session(args, {"jsonrpc": "2.0", "id": 1, "method": "tools/call",
                              "params": {"name": "read_range", "arguments": {"range": "A1"}}})


status, replies, err = read_a1(["--in", BOOK, "--sample", "budget"])
check("mcp --in wins", (status, json.loads(replies[0]["result"]["content"][0]["text"])["values"]), (0, [["name"]]))
check("mcp start-up line", err, "tabulon-cli: MCP server on stdio (headless (in-process engine, no window))\n")
check("mcp new workbook", json.loads(read_a1([])[1][0]["result"]["content"][0]["text"])["values"], [])
expect(["mcp", "--root", BOOK], 1, "", f"tabulon-cli: --root `{BOOK}` is not a folder\n")
status, replies, err = read_a1(["--connect", str(stand_in.port)])
check("mcp --connect", (status, replies[0]["result"]["isError"], stand_in.requests[-1]["method"],
                        stand_in.requests[-1]["params"]), (0, False, "sheet.read", {"dates": True, "range": "A1"}))
check("mcp --connect start-up line", err,
      f"tabulon-cli: MCP server on stdio (connected to the Merrow Tessel app at 127.0.0.1:{stand_in.port})\n")
# Nothing but replies on standard output, and nothing at all before the first request.
done = subprocess.run([CLI, "mcp"], input="", capture_output=True, text=True)
check("mcp without input", (done.returncode, done.stdout), (0, ""))

with tempfile.TemporaryDirectory() as tmp:
    # convert: the output format is checked before the input is read.
    expect(["convert", "missing.xlsx", "out.odt"], 1, "",
           "tabulon-cli: out.odt: unknown output format (use .xlsx, .csv, .tsv, .json, .html or .pdf)\n", cwd=tmp)
    # A .pdf name exports the printed pages.
    _, err = expect(["convert", BOOK, "out.pdf"], 0, "", None, cwd=tmp)
    check("convert pdf", open(os.path.join(tmp, "out.pdf"), "rb").read(5), b"%PDF-")
    pdf_line = re.compile(r"wrote (\S+) \((\d+) bytes, (\d+) pages?\)")
    check("convert pdf [which sheet]", err.splitlines()[:-1],
          ["Warning: only the sheet `Data` was written; --all-sheets writes every sheet, --sheet NAME picks another"])
    one = pdf_line.fullmatch(err.splitlines()[-1])
    check("convert pdf [one page]", err.splitlines()[-1].endswith(" bytes, 1 page)"), True)
    _, err = expect(["convert", BOOK, "all.pdf", "--all-sheets"], 0, "", None, cwd=tmp)
    every = pdf_line.fullmatch(err.strip())
    check("convert pdf --all-sheets", (one is not None, every is not None and int(every[3]) > int(one[3])), (True, True))
    expect(["convert", BOOK, "all.csv", "--all-sheets"], 1, "",
           "tabulon-cli: --all-sheets is for a .pdf output; all.csv is not one\n", cwd=tmp)
    expect(["convert", BOOK, "all.pdf", "--all-sheets", "--sheet", "Data"], 1, "",
           "tabulon-cli: give --sheet NAME or --all-sheets, not both\n", cwd=tmp)
    # A write that fails wrote no sheet, and says only why.
    expect(["convert", BOOK, os.path.join(tmp, "no-such-folder", "x.csv")], 1, "", None, cwd=tmp)
    check("convert into a missing folder", "was written" in run("convert", BOOK, os.path.join(tmp, "none", "x.csv"))[2],
          False)
    expect(["convert", BOOK, "out.csv"], 0, "", None, cwd=tmp)
    check("convert csv", open(os.path.join(tmp, "out.csv"), encoding="utf-8").read().splitlines()[0], "name,amount")
    size = os.path.getsize(os.path.join(tmp, "out.csv"))
    # The thread count changes how formulas are computed, never what they give.
    for threads in ("1", "8"):
        expect(["convert", BOOK, f"t{threads}.csv", "--threads", threads], 0, "", None, cwd=tmp)
    check("convert --threads 1 and 8", open(os.path.join(tmp, "t1.csv"), "rb").read(),
          open(os.path.join(tmp, "t8.csv"), "rb").read())
    expect(["convert", BOOK, "second.csv", "--sheet", "Second"], 0, "", None, cwd=tmp)
    check("convert --sheet", open(os.path.join(tmp, "second.csv")).read().strip(), "TRUE")
    # A file of one sheet says which sheet it holds.
    one_sheet = "Warning: only the sheet `{}` was written ({} holds one sheet); --sheet NAME picks another\n"
    expect(["convert", BOOK, "out.csv"], 0, "", one_sheet.format("Data", "CSV") + f"wrote out.csv ({size} bytes)\n",
           cwd=tmp)
    _, err = expect(["convert", BOOK, "out.html"], 0, "", None, cwd=tmp)
    check("convert html [warning]", err.splitlines()[0], one_sheet.format("Data", "HTML").rstrip("\n"))
    # The sheet --sheet chose needs no telling, in any one-sheet format.
    for output in ["second.html", "second.tsv", "second.pdf"]:
        _, err = expect(["convert", BOOK, output, "--sheet", "Second"], 0, "", None, cwd=tmp)
        check(f"convert {output} --sheet [no warning]", err.startswith("wrote "), True)
    # A workbook written as it was read keeps a thumbnail that still shows it; once changed, it may not.
    THUMB = os.path.join(DATA, "kept_thumbnail.xlsx")
    thumbnail_note = "Warning: the kept thumbnail may not show the workbook as it is now\n"
    _, err = expect(["convert", THUMB, "thumb.xlsx"], 0, "", None, cwd=tmp)
    check("convert xlsx with a thumbnail [no warning]", err.startswith("wrote "), True)
    _, err = expect(["run", "--in", THUMB, "--cmd", 'cell.set {"cell":"A1","value":"changed"}', "--out", "thumb2.xlsx", "--quiet"],
                    0, "", None, cwd=tmp)
    check("run --out of a changed workbook with a thumbnail [warning]", err.startswith(thumbnail_note), True)
    _, err = expect(["run", "--in", BOOK, "--out", "out.tsv"], 0, "", None, cwd=tmp)
    check("run --out tsv [warning]", err.splitlines()[0], "Warning: only the sheet `Data` was written (TSV holds one sheet)")
    _, err = expect(["convert", BOOK, "out.xlsx"], 0, "", None, cwd=tmp)
    check("convert xlsx [no warning]", err, "wrote out.xlsx (" + str(os.path.getsize(os.path.join(tmp, "out.xlsx"))) + " bytes)\n")
    expect(["convert", BOOK, "o.xls"], 1, "",
           "tabulon-cli: Legacy 97-2003 (.xls) files can't be written. Save as .xlsx or another supported export "
           "format.\n", cwd=tmp)

    # Convert never writes over its input, however the output path names it; the file stays as it was.
    shutil.copy(BOOK, os.path.join(tmp, "x.xlsx"))
    os.makedirs(os.path.join(tmp, "sub"), exist_ok=True)
    os.symlink("x.xlsx", os.path.join(tmp, "link.xlsx"))
    before = open(os.path.join(tmp, "x.xlsx"), "rb").read()
    for output in ["x.xlsx", "./x.xlsx", os.path.join(tmp, "x.xlsx"), "link.xlsx", "sub/../x.xlsx"]:
        expect(["convert", "x.xlsx", output], 1, "",
               f"tabulon-cli: {output} is the input file: convert writes a new file and leaves its input as it is; "
               "give another output path\n", cwd=tmp)
    expect(["convert", "link.xlsx", "x.xlsx"], 1, "", None, cwd=tmp)
    check("convert onto its input [file unchanged]", open(os.path.join(tmp, "x.xlsx"), "rb").read(), before)

    # eval shows the value under the number format of the cell it is computed at.
    expect(["run", "--cmd", 'cell.set {"cell":"B2","input":"50%"}', "--out", "percent.xlsx", "--quiet"], 0, "", None,
           cwd=tmp)
    expect(["eval", "=1/4", "--in", "percent.xlsx", "--cell", "B2"], 0, "25%\n", "", cwd=tmp)
    expect(["eval", "=1/4", "--in", "percent.xlsx", "--cell", "B2", "--json"], 0, "0.25\n", "", cwd=tmp)

    # Every step gets its line, one without a result too; a print's line names its job and pages
    # and leaves the document itself in the file it wrote.
    out, _ = expect(["run", "--cmd", "window.activate {\"index\":0}", "--cmd", 'file.print {"path":"p.pdf"}'],
                    0, None, "", cwd=tmp)
    check("run prints each step", out.splitlines(), [
        '{"command":"window.activate","result":null}',
        '{"command":"file.print","result":{"bytes":%d,"job":"Book1","pages":1,"path":"p.pdf","warnings":[]}}'
        % os.path.getsize(os.path.join(tmp, "p.pdf"))])

    # A file that is no workbook is refused with its kind named, by every subcommand that opens one;
    # text under a workbook's name is read, and said to be.
    with open(os.path.join(tmp, "picture.png"), "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR" + bytes(32))
    refused = "tabulon-cli: 'picture.png' is a PNG image, not a workbook. Merrow Tessel can't open it.\n"
    for args in [["info", "picture.png"], ["convert", "picture.png", "picture.csv"], ["cat", "picture.png"]]:
        expect(args, 1, "", refused, cwd=tmp)
    check("nothing written from a picture", os.path.exists(os.path.join(tmp, "picture.csv")), False)
    with open(os.path.join(tmp, "old.xls"), "w") as f:
        f.write("a,b\n1,2\n")
    expect(["cat", "old.xls"], 0, None, "Warning: 'old.xls' is not a workbook package; it was read as text.\n",
           cwd=tmp)

    # Opening warnings go to standard error and do not stop the run.
    with open(os.path.join(tmp, "wide.csv"), "w") as f:
        f.write("1," * 16390 + "1\n")
    expect(["eval", "=1", "--in", "wide.csv"], 0, "1\n", "Warning: Fields past column 16,384 were not imported.\n",
           cwd=tmp)

    # cat without --range prints a sheet of any size, in blocks; aligned columns span them all.
    with open(os.path.join(tmp, "tall.csv"), "w") as f:
        f.write("1\n" * 1_000_000 + "wide text,2\n")
    out, err = expect(["cat", "tall.csv"], 0, None, "", cwd=tmp)
    lines = out.splitlines()
    check("cat tall rows", len(lines), 1_000_001)
    check("cat tall first and last", (lines[0], lines[-1]), ("        1", "wide text  2"))
    out, _ = expect(["cat", "tall.csv", "--csv"], 0, None, "", cwd=tmp)
    check("cat tall csv", (len(out.splitlines()), out.splitlines()[-1]), (1_000_001, "wide text,2"))

    # What a save leaves out is a warning on standard error, from convert and from run --out.
    maker = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "libs", "engine", "tests",
                         "scripts", "file", "make_macro_book.py")
    macro_book = subprocess.run([sys.executable, maker], capture_output=True, text=True, check=True).stdout
    with open(os.path.join(tmp, "macros.xlsm"), "wb") as f:
        f.write(base64.b64decode(macro_book))
    left_out = "Warning: the macros were left out: this file type cannot hold them (save as .xlsm to keep them)\n"
    _, err = expect(["convert", "macros.xlsm", "plain.xlsx"], 0, "", None, cwd=tmp)
    check("convert warning", err.endswith(left_out + f"wrote plain.xlsx ({os.path.getsize(os.path.join(tmp, 'plain.xlsx'))} bytes)\n"), True)
    _, err = expect(["run", "--in", "macros.xlsm", "--out", "kept.xlsm"], 0, "", None, cwd=tmp)
    check("run --out keeps macros", left_out in err, False)
    _, err = expect(["run", "--in", "macros.xlsm", "--out", "plain2.xlsx"], 0, "", None, cwd=tmp)
    check("run --out warning", left_out in err, True)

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
    expect(["commands", "file.saveas"], 0, None, "1 command\n")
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
    # Numbers past the double range are bad JSON with their place on every surface.
    expect(["run", "--cmd", 'cell.set {"cell":"A1","value":1e400}'], 1, "",
           "tabulon-cli: cell.set: bad JSON params: number out of range at line 1 column 26\n")
    with open(os.path.join(tmp, "huge.txt"), "w") as f:
        f.write('{"id":"cell.set","params":{"cell":"A1","value":-1e999}}\n')
    expect(["run", "--script", "huge.txt"], 1, "",
           "tabulon-cli: huge.txt:1: bad JSON: number out of range at line 1 column 53\n", cwd=tmp)
    expect(["send", "7979", "m", '{"x":1e400}'], 1, "",
           "tabulon-cli: bad JSON params: number out of range at line 1 column 10\n")
    mcp = subprocess.run([CLI, "mcp"], input='{"jsonrpc":"2.0","id":1e400}\n{"jsonrpc":"2.0","id":2,"method":"ping"}\n',
                         capture_output=True, text=True, timeout=60)
    check("mcp out of range", (mcp.returncode, mcp.stdout.splitlines()),
          (0, ['{"error":{"code":-32700,"message":"parse error: number out of range at line 1 column 27"},"id":null,'
               '"jsonrpc":"2.0"}', '{"id":2,"jsonrpc":"2.0","result":{}}']))

# Password-protected packages open through file.open with their password, equal to their source.
ENCRYPTED = os.path.join(DATA, "encrypted")
NOTICE = "This workbook was password-protected. Merrow Tessel saves it without the password."
source_cells, _ = expect(["run", "--quiet", "--in", os.path.join(ENCRYPTED, "source.xlsx"), "--print", "used"], 0)
for name, password in [("agile_sha512_aes256.xlsx", "Pässwörd1"), ("agile_sha1_aes128.xlsx", ""),
                       ("standard_aes128.xlsx", "Pässwörd1"), ("standard_aes256.xlsx", "")]:
    step = 'file.open {"path": "%s", "password": "%s"}' % (name, password)
    expect(["run", "--quiet", "--cmd", step, "--print", "used"], 0, source_cells, f"Warning: {NOTICE}\n",
           cwd=ENCRYPTED)
    wrong = 'file.open {"path": "%s", "password": "Pässwörd1x"}' % name
    expect(["run", "--quiet", "--cmd", wrong], 1, "", "tabulon-cli: step 1 (--cmd, file.open): The password is "
           "incorrect. Check that Caps Lock is off and try again.\n", cwd=ENCRYPTED)
expect(["run", "--cmd", 'file.open {"path": "tiny_agile.xlsx"}'], 1, "", "tabulon-cli: step 1 (--cmd, file.open): "
       "'tiny_agile.xlsx' is password-protected. Enter its password to open it.\n", cwd=ENCRYPTED)

# The password of an encrypted input comes from a file or standard input, never an argument, and
# is never repeated in what the tool prints; a decrypted copy keeps the encrypted file's mode.
SECRET = "Pässwörd1"
with tempfile.TemporaryDirectory() as tmp:
    book = os.path.join(tmp, "secret.xlsx")
    with open(os.path.join(ENCRYPTED, "agile_sha512_aes256.xlsx"), "rb") as f, open(book, "wb") as g:
        g.write(f.read())
    os.chmod(book, 0o600)
    pw = os.path.join(tmp, "pw.txt")
    with open(pw, "w", encoding="utf-8") as f:
        f.write(SECRET + "\r\nnot the password\n")
    wrong = os.path.join(tmp, "wrong.txt")
    with open(wrong, "w", encoding="utf-8") as f:
        f.write(SECRET + "x")
    source = os.path.join(ENCRYPTED, "source.xlsx")
    printed = []

    def expect_secret(args, status, stdout=None, stderr=None, stdin=None):
        done = subprocess.run([CLI, *args], capture_output=True, input=stdin, text=True, cwd=tmp)
        label = " ".join(args)
        check(label + " [status]", done.returncode, status)
        if stdout is not None:
            check(label + " [stdout]", done.stdout, stdout)
        if stderr is not None:
            check(label + " [stderr]", done.stderr, stderr)
        printed.append(done.stdout + done.stderr)
        return done.stdout, done.stderr

    def mode_of(path):
        return oct(os.stat(path).st_mode & 0o777) if os.path.exists(path) else None

    opened = f"Warning: {NOTICE}\n"
    cat_source, _ = expect(["cat", source], 0)
    # Only a subcommand that may write the workbook out says it is saved without the password.
    expect_secret(["cat", book, "--password-file", pw], 0, cat_source, "")
    expect_secret(["cat", book, "--password-stdin"], 0, cat_source, "", stdin=SECRET + "\n")
    expect_secret(["run", "--in", book, "--password-file=" + pw, "--print", "used"], 0, source_cells, opened)
    expect_secret(["run", "--in", book, "--password-stdin", "--quiet", "--print", "used"], 0, source_cells,
                  opened, stdin=SECRET)
    info, _ = expect_secret(["info", "--password-file", pw, book], 0, stderr="")
    check("info of an encrypted book", info.splitlines()[:1], ["secret.xlsx"])
    expect_secret(["eval", "=1+1", "--in", book, "--password-file", pw], 0, "2\n", "")
    expect_secret(["mcp", "--in", book, "--password-file", pw], 0, "",
                  opened + "tabulon-cli: MCP server on stdio (headless (in-process engine, no window))\n", stdin="")
    out, _ = expect_secret(["check", book, "--password-file", pw], 0, stderr="")
    check("check of an encrypted book", "can't open" in out, False)
    out, _ = expect_secret(["check", book], 1, stderr="")
    check("check without the password", "is password-protected. Give its password with --password-file FILE or "
          "--password-stdin." in out, True)
    # Without a password the message names the options that give one.
    needs = "tabulon-cli: 'secret.xlsx' is password-protected. Give its password with --password-file FILE"
    for args in [["info", "secret.xlsx"], ["cat", "secret.xlsx"], ["convert", "secret.xlsx", "x.csv"],
                 ["run", "--in", "secret.xlsx"], ["eval", "=1", "--in", "secret.xlsx"]]:
        expect_secret(args, 1, "", needs + " or --password-stdin.\n")
    expect_secret(["mcp", "--in", "secret.xlsx"], 1, "", needs + ".\n", stdin="")
    # A byte-order mark that an editor put before the password is not part of it.
    marked = os.path.join(tmp, "marked.txt")
    with open(marked, "w", encoding="utf-8-sig") as f:
        f.write(SECRET + "\n")
    expect_secret(["cat", book, "--password-file", marked], 0, cat_source, "")
    for name in ["plain.xlsx", "plain.csv", "plain.json", "plain.html", "plain.pdf"]:
        expect_secret(["convert", book, name, "--password-file", pw], 0)
        check(name + " mode", mode_of(os.path.join(tmp, name)), "0o600")
    expect_secret(["cat", "plain.xlsx"], 0, cat_source, "")
    # The same when the output is there already, and for a copy made by a command.
    with open(os.path.join(tmp, "plain.xlsx"), "ab"):
        os.chmod(os.path.join(tmp, "plain.xlsx"), 0o644)
    expect_secret(["run", "--in", book, "--password-file", pw, "--out", "plain.xlsx", "--cmd",
                   'file.exportCsv {"path": "exported.csv"}', "--cmd", 'file.exportPdf {"path": "exported.pdf"}',
                   "--cmd", 'file.print {"path": "printed.pdf"}'], 0)
    for name in ["plain.xlsx", "exported.csv", "exported.pdf", "printed.pdf"]:
        check(name + " mode after a save", mode_of(os.path.join(tmp, name)), "0o600")
    # A wrong password is told as it was given: a file or a pipe has no Caps Lock.
    incorrect = f"tabulon-cli: The password in {wrong} is incorrect (its first line is the password).\n"
    for args in [["cat", book, "--password-file", wrong], ["info", book, "--password-file", wrong],
                 ["convert", book, "x.csv", "--password-file", wrong],
                 ["run", "--in", book, "--password-file", wrong]]:
        expect_secret(args, 1, "", incorrect)
    expect_secret(["cat", book, "--password-stdin"], 1, "",
                  "tabulon-cli: The password given on standard input is incorrect.\n", stdin="Pässwörd2\n")
    out, _ = expect_secret(["check", book, "--password-file", wrong], 1, stderr="")
    check("check with a wrong password", incorrect.removeprefix("tabulon-cli: ").strip() in out, True)
    expect_secret(["cat", book, "--password-file", "nosuch.txt"], 1, "",
                  "tabulon-cli: can't read the password file nosuch.txt: No such file or directory\n")
    expect_secret(["check", book, "--password-file", "nosuch.txt"], 2, "",
                  "tabulon-cli: can't read the password file nosuch.txt: No such file or directory\n" +
                  short_usage("check") + "\n")
    expect_secret(["cat", book, "--password-file", pw, "--password-stdin"], 1, "",
                  "tabulon-cli: give --password-file or --password-stdin, not both\n", stdin=SECRET)
    expect_secret(["mcp", "--password-stdin"], 1, "", "tabulon-cli: unknown option --password-stdin\n")
    with open(os.path.join(tmp, "long.txt"), "w") as f:
        f.write("x" * 70000)
    expect_secret(["cat", book, "--password-file", "long.txt"], 1, "",
                  "tabulon-cli: the first line of long.txt is longer than 65,536 bytes\n")
    check("the password is never printed", [text for text in printed if SECRET in text], [])
for word in ["info", "convert", "eval", "cat", "check", "run", "mcp"]:
    line = [n for n, text in enumerate(usage.splitlines()) if text.startswith("  tabulon-cli " + word + " ")][0]
    check("usage of " + word + " names --password-file", "--password-file FILE" in "".join(usage.splitlines()[line:line + 3]), True)

# check: arguments are judged before any path, and every argument failure shows the usage.
CHECK_DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "libs", "check", "tests", "data")
for args, message in [
    ([], "missing <file-or-dir>"),
    (["a.xlsx", "--tolerance"], "--tolerance needs a value"),
    (["a.xlsx", "--nosuch"], "unknown option --nosuch"),
    (["a.xlsx", "--tolerance", "abc"], "--tolerance needs a number \u2265 0, not `abc`"),
    (["a.xlsx", "--tolerance=-1"], "--tolerance needs a number \u2265 0, not `-1`"),
    (["a.xlsx", "--tolerance", "inf"], "--tolerance needs a number \u2265 0, not `inf`"),
    (["a.xlsx", "--tolerance", "NaN"], "--tolerance needs a number \u2265 0, not `NaN`"),
    (["a.xlsx", "--max-report", "1.5"], "--max-report needs a whole number, not `1.5`"),
    (["a.xlsx", "--max-report", "-1"], "--max-report needs a whole number, not `-1`"),
    (["a.xlsx", "--max-report", "+"], "--max-report needs a whole number, not `+`"),
    (["a.xlsx", "--max-report="], "--max-report needs a whole number, not ``"),
    (["does-not-exist.xlsx", "--max-report", "x"], "--max-report needs a whole number, not `x`"),
]:
    expect(["check", *args], 2, "", f"tabulon-cli: {message}\n{short_usage('check')}\n")

with tempfile.TemporaryDirectory() as tmp:
    empty = os.path.join(tmp, "empty")
    os.mkdir(empty)
    # A folder without workbooks says so; nothing examined found no difference.
    no_workbook = (f"tabulon-cli: no workbook in {empty} or its subfolders (check looks for .xlsx, .xlsm, .xltx, "
                   ".xltm, .xls, .xlt, .xlsb and .ods files)\n")
    expect(["check", empty, "--tolerance", "abc", "--tolerance", "0.5", "--max-report", "+7"], 0, "", no_workbook)
    out, _ = expect(["check", "--json", empty, "--tolerance", "0"], 0, stderr=no_workbook)
    check("check json empty", out, '{\n  "files": [],\n  "functions": [],\n  "schema": "tabulon-check/1",\n'
          '  "signatures": {},\n  "tolerance": 0.0,\n  "totals": {\n    "boolAsNumber": 0,\n'
          '    "categoriesDiffering": {},\n    "checked": 0,\n    "failedToOpen": 0,\n    "files": 0,\n'
          '    "formulaCells": 0,\n    "matched": 0,\n    "mismatched": 0,\n    "noOracle": 0,\n    "opened": 0,\n'
          '    "roundTripDiffering": 0,\n    "roundTripFailed": 0,\n    "volatile": 0\n  }\n}\n')
    # A folder's text files are named as not checked, not passed over; its legacy workbooks are checked.
    with open(os.path.join(empty, "data.csv"), "w") as f:
        f.write("1,2\n")
    out, _ = expect(["check", empty], 0, stderr=no_workbook)
    check("check lists .csv", out.splitlines()[-1],
          f"not checked: {os.path.join(empty, 'data.csv')} (a text file in a folder is checked only when named)")
    out, _ = expect(["check", empty, "--json"], 0, stderr=no_workbook)
    check("check --json lists .csv", json.loads(out).get("notChecked"), [os.path.join(empty, "data.csv")])
    os.remove(os.path.join(empty, "data.csv"))
    # Workbooks of the imported formats are judged by what the import holds: the round trip
    # compares it with the .xlsx written from it, and the cached values with the recalculation.
    imported = os.path.join(tmp, "imported")
    os.mkdir(imported)
    for name in ["ods/repeats.ods", "ods/source_a.ods", "ods/source_b.ods", "xlsb/values.xlsb",
                 "xls/interop_a.xls", "xls/interop_b.xls", "xls/legacy_formulas.xls"]:
        shutil.copy(os.path.join(DATA, name), imported)
    code, out, err = run("check", imported, "--json")
    files = json.loads(out)["files"]
    check("check of imported formats [status, stderr]", (code, err), (0, ""))
    check("check of imported formats [files]",
          [(os.path.basename(f["path"]), f["format"], f["roundTrip"]["differing"], f["calc"]["mismatched"]) for f in files],
          [("interop_a.xls", "xls", [], 0), ("interop_b.xls", "xls", [], 0), ("legacy_formulas.xls", "xls", [], 0),
           ("repeats.ods", "ods", [], 0), ("source_a.ods", "ods", [], 0), ("source_b.ods", "ods", [], 0),
           ("values.xlsb", "xlsb", [], 0)])
    check("check of imported formats [formulas checked]",
          [f["calc"]["checked"] > 0 for f in files if f["format"] == "xls"], [True, True, True])
    out, _ = expect(["check", os.path.join(imported, "repeats.ods")], 0, stderr="")
    check("check of .ods [data only]", out.splitlines()[2],
          "  (.ods opens as data only: its formulas come in as their saved results, so none is recomputed)")
    # Text under a workbook's name is checked as the text it is, and says so.
    with open(os.path.join(tmp, "text.xlsx"), "w") as f:
        f.write("a,b\n1,2\n")
    out, _ = expect(["check", os.path.join(tmp, "text.xlsx")], 0, stderr="")
    check("check of text named .xlsx", out.splitlines()[1], "  read as text, not as a workbook package")
    stale = os.path.join(CHECK_DATA, "stale.xlsx")
    expect(["check", "stale.xlsx"], 0,
           "== stale.xlsx\n"
           "  formulas 1: 0 checked, 0 matched, 0 mismatched, 1 no oracle, 0 volatile\n"
           "  (the producer asked for a full recalculation on load: its cached values aren't results)\n"
           "  round trip: all equal\n\n"
           "file        formulas   checked   matched  mismatch  no-oracle  volatile  round trip\n"
           "stale.xlsx         1         0         0         0          1         0  ok\n\n"
           "files: 1 (1 opened, 0 failed to open)\n"
           "formula cells: 1 (0 checked: 0 matched, 0 mismatched; 1 no oracle; 0 volatile)\n"
           "round trip: 0 of 1 files differ\n", "", cwd=CHECK_DATA)
    # Mismatches, a damaged package and a file that does not exist all give status 1.
    with open(os.path.join(tmp, "damaged.xlsx"), "wb") as f:
        f.write(b"PK\x03\x04 cut short")
    for target in ["oracle.xlsx", os.path.join(tmp, "damaged.xlsx"), "missing.xlsx"]:
        expect(["check", target, "--max-report", "0"], 1, cwd=CHECK_DATA)
    out, _ = expect(["check", "--json", "oracle.xlsx", "oracle.xlsx", "missing.xlsx"], 1, cwd=CHECK_DATA)
    import json
    report = json.loads(out)
    check("check json files", [(f["path"], f["opened"], f["calc"]["mismatched"]) for f in report["files"]],
          [("oracle.xlsx", True, 8), ("oracle.xlsx", True, 8), ("missing.xlsx", False, 0)])
    check("check json missing", report["files"][2]["error"], "missing.xlsx: No such file or directory")
    # A 2 GiB file is refused by its size, unread (the file is sparse).
    big = os.path.join(tmp, "big.xlsx")
    with open(big, "wb") as f:
        f.truncate(2_147_483_649)
    out, _ = expect(["check", big], 1)
    check("check 2 GiB", "  can't open: files larger than 2 GB aren't supported\n" in out, True)
    # A package that claims to expand past the caps is refused without inflating it.
    out, _ = expect(["check", "bomb.xlsx"], 1, cwd=CHECK_DATA)
    check("check zip bomb", "the file is too large: xl/worksheets/sheet1.xml expands to 3000000000 bytes" in out, True)
    # A link back to the folder being searched ends the walk.
    os.symlink(tmp, os.path.join(empty, "up"))
    expect(["check", empty], 1)

# The samples saved to a package and to the JSON form: each reopens with the same sheets,
# tables and charts, and the check's recalculation agrees with the values the save cached.
expect(["run", "--sample", "Budget"], 1, "", "tabulon-cli: invalid parameters for `file.new`: unknown sample \"Budget\" "
       "(the samples: budget, sales, grades)\n")
_, err = expect(["functions", "--category", "Nope"], 1, "")
check("functions --category unknown", err.startswith("tabulon-cli: unknown category `Nope` (the categories: ")
      and "Statistical" in err, True)
with tempfile.TemporaryDirectory() as tmp:
    for name in ("budget", "sales", "grades"):
        expect(["run", "--sample", name, "--out", f"{name}.xlsx"], 0, cwd=tmp)
        expect(["convert", f"{name}.xlsx", f"{name}.json"], 0, cwd=tmp)
        expect(["convert", f"{name}.json", f"{name}-again.xlsx"], 0, cwd=tmp)
        first = run("info", f"{name}.xlsx", "--json", cwd=tmp)[1]
        again = run("info", f"{name}-again.xlsx", "--json", cwd=tmp)[1]
        check(f"sample {name} info", json.loads(again).get("sheets"), json.loads(first).get("sheets"))
        check(f"sample {name} cells", run("cat", f"{name}-again.xlsx", "--formulas", cwd=tmp)[1],
              run("cat", f"{name}.xlsx", "--formulas", cwd=tmp)[1])
        out, _ = expect(["check", f"{name}.xlsx"], 0, cwd=tmp)
        check(f"sample {name} check", " 0 mismatched" in out and "round trip: all equal" in out, True)

if failures:
    print("\n".join(failures))
    sys.exit(1)
print("all CLI checks passed")
