#!/usr/bin/env python3
"""File > Print in the real window, against stand-in `lp`, `lpstat` and `lpoptions` scripts put
first on PATH (spooler_stubs): the Print page lists the two printers with Front_Desk the
default, a person sets the copies and two-sided printing in the panel and clicks Print, and the
one job `lp` receives carries them and a PDF on its standard input that qpdf accepts; the toast
shows the spooler's receipt. The job's status line belongs to that job: after Back and Ctrl+P it
is gone and the Print tile and the preview stand where they stood before the print; closing the
printer list with Escape leaves the next Print reaching `lp`. The screenshot shows the preview's paper. Arguments: the tabulon
and tabulon-cli executables, a workbook to start on, and a path where the screenshot is kept
for a person."""
import os
import shutil
import subprocess
import sys
import tempfile

from window_session import check, drawn, finish, near, screenshot, settled, typing_into_field, wait_for, window_session

EXE, CLI, BOOK = sys.argv[1:4]
KEEP_SHOT = sys.argv[4] if len(sys.argv) > 4 else None
PAPER = (255, 255, 255)
PAGE = (244, 255, 249)
NAV_WIDTH = 196

work = tempfile.mkdtemp(prefix="tabulon_print_")
stubs = os.path.join(os.path.dirname(os.path.abspath(__file__)), "spooler_stubs")
os.environ["PATH"] = stubs + os.pathsep + os.environ.get("PATH", "")
os.environ["SPOOLER_STUB_DIR"] = work

