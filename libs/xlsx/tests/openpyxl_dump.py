#!/usr/bin/env python3
"""Prints what an independent reader sees in a saved package, one line per cell:
   {sheet}!{cell} {kind} {value} | {number format}
   Formulas print as "formula" with their text, array formulas over several cells as "array"
   with their range (an array formula over its own cell alone means the same as a formula).
   Notes print as {sheet}!{cell} note {author}: {text}, the text without a first "{author}:"
   line, which only heads the note. Pictures print as {sheet} picture {cell} {format} {w}x{h}
   (the cell under the top-left corner, the picture's own pixel size). Charts print as
   {sheet} chart {cell} {plot groups}, then one line per series with its name, categories and
   values (references without quotes around sheet names); pivot tables as
   {sheet} pivot {name} {location} {source} rows {fields} values {names}."""
import datetime
import sys
import warnings

import openpyxl

try:  # newer versions hold array formulas as objects, older ones as sheet attributes
    from openpyxl.worksheet.formula import ArrayFormula
except ImportError:
    ArrayFormula = None


def ref_text(tx):
    if tx is None:
        return "-"
    if tx.strRef is not None:
        return tx.strRef.f.replace("'", "")
    return repr(tx.v)


def data_text(data):
    if data is None:
        return "-"
    for ref in (getattr(data, "numRef", None), getattr(data, "strRef", None)):
        if ref is not None:
            return ref.f.replace("'", "")
    return "literal"


def main(path):
    warnings.simplefilter("ignore")
    book = openpyxl.load_workbook(path)
    for sheet in book.worksheets:
        for row in sheet.iter_rows():
            for cell in row:
                note = cell.comment
                if note is not None:
                    text = note.text or ""
                    if note.author and text.startswith(note.author + ":"):
                        text = text[len(note.author) + 1:].removeprefix("\n")
                    print(f"{sheet.title}!{cell.coordinate} note {note.author}: {text!r}")
                value = cell.value
                if value is None:
                    continue
                attributes = getattr(sheet, "formula_attributes", {}).get(cell.coordinate, {})
                if ArrayFormula is not None and isinstance(value, ArrayFormula):
                    ref, value = value.ref, value.text
                else:
                    ref = attributes.get("ref") if attributes.get("t") == "array" else None
                if ref is not None and ref != cell.coordinate:
                    kind, text = "array", f"{ref} {value}"
                elif ref is not None or cell.data_type == "f":
                    kind, text = "formula", value
                elif isinstance(value, datetime.datetime):
                    kind, text = "date", value.isoformat()
                elif isinstance(value, bool):
                    kind, text = "bool", str(value)
                elif isinstance(value, (int, float)):
                    kind, text = "number", repr(float(value))
                elif cell.data_type == "e":
                    kind, text = "error", value
                else:
                    kind, text = "text", value
                print(f"{sheet.title}!{cell.coordinate} {kind} {text} | {cell.number_format}")
    for sheet in book.worksheets:
        for picture in getattr(sheet, "_images", []):
            start = picture.anchor._from
            cell = f"{openpyxl.utils.get_column_letter(start.col + 1)}{start.row + 1}"
            print(f"{sheet.title} picture {cell} {picture.format} {picture.width}x{picture.height}")
    for sheet in book.worksheets:
        for chart in getattr(sheet, "_charts", []):
            start = chart.anchor._from
            cell = f"{openpyxl.utils.get_column_letter(start.col + 1)}{start.row + 1}"
            groups = [chart] + list(getattr(chart, "_charts", []))[1:]
            print(f"{sheet.title} chart {cell} {' '.join(g.tagname for g in groups)}")
            for group in groups:
                for series in group.series:
                    print(f"  series {ref_text(series.tx)} | {data_text(series.cat or series.xVal)} | "
                          f"{data_text(series.val or series.yVal)}")
        for pivot in getattr(sheet, "_pivots", []):
            source = pivot.cache.cacheSource.worksheetSource
            rows = [f.x for f in pivot.rowFields] if pivot.rowFields else []
            values = [f.name for f in pivot.dataFields] if pivot.dataFields else []
            print(f"{sheet.title} pivot {pivot.name} {pivot.location.ref} {source.sheet}!{source.ref} rows {rows} values {values}")
    names = book.defined_names
    for name in sorted(getattr(names, "definedName", []) or [], key=lambda n: n.name):
        print(f"name {name.name} {name.attr_text}")


if __name__ == "__main__":
    main(sys.argv[1])
