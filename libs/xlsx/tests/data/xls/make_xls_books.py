#!/usr/bin/python3
"""Writes the small .xls fixtures of the legacy-workbook import tests with our own BIFF8
writer (xls_writer.py), and the seeds of the fuzz targets xlsx_xls and xlsx_biff_formula.

Outputs, beside this script:
  hostile.xls       records split by CONTINUE, an SST across CONTINUE, RK, MULRK, SHRFMLA,
                    ARRAY, a NaN, a text result in STRING, refused formulas, widths, merges,
                    a chart sheet, a macro module, a hidden sheet, names and a print area
  only_chart.xls    a workbook whose only sheet is a chart sheet
  encrypted.xls     globals holding FILEPASS
  book_stream.xls   a compound file with only a "Book" stream
  truncated.xls     a Workbook stream ending two bytes after its last record
  hidden_first.xls  a hidden sheet before a visible one
  ../../../../../fuzz/corpus/xlsx_xls/*, ../../../../../fuzz/corpus/xlsx_biff_formula/*
"""
import os
import struct

from xls_writer import (TEXT_RESULT, area3d_token, bof, compound_file, exp_token, f64, formula, int_token, label,
                        labelsst, name_record, number, rec, ref_token, refn_token, rk, split_rec, u8, u16, u32,
                        workbook_stream, EOF_)

HERE = os.path.dirname(os.path.abspath(__file__))
FUZZ = os.path.join(HERE, "..", "..", "..", "..", "..", "fuzz", "corpus")


def data_sheet():
    out = bof(0x10)
    out += rec(0x007D, u16(0) + u16(0) + u16(2560) + u16(0) + u16(0))  # A: 70 pixels
    out += rec(0x007D, u16(1) + u16(1) + u16(2340) + u16(0) + u16(0))  # B: the default width
    out += labelsst(0, 0, 0) + labelsst(1, 0, 1)
    # A LABEL whose text goes on in a CONTINUE record, restating its 8-bit form there.
    out += split_rec(0x0204, [u16(2) + u16(0) + u16(0) + u16(5) + u8(0) + b"spl", u8(0) + b"it"])
    for row, value in enumerate((0x00000002, 0xFFFFFFFE, 0x0000000F, 0x3FF00001)):
        out += rk(row, 1, value)
    out += rec(0x00BD, u16(4) + u16(2) + b"".join(u16(0) + u32((k + 1) << 2 | 2) for k in range(3)) + u16(4))
    out += number(5, 1, struct.unpack("<d", struct.pack("<Q", 0x7FF8000000000001))[0])
    out += formula(0, 2, TEXT_RESULT, ref_token(0, 0)) + rec(0x0207, u16(5) + u8(0) + b"plain")
    # D1:D10 = B{row}*2, one shared formula.
    shared = refn_token(0, -2) + int_token(2) + u8(0x05)
    for row in range(10):
        out += formula(row, 3, 0.0, exp_token(0, 3))
        if row == 0:
            out += rec(0x04BC, bytes(8) + u16(len(shared)) + shared)
    # F2:G3 = {A1:A2*3}, one array formula.
    array = u8(0x65) + u16(0) + u16(1) + u16(0) + u16(0) + int_token(3) + u8(0x05)
    out += formula(1, 5, 3.0, exp_token(1, 5))
    out += rec(0x0221, u16(1) + u16(2) + u8(5) + u8(6) + bytes(6) + u16(len(array)) + array)
    for row, col in ((1, 6), (2, 5), (2, 6)):
        out += formula(row, col, 3.0, exp_token(1, 5))
    # Two formulas calling a function number the table does not have keep their results.
    out += formula(0, 7, 42.0, int_token(1) + u8(0x21) + u16(202))
    out += formula(1, 7, 43.0, int_token(1) + u8(0x21) + u16(202))
    # IFERROR(1/0,2) through the prefixed name (name 3).
    out += formula(0, 8, 2.0, u8(0x43) + u32(3) + int_token(1) + int_token(0) + u8(0x06) + int_token(2) +
                   u8(0x42) + u8(3) + u16(255))
    out += number(10, 0, 45000.0, xf=1) + number(10, 1, 0.5, xf=2)
    out += rec(0x00E5, u16(1) + u16(19) + u16(20) + u16(0) + u16(1))
    out += rec(0x001C, bytes(12))
    return out + rec(EOF_)


