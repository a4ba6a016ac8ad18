#!/usr/bin/env python3
"""A small writer of binary workbooks (.xlsb) for test fixtures, made from the published record
layout: record headers, wide and rich strings, the workbook, shared-string and worksheet parts,
and the package around them. Nothing installable here writes the format, so the fixtures come
from this writer and are checked against an independent reader's CSV."""
import io
import struct
import zipfile

CT_NS = "http://schemas.openxmlformats.org/package/2006/content-types"
REL_NS = "http://schemas.openxmlformats.org/package/2006/relationships"
REL_BASE = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
WORKBOOK_TYPE = "application/vnd.ms-excel.sheet.binary.macroEnabled.main"
SST_TYPE = "application/vnd.ms-excel.sharedStrings"
SHEET_TYPE = "application/vnd.ms-excel.worksheet"

ERRORS = {"#NULL!": 0x00, "#DIV/0!": 0x07, "#VALUE!": 0x0F, "#REF!": 0x17, "#NAME?": 0x1D, "#NUM!": 0x24,
          "#N/A": 0x2A, "#GETTING_DATA": 0x2B}


def rec(kind, payload=b""):
    head = bytes([kind]) if kind < 0x80 else bytes([(kind & 0x7F) | 0x80, kind >> 7])
    size = len(payload)
    for _ in range(4):
        byte = size & 0x7F
        size >>= 7
        if size:
            head += bytes([byte | 0x80])
        else:
            head += bytes([byte])
            break
    return head + payload


def u32(v):
    return struct.pack("<I", v)


def wstr(text):
    data = text.encode("utf-16-le")
    return u32(len(data) // 2) + data


def rich(text):
    return b"\x00" + wstr(text)


def workbook_part(sheets, date1904=False):
    """sheets: (name, relationship id or None, visibility)."""
    out = rec(131) + rec(153, u32(1 if date1904 else 0) + u32(0) + wstr(""))
    out += rec(143)
    for tab, (name, rid, state) in enumerate(sheets, 1):
        out += rec(156, u32(state) + u32(tab) + (wstr(rid) if rid is not None else u32(0xFFFFFFFF)) + wstr(name))
    return out + rec(144) + rec(132)


def sst_part(strings):
    out = rec(159, u32(len(strings)) + u32(len(strings)))
    for text in strings:
        out += rec(19, rich(text))
    return out + rec(160)


def formula_tail(value=0):
    """Flags, then one constant token giving `value` (so a reader that recalculates agrees with
    the saved result), and no extra bytes."""
    if isinstance(value, bool):
        token = b"\x1D" + bytes([value])
    elif isinstance(value, (int, float)):
        token = b"\x1F" + struct.pack("<d", float(value))
    elif value in ERRORS:
        token = b"\x1C" + bytes([ERRORS[value]])
    else:
        data = value.encode("utf-16-le")
        token = b"\x17" + struct.pack("<H", len(data) // 2) + data
    return b"\x00\x00" + u32(len(token)) + token + u32(0)


def cell_record(col, value, shared=None, formula=False):
    head = u32(col) + u32(0)
    if value is None:
        return rec(1, head)
    if isinstance(value, bool):
        return rec(10, head + bytes([value]) + formula_tail(value)) if formula else rec(4, head + bytes([value]))
    if isinstance(value, (int, float)):
        number = struct.pack("<d", float(value))
        return rec(9, head + number + formula_tail(value)) if formula else rec(5, head + number)
    if value in ERRORS:
        code = bytes([ERRORS[value]])
        return rec(11, head + code + formula_tail(value)) if formula else rec(3, head + code)
    if shared is not None and value in shared:
        return rec(7, head + u32(shared.index(value)))
    return rec(8, head + wstr(value) + formula_tail(value)) if formula else rec(6, head + wstr(value))


def row_header(row):
    return rec(0, u32(row) + bytes(9) + u32(0))


def worksheet_part(rows, merges=(), shared=None, formulas=()):
    """rows: {row: {col: value}}; merges: (first_row, last_row, first_col, last_col);
    formulas: (row, col) cells written as formula records with the value as their result."""
    out = rec(129) + rec(145)
    for row in sorted(rows):
        out += row_header(row)
        for col in sorted(rows[row]):
            out += cell_record(col, rows[row][col], shared, (row, col) in formulas)
    out += rec(146)
    for first_row, last_row, first_col, last_col in merges:
        out += rec(176, u32(first_row) + u32(last_row) + u32(first_col) + u32(last_col))
    return out + rec(130)


def content_types(overrides):
    body = "".join(f'<Override PartName="/{name}" ContentType="{kind}"/>' for name, kind in overrides)
    return (f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<Types xmlns="{CT_NS}">'
            f'<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
            f"{body}</Types>").encode()


def relationships(rels):
    body = "".join(f'<Relationship Id="{rid}" Type="{REL_BASE}{kind}" Target="{target}"/>' for rid, kind, target in rels)
    return f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<Relationships xmlns="{REL_NS}">{body}</Relationships>'.encode()


def package(sheets, shared=None, date1904=False, visibility=None):
    """sheets: [(name, worksheet part bytes)]; shared: the shared strings or None."""
    visibility = visibility or [0] * len(sheets)
    entries = []
    overrides = [("xl/workbook.bin", WORKBOOK_TYPE)]
    book_rels = []
    entries_for_sheets = []
    for i, (name, part) in enumerate(sheets, 1):
        overrides.append((f"xl/worksheets/sheet{i}.bin", SHEET_TYPE))
        book_rels.append((f"rId{i}", "worksheet", f"worksheets/sheet{i}.bin"))
        entries_for_sheets.append((f"xl/worksheets/sheet{i}.bin", part))
    if shared is not None:
        overrides.append(("xl/sharedStrings.bin", SST_TYPE))
        book_rels.append((f"rId{len(sheets) + 1}", "sharedStrings", "sharedStrings.bin"))
    entries.append(("[Content_Types].xml", content_types(overrides)))
    entries.append(("_rels/.rels", relationships([("rId1", "officeDocument", "xl/workbook.bin")])))
    book = workbook_part([(name, f"rId{i}", visibility[i - 1]) for i, (name, _) in enumerate(sheets, 1)], date1904)
    entries.append(("xl/workbook.bin", book))
    entries.append(("xl/_rels/workbook.bin.rels", relationships(book_rels)))
    if shared is not None:
        entries.append(("xl/sharedStrings.bin", sst_part(shared)))
    entries.extend(entries_for_sheets)
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as archive:
        for name, data in entries:
            archive.writestr(zipfile.ZipInfo(name, date_time=(2024, 1, 1, 0, 0, 0)), data, zipfile.ZIP_DEFLATED)
    return out.getvalue()
