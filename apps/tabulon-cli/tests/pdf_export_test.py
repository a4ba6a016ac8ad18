#!/usr/bin/env python3
"""The PDF export end to end: tabulon-cli converts print_book.xlsx (made by data/print_book.py)
to PDF; qpdf checks the file, pdftotext reads the values as displayed and the page footer, and
pdftoppm's pictures of the pages show the filled cell's fill and the chart's bars.

Usage: pdf_export_test.py PATH_TO_TABULON_CLI OUTPUT_DIR   (the PDF and PNGs stay there)
A checking tool that is not installed is skipped with a note.
"""
import os
import shutil
import subprocess
import sys

CLI, OUT = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
BOOK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "data", "print_book.xlsx")
failures = []


def check(label, ok, detail=""):
    if not ok:
        failures.append(f"{label} {detail}")


os.makedirs(OUT, exist_ok=True)
pdf = os.path.join(OUT, "print_book.pdf")
done = subprocess.run([CLI, "convert", BOOK, pdf], capture_output=True, text=True)
check("convert", done.returncode == 0, done.stderr)
check("a PDF", open(pdf, "rb").read(5) == b"%PDF-")

if shutil.which("qpdf"):
    checked = subprocess.run(["qpdf", "--check", pdf], capture_output=True, text=True)
    check("qpdf --check", checked.returncode == 0, checked.stdout + checked.stderr)
else:
    print("note: qpdf not installed; structure not checked")

if shutil.which("pdftotext"):
    text = subprocess.run(["pdftotext", "-layout", pdf, "-"], capture_output=True, text=True).stdout
    for shown in ["Quarterly report", "1,234.50", "4,567.75", "25.6%", "Выручка", "Page 1 of 2", "Page 2 of 2",
                  "second page", "Report"]:
        check("pdftotext shows", shown in text, repr(shown) + "\n" + text)
else:
    print("note: pdftotext not installed; text not checked")


def near(pixel, rgb, tolerance=3):
    return all(abs(a - b) <= tolerance for a, b in zip(pixel[:3], rgb))


if shutil.which("pdftoppm"):
    prefix = os.path.join(OUT, "print_book")
    subprocess.run(["pdftoppm", "-r", "72", "-png", "-f", "1", "-l", "1", pdf, prefix], check=True)
    png = next(os.path.join(OUT, f) for f in sorted(os.listdir(OUT)) if f.startswith("print_book-") and f.endswith(".png"))
    try:
        from PIL import Image
    except ImportError:
        Image = None
        print("note: PIL not available; pixels not checked")
    if Image is not None:
        pixels = list(Image.open(png).convert("RGB").getdata())
        check("the filled cell's fill", any(near(p, (0xFF, 0xC0, 0x00)) for p in pixels))
        # The column chart's one series in the file theme's first accent colour.
        check("the chart's bars", sum(near(p, (0x4F, 0x81, 0xBD)) for p in pixels) > 100)
        check("the picture", sum(near(p, (0x00, 0x80, 0xFF)) for p in pixels) > 100)
else:
    print("note: pdftoppm not installed; pixels not checked")

if failures:
    print("\n".join(failures))
    sys.exit(1)
print("pdf export: ok")
