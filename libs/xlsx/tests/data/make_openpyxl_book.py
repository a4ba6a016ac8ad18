#!/usr/bin/python3
"""Writes openpyxl_book.xlsx: a small package made by a third-party writer, so the package
reader is tested against parts, names and relationships it did not produce itself."""
import datetime
import os

import openpyxl

here = os.path.dirname(os.path.abspath(__file__))
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Data"
ws["A1"] = "name"
ws["B1"] = "amount"
ws["A2"] = "caf\u00e9 & <co>"
ws["B2"] = 2.5
ws["A3"] = "total"
ws["B3"] = "=SUM(B2:B2)"
ws["A1"].hyperlink = "https://example.com/a?b=1&c=2"
wb.create_sheet("Second")["C3"] = True
wb.properties.creator = "fixture"
# Fixed timestamps keep the file the same on every run.
wb.properties.created = datetime.datetime(2024, 1, 1)
wb.properties.modified = datetime.datetime(2024, 1, 1)
wb.save(os.path.join(here, "openpyxl_book.xlsx"))
