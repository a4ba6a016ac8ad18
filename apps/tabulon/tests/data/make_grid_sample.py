#!/usr/bin/env python3
"""Writes grid_sample.xlsx, the workbook the window test opens to see the grid paint a real
sheet: a bold filled header row frozen at A2, currency, percent and date formats, a merged
title, thin, thick and double borders, a text overflowing into empty cells, a number too wide
for its column, a colour scale and a filled swatch. Run with python3-openpyxl:
python3 make_grid_sample.py"""
import datetime
import os

from openpyxl import Workbook
from openpyxl.formatting.rule import ColorScaleRule
from openpyxl.styles import Alignment, Border, Font, PatternFill, Side

book = Workbook()
sheet = book.active
sheet.title = "Sample"

header_fill = PatternFill("solid", fgColor="9BC2E6")
for col, label in enumerate(["Item", "Price", "Share", "Date", "Note"], start=1):
    cell = sheet.cell(row=1, column=col, value=label)
    cell.font = Font(bold=True)
    cell.fill = header_fill
    cell.border = Border(bottom=Side(style="double"))
sheet.freeze_panes = "A2"

sheet["A3"] = "Quarterly grid sample"
sheet["A3"].font = Font(bold=True, size=14)
sheet["A3"].alignment = Alignment(horizontal="center")
sheet.merge_cells("A3:E3")

rows = [
    ("Apples", 1234.5, 0.125, datetime.date(2024, 3, 15)),
    ("Pears", 99.99, 0.5, datetime.date(2024, 4, 1)),
    ("Plums", 5.0, 0.875, datetime.date(2024, 12, 31)),
    ("Figs", 420.0, 0.25, datetime.date(2025, 1, 2)),
]
thin = Side(style="thin")
for i, (item, price, share, day) in enumerate(rows, start=4):
    sheet.cell(row=i, column=1, value=item)
    sheet.cell(row=i, column=2, value=price).number_format = '"$"#,##0.00'
    sheet.cell(row=i, column=3, value=share).number_format = "0.0%"
    sheet.cell(row=i, column=4, value=day).number_format = "yyyy-mm-dd"
    for col in range(1, 5):
        sheet.cell(row=i, column=col).border = Border(left=thin, right=thin, top=thin, bottom=thin)
for col in range(1, 5):
    sheet.cell(row=7, column=col).border = Border(left=thin, right=thin, top=thin, bottom=Side(style="thick"))

sheet["E4"] = "This note is long enough to run on over the empty cells to its right"
sheet["G6"] = 123456789.25
sheet["G6"].number_format = "0.00"
sheet.column_dimensions["G"].width = 5
sheet.conditional_formatting.add("C4:C7", ColorScaleRule(start_type="min", start_color="F8696B",
                                                         end_type="max", end_color="63BE7B"))
sheet["I9"].fill = PatternFill("solid", fgColor="FFC000")
sheet.column_dimensions["A"].width = 12
sheet.column_dimensions["B"].width = 12
sheet.column_dimensions["D"].width = 12

book.save(os.path.join(os.path.dirname(os.path.abspath(__file__)), "grid_sample.xlsx"))
