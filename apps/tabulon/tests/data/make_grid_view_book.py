#!/usr/bin/env python3
"""Writes grid_view.xlsx for the grid view's window test: panes frozen at C3, custom column
widths and row heights, hidden rows. Run with python3-openpyxl: python3 make_grid_view_book.py"""
import os

from openpyxl import Workbook

book = Workbook()
sheet = book.active
sheet.title = "Grid"
for row in range(1, 41):
    for col in range(1, 9):
        sheet.cell(row=row, column=col, value=row * 10 + col)
sheet.freeze_panes = "C3"
sheet.column_dimensions["B"].width = 24
sheet.column_dimensions["E"].width = 4
sheet.row_dimensions[4].height = 40
for row in (6, 7, 8):
    sheet.row_dimensions[row].hidden = True
book.save(os.path.join(os.path.dirname(os.path.abspath(__file__)), "grid_view.xlsx"))