def hostile():
    sst = split_rec(0x00FC, [u32(2) + u32(2) + u16(5) + u8(0) + b"plain" + u16(4) + u8(0) + b"ab",
                             u8(1) + "αβ".encode("utf-16-le")])
    # XF 0 General, XF 1 the built-in date format 14, XF 2 format 170; FORMAT 0 spells General
    # in capitals.
    globals_records = (rec(0x041E, u16(0) + u16(7) + u8(0) + b"GENERAL") +
                       rec(0x041E, u16(170) + u16(5) + u8(0) + b"0.00%") +
                       rec(0x00E0, bytes(2) + u16(0) + bytes(16)) + rec(0x00E0, bytes(2) + u16(14) + bytes(16)) +
                       rec(0x00E0, bytes(2) + u16(170) + bytes(16)) +
                       rec(0x01AE, u16(4) + u16(0x0401)) + rec(0x0017, u16(1) + u16(0) + u16(0) + u16(0)) +
                       name_record("\x06", area3d_token(0, 0, 19, 0, 3), sheet=1, builtin=True) +
                       name_record("Total", u8(0x3A) + u16(0) + u16(0) + u16(1)) +
                       name_record("_xlfn.IFERROR", macro=True, hidden=True))
    second = bof(0x10) + number(0, 0, 7.0) + rec(EOF_)
    sheets = [("Data", 0, 0, data_sheet()), ("Chart1", 2, 0, bof(0x20) + rec(EOF_)),
              ("Module1", 6, 0, bof(6) + rec(EOF_)), ("Second", 0, 1, second)]
    return workbook_stream(sheets, globals_records, sst)


def main():
    books = {
        "hostile.xls": compound_file([("Workbook", hostile())]),
        "only_chart.xls": compound_file([("Workbook", workbook_stream([("Chart1", 2, 0, bof(0x20) + rec(EOF_))]))]),
        "encrypted.xls": compound_file([("Workbook", workbook_stream([("S", 0, 0, bof(0x10) + rec(EOF_))],
                                                                     rec(0x002F, bytes(6))))]),
        "hidden_first.xls": compound_file([("Workbook", workbook_stream(
            [("Hidden", 0, 1, bof(0x10) + rec(EOF_)), ("Shown", 0, 0, bof(0x10) + rec(EOF_))]))]),
        "book_stream.xls": compound_file([("Book", rec(0x0809, u16(0x0500) + u16(5) + bytes(4)) + rec(EOF_))]),
        # The sheet's substream runs to the end of the stream, which stops inside a record header.
        "truncated.xls": compound_file([("Workbook", workbook_stream([("S", 0, 0, bof(0x10) + number(0, 0, 1.0) +
                                                                      b"\x03\x02")]))]),
    }
    for name, data in books.items():
        with open(os.path.join(HERE, name), "wb") as out:
            out.write(data)
    seeds = os.path.join(FUZZ, "xlsx_xls")
    os.makedirs(seeds, exist_ok=True)
    for name, data in books.items():
        with open(os.path.join(seeds, name), "wb") as out:
            out.write(data)
    # Formula seeds: a kind byte (0 cell, 1 shared, 2 defined name), u16 token length, the
    # tokens, then the extra bytes.
    formulas = {
        "add_paren": (0, int_token(1) + int_token(2) + u8(0x03) + u8(0x15), b""),
        "refn_shared": (1, refn_token(-1, -1) + int_token(2) + u8(0x05), b""),
        "area3d_name": (2, area3d_token(0, 0, 19, 0, 3), b""),
        "sum_attr": (0, ref_token(0, 0) + u8(0x19) + u8(0x10) + u16(0), b""),
        "array": (0, u8(0x40) + bytes(7), u8(0) + u16(1) + u8(1) + f64(1.0) + u8(2) + u16(1) + u8(0) + b"a"),
        "choose": (0, int_token(1) + u8(0x19) + u8(0x04) + u16(1) + bytes(4) + int_token(2) + u8(0x22) + u8(2) +
                   u16(100), b""),
        "udf": (0, u8(0x39) + u16(1) + u32(1) + int_token(5) + u8(0x22) + u8(2) + u16(255), b""),
    }
    seeds = os.path.join(FUZZ, "xlsx_biff_formula")
    os.makedirs(seeds, exist_ok=True)
    for name, (kind, tokens, extra) in formulas.items():
        with open(os.path.join(seeds, name), "wb") as out:
            out.write(u8(kind) + u16(len(tokens)) + tokens + extra)


if __name__ == "__main__":
    main()
