#!/usr/bin/env python3
"""Writes sheet_tabs.xlsx for the tab row's and status bar's window test: a visible sheet "Q1"
with four numbers in B2:C3, a hidden sheet "Notes" and a visible sheet "Q2".
Run with python3-openpyxl: python3 make_sheet_tabs_book.py"""
import os

from openpyxl import Workbook

book = Workbook()
first = book.active
first.title = "Q1"
for cell, value in (("B2", 4), ("C2", 6), ("B3", 10), ("C3", 1.5)):
    first[cell] = value
book.create_sheet("Notes").sheet_state = "hidden"
book["Notes"]["A1"] = "kept out of sight"
book.create_sheet("Q2")["A1"] = "second quarter"

path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "sheet_tabs.xlsx")
book.save(path)
