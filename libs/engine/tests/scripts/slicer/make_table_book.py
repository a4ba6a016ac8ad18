#!/usr/bin/env python3
"""Prints the base64 of the JSON workbook the slicer scripts open: the minimal workbook of
the jsonbook fixtures with two empty tables on its sheet. The scripts fill the cells.

Sales:  A1:C8, columns Region, Rep, Amount, a header row and no totals row.
Totals: E1:F5, columns Item, Cost, a header row and a totals row.
Run from this folder: python3 make_table_book.py
"""
import base64
import json
import pathlib

MINIMAL = pathlib.Path(__file__).parents[3] / "../jsonbook/tests/data/minimal.json"


def table(table_id, name, start, end, columns, totals):
    return {"id": table_id, "name": name,
            "range": {"start": {"row": start[0], "col": start[1]}, "end": {"row": end[0], "col": end[1]}},
            "header_row": True, "totals_row": totals,
            "columns": [{"name": c, "totals": "None"} for c in columns],
            "style": "TableStyleMedium2", "banded_rows": True, "banded_cols": False, "first_col": False,
            "last_col": False, "filter_button": True, "filter": []}


book = json.loads(MINIMAL.resolve().read_text())
book["sheets"][0]["tables"] = [
    table(1, "Sales", (0, 0), (7, 2), ["Region", "Rep", "Amount"], False),
    table(2, "Totals", (0, 4), (4, 5), ["Item", "Cost"], True),
]
print(base64.b64encode(json.dumps(book, separators=(",", ":")).encode()).decode())
