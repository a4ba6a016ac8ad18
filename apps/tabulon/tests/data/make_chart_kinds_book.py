#!/usr/bin/env python3
"""Writes chart_kinds.xlsx for the chart painter's window test: one sheet per kind the painter
draws (column, bar, line, pie and doughnut with slices pulled out, area, scatter, radar, stock,
combo), each with its data in A1:E5 and one chart at G2 whose title names the kind. The column
chart stores its title at 20 points; the others leave it at the default. A last sheet, Styled,
holds a column chart that stores its texts' looks: the title bold, dark red and in Georgia at
16 points, the value axis's title bold and blue, category labels at 8 points, value labels at
12 and data labels at 11. Run with python3-openpyxl: python3 make_chart_kinds_book.py"""
import os

from openpyxl import Workbook
from openpyxl.chart import AreaChart, BarChart, DoughnutChart, LineChart, PieChart, RadarChart, Reference, ScatterChart, Series, StockChart
from openpyxl.chart.series import DataPoint
from openpyxl.chart.text import RichText
from openpyxl.chart.label import DataLabelList
from openpyxl.drawing.text import CharacterProperties, Font, Paragraph, ParagraphProperties, RegularTextRun

ROWS = [("Quarter", "Open", "High", "Low", "Close"),
        ("Q1", 20, 32, 14, 26),
        ("Q2", 26, 40, 22, 35),
        ("Q3", 35, 44, 28, 30),
        ("Q4", 30, 50, 27, 46)]


def titled(text, points=None, **look):
    """A title of one run; with `points`, stored at that size; `look` gives its run's bold,
    solidFill and latin."""
    from openpyxl.chart.title import Title
    from openpyxl.chart.text import Text
    props = ParagraphProperties(defRPr=CharacterProperties(sz=int(points * 100))) if points else ParagraphProperties()
    run = RegularTextRun(t=text, rPr=CharacterProperties(**look) if look else None)
    paragraph = Paragraph(pPr=props, r=[run])
    return Title(tx=Text(rich=RichText(p=[paragraph])), overlay=False)


def sized(points):
    """Text properties giving every text they cover one size."""
    return RichText(p=[Paragraph(pPr=ParagraphProperties(defRPr=CharacterProperties(sz=int(points * 100))), endParaRPr=CharacterProperties())])


def sheet_with_data(book, name):
    sheet = book.create_sheet(name)
    for row in ROWS:
        sheet.append(row)
    return sheet


def categories(sheet):
    return Reference(sheet, min_col=1, min_row=2, max_row=5)


def place(sheet, chart, title, points=None):
    chart.title = titled(title, points)
    chart.width, chart.height = 12, 7.5  # centimetres
    sheet.add_chart(chart, "G2")


book = Workbook()
book.remove(book.active)

def open_high(name, chart, points=None):
    """The chart on its own sheet with the Open and High series over the quarters."""
    sheet = sheet_with_data(book, name)
    chart.add_data(Reference(sheet, min_col=2, max_col=3, min_row=1, max_row=5), titles_from_data=True)
    chart.set_categories(categories(sheet))
    place(sheet, chart, name + " chart", points)


columns, bars = BarChart(), BarChart()
columns.type, bars.type = "col", "bar"
open_high("Column", columns, 20)
open_high("Bar", bars)

open_high("Line", LineChart())

for name, make in (("Pie", PieChart), ("Doughnut", DoughnutChart)):
    sheet = sheet_with_data(book, name)
    chart = make()
    chart.add_data(Reference(sheet, min_col=2, min_row=1, max_row=5), titles_from_data=True)
    chart.set_categories(categories(sheet))
    # Every slice 25 % out, the first 40 %.
    chart.series[0].explosion = 25
    chart.series[0].dPt = [DataPoint(idx=0, explosion=40)]
    place(sheet, chart, name + " chart")

open_high("Area", AreaChart())

sheet = sheet_with_data(book, "Scatter")
chart = ScatterChart()
series = Series(Reference(sheet, min_col=3, min_row=2, max_row=5), Reference(sheet, min_col=2, min_row=2, max_row=5),
                title="High")
series.marker.symbol = "circle"
series.marker.size = 9
series.graphicalProperties.line.noFill = True
chart.series.append(series)
place(sheet, chart, "Scatter chart")

open_high("Radar", RadarChart())

sheet = sheet_with_data(book, "Stock")
chart = StockChart()
chart.add_data(Reference(sheet, min_col=2, max_col=5, min_row=1, max_row=5), titles_from_data=True)
chart.set_categories(categories(sheet))
place(sheet, chart, "Stock chart")

sheet = sheet_with_data(book, "Combo")
combo = BarChart()
combo.add_data(Reference(sheet, min_col=2, min_row=1, max_row=5), titles_from_data=True)
combo.set_categories(categories(sheet))
line = LineChart()
line.add_data(Reference(sheet, min_col=5, min_row=1, max_row=5), titles_from_data=True)
combo += line
place(sheet, combo, "Combo chart")

sheet = sheet_with_data(book, "Styled")
styled = BarChart()
styled.type = "col"
styled.add_data(Reference(sheet, min_col=2, min_row=1, max_row=5), titles_from_data=True)
styled.set_categories(categories(sheet))
styled.y_axis.title = titled("Units", b=True, solidFill="0070C0")
styled.x_axis.txPr = sized(8)
styled.y_axis.txPr = sized(12)
styled.dataLabels = DataLabelList(showVal=True, txPr=sized(11))
styled.legend = None
place(sheet, styled, "Styled chart")
styled.title = titled("Styled chart", 16, b=True, solidFill="C00000", latin=Font(typeface="Georgia"))

book.save(os.path.join(os.path.dirname(os.path.abspath(__file__)), "chart_kinds.xlsx"))
