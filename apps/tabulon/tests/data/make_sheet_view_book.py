#!/usr/bin/env python3
"""Writes sheet_view.xlsx for the sheet view's window test: a visible data sheet whose row 2 is
stored 14 points tall (without customHeight) under a wrapped text that would need two lines, a hidden and a very
hidden sheet, and a sheet of two charts. Run with python3-openpyxl: python3 make_sheet_view_book.py"""
import os
import zipfile

from openpyxl import Workbook
from openpyxl.chart import BarChart, Reference
from openpyxl.styles import Alignment

book = Workbook()
data = book.active
data.title = "Data"
data["A1"] = "Month"
data["B1"] = "Revenue"
data["C1"] = "Costs"
for row, (month, revenue, costs) in enumerate([("Jan", 10, 7), ("Feb", 14, 9), ("Mar", 12, 8)], start=3):
    data.cell(row=row, column=1, value=month)
    data.cell(row=row, column=2, value=revenue)
    data.cell(row=row, column=3, value=costs)
data["B2"] = "a text long enough to wrap onto a second line"
data["B2"].alignment = Alignment(wrap_text=True)
data.row_dimensions[2].height = 14

book.create_sheet("METADATA").sheet_state = "hidden"
book["METADATA"]["A1"] = "kept out of sight"
book.create_sheet("Secret").sheet_state = "veryHidden"

charts = book.create_sheet("Charts")
for title, column, anchor in (("Revenue", 2, "B2"), ("Costs", 3, "L2")):
    chart = BarChart()
    chart.title = title
    chart.add_data(Reference(data, min_col=column, min_row=1, max_row=5), titles_from_data=True)
    chart.set_categories(Reference(data, min_col=1, min_row=3, max_row=5))
    charts.add_chart(chart, anchor)

path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "sheet_view.xlsx")
book.save(path)

# Producers often store a fitted height without customHeight; the row must keep it all the same.
with zipfile.ZipFile(path) as source:
    parts = [(info, source.read(info.filename)) for info in source.infolist()]
with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as target:
    for info, body in parts:
        if info.filename == "xl/worksheets/sheet1.xml":
            body = body.replace(b' customHeight="1"', b"")
        target.writestr(info, body)
