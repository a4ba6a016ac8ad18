#!/usr/bin/env python3
"""Writes file_chart.xlsx for the window test of editing a chart another program saved: on the
sheet Sales, quarters in A2:A5 under "Quarter" and two series, North in B1:B5 and South in
C1:C5, drawn by a bar chart at E2 titled "Sales by quarter" with axis titles "Quarter" and
"Units". Run with python3-openpyxl: python3 make_file_chart_book.py"""
import os

from openpyxl import Workbook
from openpyxl.chart import BarChart, Reference

book = Workbook()
sheet = book.active
sheet.title = "Sales"
for row in [("Quarter", "North", "South"), ("Q1", 12, 9), ("Q2", 15, 11), ("Q3", 9, 14), ("Q4", 18, 16)]:
    sheet.append(row)
chart = BarChart()
chart.type = "bar"
chart.title = "Sales by quarter"
chart.x_axis.title = "Quarter"
chart.y_axis.title = "Units"
chart.add_data(Reference(sheet, min_col=2, max_col=3, min_row=1, max_row=5), titles_from_data=True)
chart.set_categories(Reference(sheet, min_col=1, min_row=2, max_row=5))
sheet.add_chart(chart, "E2")
book.save(os.path.join(os.path.dirname(os.path.abspath(__file__)), "file_chart.xlsx"))
