#!/usr/bin/env python3
"""Writes the JSON workbook fixtures of the jsonbook and engine tests.

minimal.json: one empty sheet, every required key and nothing else.
full.json:    two sheets holding one record of every kind, some in array form, keys out of
              order and a cell value whose content comes before its tag.
Run from this folder: python3 make_fixtures.py
"""
import json

BORDER = {"style": "None", "color": "Auto"}
STYLE = {
    "font": {"name": "Calibri", "size": 11, "bold": False, "italic": False, "underline": "None",
             "strike": False, "color": "Auto", "vert": "Baseline"},
    "fill": {"pattern": "None", "fg": "Auto", "bg": "Auto"},
    "borders": {k: BORDER for k in ["left", "right", "top", "bottom", "diag_down", "diag_up"]},
    "align": {"h": "General", "v": "Bottom", "wrap": False, "shrink": False, "indent": 0, "rotation": 0},
    "num_fmt": "General",
    "protection": {"locked": True, "hidden": False},
}
BOLD_RED = json.loads(json.dumps(STYLE))
BOLD_RED["font"]["bold"] = True
BOLD_RED["fill"] = {"pattern": "Solid", "fg": {"Rgb": 0xFF0000}, "bg": "Auto"}
THEME = {"name": "Office", "colors": [0xFFFFFF, 0, 0xE7E6E6, 0x44546A, 0x4472C4, 0xED7D31, 0xA5A5A5,
                                      0xFFC000, 0x5B9BD5, 0x70AD47, 0x0563C1, 0x954F72],
         "major_font": "Calibri Light", "minor_font": "Calibri"}
PRINT = {"orientation": "Portrait", "paper": "Letter", "margins": [0.7, 0.7, 0.75, 0.75, 0.3, 0.3],
         "scale": 100, "gridlines": False, "headings": False, "center_h": False, "center_v": False,
         "header": "", "footer": "", "row_breaks": [], "col_breaks": []}
ANCHOR = {"cell": {"row": 1, "col": 4}, "dx": 2, "dy": 3, "width": 320, "height": 200}


def sheet(name, **extra):
    s = {"name": name, "cells": {"bands": {}, "len": 0}, "cols": {}, "rows": {},
         "default_col_width": 64, "default_row_height": 20, "merges": [], "visibility": "Visible",
         "show_gridlines": True, "show_headings": True, "show_formulas": False, "show_zeros": True,
         "right_to_left": False, "zoom": 100, "cond_formats": [], "validations": [], "tables": [],
         "comments": {}, "hyperlinks": {}, "charts": [], "images": [], "shapes": [], "sparklines": [],
         "print": PRINT, "view_active": {"row": 0, "col": 0}, "view_top_left": {"row": 0, "col": 0}}
    s.update(extra)
    return s


def book(sheets, **extra):
    b = {"sheets": sheets, "names": [], "styles": {"styles": [STYLE]}, "theme": THEME,
         "date_system": "D1900",
         "calc": {"mode": "Automatic", "iterative": False, "max_iterations": 100, "max_change": 0.001,
                  "precision_as_displayed": False},
         "active_sheet": 0,
         "props": {"title": "", "subject": "", "author": "", "company": "", "keywords": "", "description": ""},
         "protected_structure": False, "custom_lists": [], "cell_styles": []}
    b.update(extra)
    return b


def num(x):
    return {"t": "Number", "v": x}


