#!/usr/bin/python3
"""Makes print_book.xlsx, the workbook the PDF export test converts: formatted values, a merged
title, borders, a filled cell, a column chart, a sparkline, a picture, a header and footer with
page codes and a Cyrillic label, over two printed pages.

Usage: /usr/bin/python3 print_book.py   (writes print_book.xlsx beside this script)
"""
import io
import os
import zipfile

from openpyxl import Workbook
from openpyxl.chart import BarChart, Reference
from openpyxl.drawing.image import Image
from openpyxl.styles import Border, Font, PatternFill, Side
from PIL import Image as PilImage

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "print_book.xlsx")

book = Workbook()
sheet = book.active
sheet.title = "Report"
sheet["A1"] = "Quarterly report"
sheet.merge_cells("A1:D1")
sheet["A1"].font = Font(bold=True, size=14)
sheet["A2"] = "Выручка"
thin = Side(style="thin")
for row, (quarter, amount) in enumerate([("Q1", 1234.5), ("Q2", 2345.25), ("Q3", 3456), ("Q4", 4567.75)], start=3):
    sheet.cell(row=row, column=1, value=quarter).border = Border(top=thin, bottom=thin, left=thin, right=thin)
    cell = sheet.cell(row=row, column=2, value=amount)
    cell.number_format = "#,##0.00"
    cell.border = Border(top=thin, bottom=thin, left=thin, right=thin)
sheet["C3"] = 0.256
sheet["C3"].number_format = "0.0%"
sheet["D3"] = "filled"
sheet["D3"].fill = PatternFill("solid", fgColor="FFC000")
sheet.column_dimensions["D"].width = 14
sheet["A80"] = "second page"

chart = BarChart()
chart.type = "col"
chart.title = "Amounts"
chart.add_data(Reference(sheet, min_col=2, min_row=3, max_row=6), titles_from_data=False)
chart.set_categories(Reference(sheet, min_col=1, min_row=3, max_row=6))
chart.legend = None
chart.width, chart.height = 6, 6
sheet.add_chart(chart, "F3")

png = io.BytesIO()
PilImage.new("RGB", (40, 30), (0, 128, 255)).save(png, format="PNG")
png.seek(0)
picture = Image(png)
sheet.add_image(picture, "A10")

sheet.oddHeader.center.text = "Page &P of &N"
sheet.oddFooter.left.text = "&A"
book.save(OUT)

# openpyxl writes no sparklines: add one group (E3 over B3:B6) to the sheet's extension list.
SPARK = (
    '<extLst><ext uri="{05C60535-1F16-4fd2-B633-F4F36F0B64E0}" '
    'xmlns:x14="http://schemas.microsoft.com/office/spreadsheetml/2009/9/main">'
    '<x14:sparklineGroups xmlns:xm="http://schemas.microsoft.com/office/excel/2006/main">'
    '<x14:sparklineGroup displayEmptyCellsAs="gap"><x14:colorSeries rgb="FF376092"/>'
    '<x14:sparklines><x14:sparkline><xm:f>Report!B3:B6</xm:f><xm:sqref>E3</xm:sqref></x14:sparkline>'
    '</x14:sparklines></x14:sparklineGroup></x14:sparklineGroups></ext></extLst>'
)
with zipfile.ZipFile(OUT) as source:
    entries = [(info, source.read(info.filename)) for info in source.infolist()]
with zipfile.ZipFile(OUT, "w", zipfile.ZIP_DEFLATED) as target:
    for info, data in entries:
        if info.filename == "xl/worksheets/sheet1.xml":
            data = data.replace(b"</worksheet>", SPARK.encode() + b"</worksheet>")
        info.date_time = (2026, 1, 1, 0, 0, 0)
        target.writestr(info, data)
