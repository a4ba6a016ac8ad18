#!/usr/bin/env python3
"""A long PDF export runs beside the window: File → Export → Create PDF on a sheet of many
pages (the picker answered by a prepared path, TABULON_TEST_PICKS), and while the pages are
drawn the status bar says so and the window answers a control request at once; the file is
whole once it ends. Closing the window while a second export runs is not held up by it, and
that export leaves no file behind. Arguments: the tabulon and tabulon-cli executables (the
workbook and screenshot arguments of the other window tests are not used)."""
import os
import shutil
import subprocess
import sys
import tempfile
import time

from window_session import check, choose, click_control, control, finish, wait_for, window_session

EXE, CLI = sys.argv[1:3]

work = tempfile.mkdtemp(prefix="tabulon_pdf_export_")
picks = os.path.join(work, "picks.txt")
book = os.path.join(work, "long.csv")
first = os.path.join(work, "first.pdf")
second = os.path.join(work, "second.pdf")
os.environ["TABULON_TEST_PICKS"] = picks
with open(book, "w") as out:
    for row in range(30000):
        out.write(",".join(f"r{row}c{col}" for col in range(16)) + "\n")


def create_pdf(send, path):
    """What a person does: File → Export, then Create PDF, the picker naming `path`."""
    with open(picks, "w") as answer:
        answer.write(path + "\n")
    choose(send, "button", "File")
    wait_for(lambda: send("ui.inspect").get("backstage"))
    choose(send, "button", "Export")
    create = wait_for(lambda: send("ui.inspect").get("backstage") == "export" and control(send, "button", "Create PDF"))
    check("Create PDF is drawn", create, send("ui.controls"))
    if create:
        click_control(send, create)


quit_sent = False
try:
    with window_session(EXE, CLI, None, launch=[book]) as send:
        wait_for(lambda: send("ui.inspect").get("grid"), 60)
        create_pdf(send, first)
        running = wait_for(lambda: send("ui.inspect").get("pdfExport"), 20)
        check("the status says the export runs", running == first, running)
        # Meanwhile the window answers at once, and the export is still running after it has.
        started = time.time()
        value = send("cell.get", {"cell": "B2"}).get("value")
        answered = time.time() - started
        check("a request is answered while the export runs", value == "r1c1" and answered < 3.0,
              f"{value!r} after {answered:.2f} s")
        check("the export was still running then", send("ui.inspect").get("pdfExport") == first,
              send("ui.inspect").get("pdfExport"))
        check("the export ends", wait_for(lambda: send("ui.inspect").get("pdfExport") is None, 180),
              send("ui.inspect").get("pdfExport"))
        with open(first, "rb") as pdf:
            data = pdf.read()
        check("the PDF is whole", data.startswith(b"%PDF-") and data.rstrip().endswith(b"%%EOF"), data[-32:])
        checked = subprocess.run(["qpdf", "--check", first], capture_output=True, text=True)
        check("qpdf accepts the PDF", checked.returncode == 0, checked.stdout[-400:] + checked.stderr[-400:])

        # Closing the window while an export runs: it closes, and the export writes nothing.
        create_pdf(send, second)
        check("the second export runs", wait_for(lambda: send("ui.inspect").get("pdfExport"), 20) == second,
              send("ui.inspect").get("pdfExport"))
        started = time.time()
        send("app.quit")
        quit_sent = True
        code = send.process.wait(60)
        closed = time.time() - started
        check("the window closes at once", code == 0 and closed < 10.0, f"exit {code} after {closed:.2f} s")
        left = sorted(name for name in os.listdir(work) if name not in ("picks.txt", "long.csv", "first.pdf"))
        check("the stopped export left nothing", left == [], left)
except RuntimeError as failure:
    # The session's own quit finds the window gone once this test has closed it.
    if not quit_sent:
        raise
finally:
    shutil.rmtree(work, ignore_errors=True)

finish()
print("pdf export: all checks passed")
