#!/usr/bin/python3
"""Writes picture_book.xlsx, the workbook the rendered-picture test draws: a clustered column
chart (3 series x 4 categories, a title, a bottom legend), a pie of 4 slices, and a line
sparkline in F2 (added to the sheet part by hand, as openpyxl does not write sparklines).

Run with the system python (python3-openpyxl): /usr/bin/python3 make_picture_book.py"""
import io
import os
import zipfile

import openpyxl
from openpyxl.chart import BarChart, PieChart, Reference

here = os.path.dirname(os.path.abspath(__file__))

wb = openpyxl.Workbook()
sheet = wb.active
sheet.title = "Data"
rows = [("Quarter", "North", "South", "East"),
        ("Q1", 12, 7, 4), ("Q2", 15, 9, 6), ("Q3", 9, 11, 8), ("Q4", 18, 5, 10)]
for r in rows:
    sheet.append(r)

column = BarChart()
column.type, column.grouping, column.title = "col", "clustered", "Sales by quarter"
column.add_data(Reference(sheet, min_col=2, max_col=4, min_row=1, max_row=5), titles_from_data=True)
column.set_categories(Reference(sheet, min_col=1, min_row=2, max_row=5))
column.legend.position = "b"
sheet.add_chart(column, "H2")

pie = PieChart()
pie.add_data(Reference(sheet, min_col=2, min_row=1, max_row=5), titles_from_data=True)
pie.set_categories(Reference(sheet, min_col=1, min_row=2, max_row=5))
sheet.add_chart(pie, "H20")

buffer = io.BytesIO()
wb.save(buffer)

SPARKLINES = (
    '<extLst><ext uri="{05C60535-1F16-4fd2-B633-F4F36F0B64E0}" '
    'xmlns:x14="http://schemas.microsoft.com/office/spreadsheetml/2009/9/main">'
    '<x14:sparklineGroups xmlns:xm="http://schemas.microsoft.com/office/excel/2006/main">'
    '<x14:sparklineGroup markers="1"><x14:colorSeries rgb="FF156082"/><x14:sparklines>'
    '<x14:sparkline><xm:f>Data!B2:B5</xm:f><xm:sqref>F2</xm:sqref></x14:sparkline>'
    '</x14:sparklines></x14:sparklineGroup></x14:sparklineGroups></ext></extLst>')

out = io.BytesIO()
with zipfile.ZipFile(buffer) as src, zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as dst:
    for item in src.infolist():
        data = src.read(item.filename)
        if item.filename == "xl/worksheets/sheet1.xml":
            data = data.replace(b"</worksheet>", SPARKLINES.encode() + b"</worksheet>")
        dst.writestr(item, data)
with open(os.path.join(here, "picture_book.xlsx"), "wb") as f:
    f.write(out.getvalue())
