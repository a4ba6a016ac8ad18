#!/usr/bin/env python3
"""Writes rich_text.xlsx for the rich text window test: in a wide column B, B2 holds "HHHH "
plain and "HHHH" bold as runs of one string, B3 the same text plain, and B4 "HHHH "
plain and "HHHH" in a red run. openpyxl writes no runs, so the two texts in runs are written
as placeholders and their inline string items replaced afterwards. Run with python3-openpyxl:
python3 make_rich_text_book.py"""
import os
import shutil
import tempfile
import zipfile

from openpyxl import Workbook

book = Workbook()
sheet = book.active
sheet.title = "Runs"
sheet.column_dimensions["B"].width = 30
sheet["B2"] = "PLACEHOLDER-BOLD"
sheet["B3"] = "HHHH HHHH"
sheet["B4"] = "PLACEHOLDER-RED"

FONT = '<sz val="11"/><color theme="1"/><rFont val="Calibri"/><family val="2"/><scheme val="minor"/>'
PLAIN = f'<r><rPr>{FONT}</rPr><t xml:space="preserve">HHHH </t></r>'
ITEMS = {
    "PLACEHOLDER-BOLD": f'<is>{PLAIN}<r><rPr><b/>{FONT}</rPr><t>HHHH</t></r></is>',
    "PLACEHOLDER-RED": f'<is>{PLAIN}<r><rPr><sz val="11"/><color rgb="FFFF0000"/><rFont val="Calibri"/>'
                       '<family val="2"/><scheme val="minor"/></rPr><t>HHHH</t></r></is>',
}

path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "rich_text.xlsx")
with tempfile.TemporaryDirectory() as work:
    plain = os.path.join(work, "plain.xlsx")
    book.save(plain)
    with zipfile.ZipFile(plain) as src, zipfile.ZipFile(path + ".tmp", "w", zipfile.ZIP_DEFLATED) as out:
        for info in src.infolist():
            data = src.read(info.filename)
            if info.filename == "xl/worksheets/sheet1.xml":
                text = data.decode("utf-8")
                for placeholder, item in ITEMS.items():
                    old = f"<is><t>{placeholder}</t></is>"
                    assert old in text, placeholder
                    text = text.replace(old, item)
                data = text.encode("utf-8")
            out.writestr(info, data)
    shutil.move(path + ".tmp", path)
