#!/usr/bin/env python3
"""Opens passthrough.xlsx with tabulon-cli, saves it, saves that again, and compares the kept
entries with zipfile: every entry the model does not hold is in the saved package with the
same bytes (under its own name where a save keeps the name), and a second save writes the
same entries as the first.

    passthrough_round_trip.py PATH_TO_TABULON_CLI
"""
import os
import subprocess
import sys
import tempfile
import zipfile

CLI = sys.argv[1]
HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.join(HERE, "passthrough.xlsx")
SAME_NAME = ["docProps/custom.xml", "customXml/item1.xml", "customXml/itemProps1.xml", "xl/connections.xml",
             "xl/externalLinks/externalLink1.xml", "xl/printerSettings/printerSettings1.bin",
             "xl/embeddings/oleObject1.bin", "xl/ctrlProps/ctrlProp1.xml", "xl/activeX/activeX1.xml",
             "xl/activeX/activeX1.bin", "xl/queryTables/queryTable1.xml"]
RENAMED = ["xl/chartsheets/sheet1.xml", "xl/drawings/drawing1.xml", "xl/charts/chart1.xml",
           "xl/media/image1.png", "xl/media/image2.png"]


def entries(path):
    with zipfile.ZipFile(path) as z:
        return {name: z.read(name) for name in z.namelist()}


failures = []
with tempfile.TemporaryDirectory() as tmp:
    first, second = os.path.join(tmp, "first.xlsx"), os.path.join(tmp, "second.xlsx")
    for src, dst in ((SOURCE, first), (first, second)):
        done = subprocess.run([CLI, "convert", src, dst], capture_output=True, text=True)
        if done.returncode != 0:
            sys.exit(f"convert {src} failed: {done.stderr}")
    source, saved, again = entries(SOURCE), entries(first), entries(second)
    for name in SAME_NAME:
        if saved.get(name) != source[name]:
            failures.append(f"{name}: not kept byte for byte")
    for name in RENAMED:
        if source[name] not in saved.values():
            failures.append(f"{name}: its bytes are not in the saved package")
    if saved != again:
        failures.append("a second save differs: " + ", ".join(sorted(n for n in saved if saved[n] != again.get(n))))
    book = saved["xl/workbook.xml"].decode()
    order = [book.find(f'<sheet name="{n}"') for n in ("Data", "Chart1", "Other")]
    if not (0 <= order[0] < order[1] < order[2]):
        failures.append("the chart sheet is not between Data and Other")
if failures:
    print("\n".join(failures))
    sys.exit(1)
print("passthrough: every kept entry survives open, save and reopen")