try:
    with window_session(EXE, CLI, BOOK) as send:
        def control(role, label):
            found = [c for c in send("ui.controls") if c["role"] == role and c["label"] == label
                     and c["rect"][0] >= NAV_WIDTH]
            return found[0] if found else None

        def click(c, count=1):
            x, y, w, h = c["rect"]
            send("ui.click", {"x": x + w / 2, "y": y + h / 2, "count": count})
            drawn(send)  # what the click opened is in the controls read next

        def settings():
            return send("command", {"command": "ui.printSettings", "params": {}})

        wait_for(lambda: send("ui.inspect").get("grid"), 60)
        send("command", {"command": "ui.backstage", "params": {"page": "print"}})
        check("the Print page opens", wait_for(lambda: send("ui.inspect").get("backstage") == "print"),
              send("ui.inspect").get("backstage"))
        listed = wait_for(lambda: not settings()["discovering"] and settings()["printers"], 30)
        check("the spooler's printers are listed, Front_Desk the default",
              listed == [{"default": True, "name": "Front_Desk"}, {"default": False, "name": "Lab_Printer"}], listed)
        check("the default printer is chosen", settings()["printer"] == "Front_Desk", settings())
        printer = wait_for(lambda: control("combo box", "Printer"))
        if printer:
            click(printer)
            # A pop-up is aimed at once it stands where it is drawn: its first frame measures it.
            entries = settled(send, lambda: [c["label"] for c in send("ui.controls") if c["role"] == "list item"]) or []
            check("the printer list shows both", "Front_Desk" in entries and "Lab_Printer" in entries, entries)
            front = settled(send, lambda: control("list item", "Front_Desk"))
            if front:
                click(front)
                wait_for(lambda: control("list item", "Lab_Printer") is None)

        # Copies: a click in the field, Ctrl+A and "3", as in any field; then two-sided on the long edge.
        copies = control("number field", "Copies")
        check("the copies field is drawn", copies, send("ui.controls"))
        if copies:
            click(copies)
            check("the copies field takes the keyboard", typing_into_field(send), send("ui.inspect").get("textField"))
            send("ui.key", {"key": "a", "ctrl": True})
            send("ui.text", {"text": "3"})
            send("ui.key", {"key": "Enter"})
            wait_for(lambda: settings()["copies"] == 3)
        sides = control("combo box", "Two-sided printing")
        if sides:
            click(sides)
            long_edge = settled(send, lambda: control("list item", "Two-sided: long edge"))
            check("the two-sided choices are listed", long_edge, send("ui.controls"))
            if long_edge:
                click(long_edge)
        state = wait_for(lambda: (s := settings())["duplex"] == "longEdge" and s) or settings()
        check("the panel's choices reach the settings", state["copies"] == 3 and state["duplex"] == "longEdge", state)

        # The screenshot: the preview's paper on the page.
        width, _, pixel = screenshot(send, KEEP_SHOT)
        scale = width / send("ui.inspect")["window"][0]
        previews = [c for c in send("ui.controls") if c["role"] == "page preview"]
        check("the preview is drawn", len(previews) == 1, previews)
        paper = previews[0] if previews else None
        if paper:
            x, y, w, h = paper["rect"]
            corner = pixel(int((x + w - 6) * scale), int((y + h - 6) * scale))
            outside = pixel(int((x + w + 12) * scale), int((y + 12) * scale))
            check("the paper is white", near(corner, PAPER, 3), corner)
            check("the page around it is not", near(outside, PAGE, 3), outside)

        def places():
            tile = control("button", "Print")
            preview = [c["rect"] for c in send("ui.controls") if c["role"] == "page preview"]
            return (tile["rect"] if tile else None, preview[0] if preview else None)

        def status_lines():
            return [c["label"] for c in send("ui.controls") if c["role"] == "text" and "Print job" in c["label"]]

        before = settled(send, lambda: places()[0] and places()[1] and places())
        tile = control("button", "Print")
        check("the Print tile is enabled", tile and tile["enabled"], tile)
        if tile:
            click(tile)
        toast = wait_for(lambda: [c["label"] for c in send("ui.controls") if c["role"] == "tip"], 10)
        check("the toast shows the receipt", toast == ["Print job submitted: request id is Front_Desk-7 (1 file(s))"],
              toast)
        args_file = os.path.join(work, "lp.args")
        check("lp ran", wait_for(lambda: os.path.exists(args_file), 10), os.listdir(work))
        if os.path.exists(args_file):
            with open(args_file) as got:
                args = got.read().split("\n")[:-1]
            check("one job to Front_Desk with three collated copies",
                  args[:6] == ["-d", "Front_Desk", "-n", "3", "-o", "collate=true"], args)
            check("printed two-sided on the long edge", "sides=two-sided-long-edge" in args, args)
            check("the job is named after its workbook and the PDF comes on standard input",
                  args[-3:] == ["-t", "grid_sample.xlsx", "-"], args)
            with open(os.path.join(work, "calls")) as calls:
                check("lp ran once", calls.read().split("\n").count("lp") == 1, "")
            checked = subprocess.run(["qpdf", "--check", os.path.join(work, "lp.input")],
                                     capture_output=True, text=True)
            check("qpdf accepts what lp read", checked.returncode == 0, checked.stdout + checked.stderr)
        check("the File view stays to show the job", send("ui.inspect").get("backstage") == "print",
              send("ui.inspect").get("backstage"))
        check("no message box", send("ui.inspect").get("message") is None, send("ui.inspect").get("message"))
        check("the status line reports the job", wait_for(status_lines), send("ui.controls"))

        # Back, then Ctrl+P: a new visit shows no old job, and nothing moved.
        back = wait_for(lambda: [c for c in send("ui.controls") if c["role"] == "button" and c["label"] == "Back"])
        if back:
            click(back[0])
        check("Back leaves the File view", wait_for(lambda: send("ui.inspect").get("backstage") is None),
              send("ui.inspect").get("backstage"))
        send("ui.key", {"key": "P", "ctrl": True})
        check("Ctrl+P opens the Print page", wait_for(lambda: send("ui.inspect").get("backstage") == "print"),
              send("ui.inspect").get("backstage"))
        settled(send, lambda: places()[0] and places()[1] and places())
        check("the old job's status line is gone", not status_lines(), status_lines())
        check("the Print tile and the preview stand where they stood", places() == before, f"{before} -> {places()}")

        # The printer list closed with Escape; the next Print still reaches lp.
        printer = wait_for(lambda: control("combo box", "Printer"))
        if printer:
            click(printer)
            wait_for(lambda: control("list item", "Lab_Printer"))
            send("ui.key", {"key": "Escape"})
            check("Escape closes the printer list", wait_for(lambda: control("list item", "Lab_Printer") is None),
                  send("ui.controls"))
            check("the Print page stays", send("ui.inspect").get("backstage") == "print", send("ui.inspect").get("backstage"))
        tile = wait_for(lambda: control("button", "Print"))
        if tile:
            click(tile)
        def lp_runs():
            with open(os.path.join(work, "calls")) as calls:
                return calls.read().split("\n").count("lp")
        check("the next Print reaches lp", wait_for(lambda: lp_runs() == 2, 10), lp_runs())
finally:
    shutil.rmtree(work, ignore_errors=True)

finish()
print("print: all checks passed")
