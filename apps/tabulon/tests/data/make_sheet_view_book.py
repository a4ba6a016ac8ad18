#!/usr/bin/env python3
"""Writes sheet_view.xlsx for the sheet view's window test: a visible data sheet whose row 2 is
stored 14 points tall (without customHeight) under a wrapped text that would need two lines, a
table whose wrapped header and first row are stored at the sheet's default 15 points (without
customHeight) although our measure would make them taller, a hidden and a very hidden sheet,
and a sheet of two charts. Run with python3-openpyxl: python3 make_sheet_view_book.py"""
import os
import zipfile

from openpyxl import Workbook
from openpyxl.chart import BarChart, Reference
from openpyxl.styles import Alignment
from openpyxl.worksheet.table import Table, TableStyleInfo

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

data.append([])
for values in (["Region name", "Quarterly revenue", "Notes on the quarter"], ["North", 1200, "late shipment in May"],
               ["South", 900, "on plan"]):
    data.append(values)
for row in (7, 8):
    for cell in data[row]:
        cell.alignment = Alignment(wrap_text=True)
    data.row_dimensions[row].height = 15
plan = Table(displayName="Plan", ref="A7:C9")
plan.tableStyleInfo = TableStyleInfo(name="TableStyleMedium2", showRowStripes=True)
data.add_table(plan)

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