def full():
    data_cells = {
        "0": {  # band 0
            "rows": {
                "0": {"0": {"value": {"t": "Text", "v": "Region"}, "style": 1},
                      "1": {"value": {"t": "Text", "v": "Sales"}, "style": 1}},
                "1": {"0": {"value": {"t": "Text", "v": "North"}, "style": 0},
                      "1": {"value": num(120.5), "style": 0}},
                "2": {"0": {"value": {"t": "Text", "v": "South"}, "style": 0},
                      "1": {"style": 0, "value": {"v": 80, "t": "Number"}}},  # content before tag
                "3": {"1": {"value": num(200.5), "formula": {"text": "SUM(B2:B3)"}, "style": 0},
                      "2": [["Error", "Div0"], {"text": "1/0", "array": None}, 0]},
            }
        },
        "2": {"rows": {"130": {"3": {"value": {"t": "Array", "v": {"rows": 1, "cols": 2,
                                                                    "data": [num(1), {"t": "Bool", "v": True}]}},
                                     "style": 0}}}},
    }
    rules = [
        {"ranges": [{"start": {"row": 1, "col": 1}, "end": {"row": 2, "col": 1}}],
         "rule": {"CellIs": {"op": "Greater", "a": "100", "style": BOLD_RED}}, "priority": 1,
         "stop_if_true": False},
        [[[[1, 1], [2, 1]]], {"DataBar": [{"Number": 0}, "Max", {"Theme": [4, 0]}, True, True]}, 2, False],
        {"ranges": [], "rule": {"IconSet": {"set": "3Arrows", "thresholds": [{"Percent": 33}, {"Percent": 67}],
                                            "reverse": False, "show_value": True}},
         "priority": 3, "stop_if_true": True},
    ]
    validation = {"ranges": [{"start": {"row": 1, "col": 0}, "end": {"row": 2, "col": 0}}], "kind": "List",
                  "op": "Between", "f1": "\"North,South\"", "allow_blank": True, "in_cell_dropdown": True,
                  "input_title": "", "input_message": "", "show_input": True, "error_title": "",
                  "error_message": "", "error_style": "Stop", "show_error": True}
    table = {"id": 1, "name": "Sales", "range": {"start": {"row": 0, "col": 0}, "end": {"row": 2, "col": 1}},
             "header_row": True, "totals_row": False,
             "columns": [{"name": "Region", "totals": "None"}, ["Sales", "Sum", None, None]],
             "style": "TableStyleMedium2", "banded_rows": True, "banded_cols": False, "first_col": False,
             "last_col": False, "filter_button": True,
             "filter": [[1, {"Top10": {"bottom": False, "percent": False, "count": 1}}]]}
    chart = {"id": 2, "kind": "ColumnClustered", "anchor": ANCHOR, "title": "Sales",
             "series": [{"values": "Data!$B$2:$B$3", "secondary": False, "name": "Sales",
                         "trendlines": [{"kind": {"Polynomial": 3}, "forward": 1, "backward": 0,
                                         "display_equation": True, "display_r_squared": False}]}],
             "legend": "Bottom", "data_labels": False, "gridlines": True, "style": 2,
             "by_rows": False}
    data = sheet(
        "Data", cells={"bands": data_cells, "len": 9},
        cols={"0": {"size": 120, "hidden": False, "outline": 0, "collapsed": False, "custom": True}},
        rows={"5": [None, True, 1, False, None]},
        merges=[{"start": {"row": 6, "col": 0}, "end": {"row": 6, "col": 2}}],
        freeze=[1, 0], tab_color={"Theme": [5, -250]}, zoom=120,
        cond_formats=rules, validations=[validation], tables=[table],
        comments={"b2": {"author": "Ann", "text": "check", "replies": [["Bo", "ok"]], "threaded": True,
                         "resolved": False, "visible": False}},
        hyperlinks={"$A$2": ["https://example.com", None, True]},
        charts=[chart],
        images=[{"id": 3, "anchor": [{"row": 8, "col": 0}, 0, 0, 10, 10], "data": "iVBO\nRw0K", "mime": "image/png",
                 "alt": "logo"}],
        shapes=[{"id": 4, "kind": "TextBox", "anchor": ANCHOR, "fill": "Auto", "line": {"Rgb": 0},
                 "text": "Note", "format": {"bold": True}}],
        sparklines=[{"cell": {"row": 1, "col": 2}, "source": "Data!B2:B3", "kind": "Line", "color": "Auto",
                     "markers": False}],
        cell_pictures=[[{"row": 10, "col": 0}, {"data": "QQ", "mime": "image/png", "alt": "first"}],
                       [[10, 0], {"data": "QUI=", "mime": "image/png", "alt": "second"}]],
        protection={"select_locked": True, "select_unlocked": True, "format_cells": False,
                    "format_columns": False, "format_rows": False, "insert_columns": False,
                    "insert_rows": False, "delete_columns": False, "delete_rows": False, "sort": False,
                    "autofilter": True,
                    "password": {"Iterated": {"algorithm": "SHA-512", "hash": "aGFzaA==", "salt": "c2FsdA==",
                                              "spin_count": 4000000000}}},
        edit_ranges=[["Inputs", [[[1, 1], [2, 1]]], None]],
        view_active={"row": 1, "col": 1}, view="pageLayout")
    report = sheet("Report", pivots=[{"name": "Pivot", "source": "Data!A1:B3", "anchor": {"row": 2, "col": 0},
                                      "rows": [{"source_col": "Region"}],
                                      "values": [{"source_col": "Sales", "func": "Sum", "name": "Total"}]}],
                   slicers=[{"id": 5, "table": "Sales", "column": "Region", "caption": "Region", "anchor": ANCHOR,
                             "columns": 1}],
                   autofilter={"range": {"start": {"row": 0, "col": 0}, "end": {"row": 4, "col": 2}},
                               "criteria": [[0, {"Values": {"values": ["North"], "blanks": False}}]]},
                   visibility="Hidden")
    b = book([data, report],
             names=[{"name": "Total", "formula": "Data!$B$4", "comment": "", "hidden": False},
                    ["Local", 1, "Report!$A$1", "", False],
                    {"name": "_qx_scenarios", "formula": "[{\"name\": \"Base\"", "comment": "", "hidden": True}],
             styles={"styles": [STYLE, BOLD_RED]}, date_system={"D1904": None},
             calc={"mode": "Manual", "iterative": True, "max_iterations": 50, "max_change": 0.01,
                   "precision_as_displayed": False},
             active_sheet=1, custom_lists=[["Low", "High"]], cell_styles=[["Warning", BOLD_RED]],
             vba_project="AQID", csv_delimiter=59,
             structure_password={"Legacy": 52428}, protected_structure=True)
    # The same keys in reverse order read the same workbook.
    return dict(reversed(list(b.items())))


def main():
    with open("minimal.json", "w") as f:
        json.dump(book([sheet("Sheet1")]), f, indent=1)
        f.write("\n")
    with open("full.json", "w") as f:
        json.dump(full(), f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()
