#!/usr/bin/env python3
"""The File view in the real window: `ui.backstage` opens the Info page, a Title typed there
reaches the workbook once Back is clicked, and Export's Create PDF writes a PDF through the
host's file picker, answered here by a prepared path (TABULON_TEST_PICKS), that qpdf accepts.
The screenshot shows the navigation column with Info selected and no grid. Arguments: the
tabulon and tabulon-cli executables, a workbook to start on, and a path where the screenshot
is kept for a person."""
import os
import shutil
import subprocess
import sys
import tempfile

from window_session import check, finish, near, screenshot, typing_into_field, wait_for, window_session

EXE, CLI, BOOK = sys.argv[1:4]
KEEP_SHOT = sys.argv[4] if len(sys.argv) > 4 else None
NAV_FILL = (0, 75, 67)
NAV_TEXT = (234, 255, 242)
# The navigation fill under white at alpha 26.
NAV_SELECTED = tuple(round(c + (255 - c) * 26 / 255) for c in NAV_FILL)
PAGE = (244, 255, 249)

work = tempfile.mkdtemp(prefix="tabulon_fileview_")
picks = os.path.join(work, "picks.txt")
pdf = os.path.join(work, "exported.pdf")
os.environ["TABULON_TEST_PICKS"] = picks

try:
    with window_session(EXE, CLI, BOOK) as send:
        def controls(role):
            return [c for c in send("ui.controls") if c["role"] == role]

        def control(role, label):
            # The last match: the title bar's quick-access row has a Home button too, drawn first.
            found = [c for c in controls(role) if c["label"] == label]
            return found[-1] if found else None

        def click(c):
            x, y, w, h = c["rect"]
            send("ui.click", {"x": x + w / 2, "y": y + h / 2})

        wait_for(lambda: send("ui.inspect").get("grid"), 60)
        send("command", {"command": "ui.backstage", "params": {"page": "info"}})
        check("the Info page opens", wait_for(lambda: send("ui.inspect").get("backstage") == "info"),
              send("ui.inspect").get("backstage"))

        # A person clicks into Title, types, and goes Back to the sheet.
        title = wait_for(lambda: control("text field", "Title"))
        check("the Title field is drawn", title is not None, send("ui.controls"))
        if title:
            click(title)
            check("the Title field takes the keyboard", typing_into_field(send), send("ui.inspect").get("textField"))
            send("ui.text", {"text": "Quarterly plan"})
        # The screenshot: the Info entry in the selected colour, the page where the grid was.
        width, _, pixel = screenshot(send, KEEP_SHOT)
        scale = width / send("ui.inspect")["window"][0]
        info = control("button", "Info")
        check("the Info entry is selected", info is not None and info.get("checked"), info)
        if info:
            x, y, w, h = info["rect"]
            inside = pixel(int((x + w - 12) * scale), int((y + h / 2) * scale))
            bar = pixel(int((x + 1.5) * scale), int((y + h / 2) * scale))
            check("the Info entry has the selected fill", near(inside, NAV_SELECTED, 3), inside)
            check("the Info entry has its bar", near(bar, NAV_TEXT, 3), bar)
            home = control("button", "Home")
            hx, hy, hw, hh = home["rect"]
            plain = pixel(int((hx + hw - 12) * scale), int((hy + hh / 2) * scale))
            check("Home is not selected", near(plain, NAV_FILL, 3), plain)
        window_w, window_h = send("ui.inspect")["window"]
        centre = pixel(int(window_w * 0.8 * scale), int(window_h * 0.85 * scale))
        check("no grid: the page's background fills the window", near(centre, PAGE, 3), centre)
        check("no sheet tabs", not controls("sheet tab"), controls("sheet tab"))

        back = control("button", "Back")
        click(back)
        check("Back closes the File view", wait_for(lambda: send("ui.inspect").get("backstage") is None),
              send("ui.inspect").get("backstage"))
        props = wait_for(lambda: send("document.inspect")["properties"]["title"] == "Quarterly plan"
                         and send("document.inspect")["properties"])
        check("the Title reached the workbook", props, send("document.inspect").get("properties"))

        # Export → Create PDF: the picker answers the prepared path.
        with open(picks, "w") as answer:
            answer.write(pdf + "\n")
        send("command", {"command": "ui.backstage", "params": {"page": "export"}})
        create = wait_for(lambda: send("ui.inspect").get("backstage") == "export" and control("button", "Create PDF"))
        check("Create PDF is drawn", create, send("ui.controls"))
        if create:
            click(create)
        check("the PDF is written", wait_for(lambda: os.path.exists(pdf) and os.path.getsize(pdf) > 0, 30), pdf)
        check("the File view closes after the export",
              wait_for(lambda: send("ui.inspect").get("backstage") is None), send("ui.inspect").get("backstage"))
        if os.path.exists(pdf):
            checked = subprocess.run(["qpdf", "--check", pdf], capture_output=True, text=True)
            check("qpdf accepts the PDF", checked.returncode == 0, checked.stdout + checked.stderr)
        inspect = send("document.inspect")
        check("the export left the workbook's own path", inspect["path"] != pdf, inspect["path"])
finally:
    shutil.rmtree(work, ignore_errors=True)

finish()
print("file view: all checks passed")
