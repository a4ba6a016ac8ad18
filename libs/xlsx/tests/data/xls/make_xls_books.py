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
  legacy_formulas.xls  formulas a producer without dynamic arrays saved, with the results it
                    saved (implicit intersection, first elements, shared and array formulas),
                    and saved errors of every code
  print_names.xls   print areas and titles as flagged built-in names and as names spelled
                    with the file prefix
  ../../../../../fuzz/corpus/xlsx_xls/*, ../../../../../fuzz/corpus/xlsx_biff_formula/*
"""
import os
import struct

from xls_writer import (TEXT_RESULT, area3d_token, area_token, arean_token, array_token, bof, bool_result,
                        bool_token, boolerr, compound_file, error_result, exp_token, f64, formula, func, func_var,
                        int_token, label, labelsst, name_record, name_token, number, number_array, rec, ref_token,
                        refn_token, rk, split_rec, str_token, u8, u16, u32, workbook_stream, EOF_)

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
    # D1:D10 = B{row}*2, one shared formula, with the results of the B column above.
    shared = refn_token(0, -2) + int_token(2) + u8(0x05)
    results = [0.0, -2.0, 0.03 * 2, 0.01 * 2, 0.0, error_result("#NUM!")] + [0.0] * 4
    for row in range(10):
        out += formula(row, 3, results[row], exp_token(0, 3))
        if row == 0:
            out += rec(0x04BC, bytes(8) + u16(len(shared)) + shared)
    # F2:G3 = {A1:A2*3}, one array formula.
    array = u8(0x65) + u16(0) + u16(1) + u16(0) + u16(0) + int_token(3) + u8(0x05)
    out += formula(1, 5, error_result("#VALUE!"), exp_token(1, 5))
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


# (row, column) from an A1 reference.
def at(a1):
    letters = a1.rstrip("0123456789")
    col = 0
    for ch in letters:
        col = col * 26 + ord(ch) - 64
    return int(a1[len(letters):]) - 1, col - 1


def area(a1, rel=True, cls=0x25):
    first, last = a1.split(":")
    (r1, c1), (r2, c2) = at(first), at(last)
    return area_token(r1, r2, c1, c2, rel, cls)


def ref(a1):
    return ref_token(*at(a1))


def result_bytes(value):
    if isinstance(value, bool):
        return bool_result(value)
    if isinstance(value, str):
        return error_result(value)
    return float(value)


# Formulas as a producer without dynamic arrays saved them, with the results it saved: where one
# value is wanted a range is intersected with the formula's row or column and an array gives its
# first element. Only ARRAY records make array formulas. Cell (A1), tokens, extra, saved result.
LEGACY_CELLS = [
    ("M1", ref("C7") + area("G7:J7") + u8(0x03), b"", "#VALUE!"),          # C7+G7:J7, no column in common
    ("H12", ref("C7") + area("G7:J7") + u8(0x03), b"", 12),                # C7+G7:J7, through H7
    ("M2", area("K7:L10") + ref("D7") + u8(0x08) + ref("F7") + u8(0x08), b"", "#VALUE!"),  # K7:L10&D7&F7
    ("M3", name_token(1) + int_token(5) + int_token(1) + func_var(3, 29), b"", "#REF!"),   # INDEX(threeByThree,5,1)
    ("M4", name_token(1) + ref("S1") + int_token(1) + func_var(3, 29), b"", "#VALUE!"),    # INDEX(threeByThree,S1,1)
    ("M21", name_token(1) + ref("S1") + int_token(2) + func_var(3, 29), b"", 5),           # the column met on row 21
    ("M5", area("E4:E9", cls=0x45) + func(129), b"", True),                # ISBLANK(E4:E9): E5 is empty
    ("M12", area("E4:E9", cls=0x45) + func(129), b"", False),              # no row in common: #VALUE! is not blank
    ("M6", area("P2:P4", cls=0x65) + area("Q2:Q4", cls=0x65) + area("R2:R4", cls=0x65) + bool_token(False) +
     func_var(4, 50), b"", 20),                                            # TREND(P2:P4,Q2:Q4,R2:R4,FALSE)
    ("M7", area("C1:D2", cls=0x65) + area("E1:F2", cls=0x65) + func(165), b"", 19),  # MMULT(C1:D2,E1:F2)
    ("M8", area("C1:D2", cls=0x65) + func(164), b"", -2),                   # MINVERSE(C1:D2)
    ("M9", str_token("Indirect!8:8") + bool_token(True) + func_var(2, 148), b"", 77),  # INDIRECT: Indirect!M8
    ("M10", array_token() + func(261), number_array([[1, 2, 3]]), "#N/A"),  # ERROR.TYPE({1,2,3})
    # VLOOKUP(G7:J7,A20:C22,2,FALSE): the value looked up is the cell met in the formula's column.
    ("G17", area("G7:J7") + area("A20:C22", cls=0x25) + int_token(2) + bool_token(False) + func_var(4, 102), b"", 2),
    ("M17", area("G7:J7") + area("A20:C22", cls=0x25) + int_token(2) + bool_token(False) + func_var(4, 102), b"",
     "#VALUE!"),
]
# G13:K13 = $G$7:$J$7*2 and G14:K14 = G$7:J$7*2, shared formulas; the saved results by cell.
SHARED_ABSOLUTE = [2, 4, 6, 8, "#VALUE!"]
SHARED_RELATIVE = [2, 4, 6, 8, 2]
# Array formulas: G15:J15 = {G7:J7*2}; M15 = {G7:J7*2} and M16 = {SUM(IF(G7:J7>2,1,0))} over one cell each.
ARRAY_WIDE = [2, 4, 6, 8]


def legacy_sheet():
    out = bof(0x10)
    values = {"C1": 1, "D1": 2, "C2": 3, "D2": 4, "E1": 5, "F1": 6, "E2": 7, "F2": 8, "C7": 10,
              "G7": 1, "H7": 2, "I7": 3, "J7": 4, "E4": 1, "E6": 3, "E8": 5, "E9": 6,
              "P2": 2, "P3": 4, "P4": 6, "Q2": 1, "Q3": 2, "Q4": 3, "R2": 10, "R3": 20, "R4": 30}
    for k, a1 in enumerate(["K7", "L7", "K8", "L8", "K9", "L9", "K10", "L10"]):
        values[a1] = k + 1
    for k, a1 in enumerate(["A20", "B20", "C20", "A21", "B21", "C21", "A22", "B22", "C22"]):
        values[a1] = k + 1
    for a1, value in values.items():
        out += number(*at(a1), float(value))
    out += label(*at("D7"), "d") + label(*at("F7"), "f")
    for a1, tokens, extra, saved in LEGACY_CELLS:
        out += formula(*at(a1), result_bytes(saved), tokens, extra=extra)
    for row, tokens, saved in ((12, area("G7:J7", rel=False, cls=0x45), SHARED_ABSOLUTE),
                               (13, arean_token(6, 6, 0, 3), SHARED_RELATIVE)):
        shared = tokens + int_token(2) + u8(0x05)
        for k, value in enumerate(saved):
            out += formula(row, 6 + k, result_bytes(value), exp_token(row, 6))
            if k == 0:
                out += rec(0x04BC, bytes(8) + u16(len(shared)) + shared)
    twice = area("G7:J7", cls=0x65) + int_token(2) + u8(0x05)
    out += formula(14, 6, 2.0, exp_token(14, 6))
    out += rec(0x0221, u16(14) + u16(14) + u8(6) + u8(9) + bytes(6) + u16(len(twice)) + twice)
    for k, value in enumerate(ARRAY_WIDE[1:]):
        out += formula(14, 7 + k, float(value), exp_token(14, 6))
    counted = (area("G7:J7", cls=0x65) + int_token(2) + u8(0x0D) + int_token(1) + int_token(0) + func_var(3, 1) +
               func_var(1, 4))
    for row, tokens in ((14, twice), (15, counted)):
        out += formula(row, 12, 2.0, exp_token(row, 12))
        out += rec(0x0221, u16(row) + u16(row) + u8(12) + u8(12) + bytes(6) + u16(len(tokens)) + tokens)
    return out + rec(EOF_)


# Saved errors of every code, as cells (BOOLERR) and as formula results, with a bool of each kind.
SAVED_ERRORS = ["#NULL!", "#DIV/0!", "#VALUE!", "#REF!", "#NAME?", "#NUM!", "#N/A", "#GETTING_DATA"]


def errors_sheet():
    out = bof(0x10)
    for row, text in enumerate(SAVED_ERRORS):
        out += boolerr(row, 0, text) + formula(row, 1, error_result(text), ref_token(row, 0, cls=0x24))
    out += boolerr(8, 0, True) + boolerr(9, 0, False)
    out += formula(8, 1, bool_result(True), ref_token(8, 0)) + formula(9, 1, bool_result(False), ref_token(9, 0))
    return out + rec(EOF_)


def legacy_formulas():
    globals_records = (rec(0x01AE, u16(3) + u16(0x0401)) + rec(0x0017, u16(1) + u16(0) + u16(0) + u16(0)) +
                       name_record("threeByThree", area3d_token(0, 19, 21, 0, 2)))
    indirect = bof(0x10) + number(7, 0, 1.0) + number(7, 12, 77.0) + rec(EOF_)
    sheets = [("Legacy", 0, 0, legacy_sheet()), ("Indirect", 0, 0, indirect), ("Errors", 0, 0, errors_sheet())]
    return workbook_stream(sheets, globals_records)


def print_names():
    """Print settings as flagged built-in names and as names spelled with the file prefix."""
    links = rec(0x01AE, u16(2) + u16(0x0401)) + rec(0x0017, u16(2) + u16(0) + u16(0) + u16(0) + u16(0) + u16(1) +
                                                     u16(1))
    globals_records = (links + name_record("\x06", area3d_token(0, 0, 2, 0, 2), sheet=1, builtin=True) +
                       name_record("_xlnm.Print_Area", area3d_token(0, 0, 2, 0, 2), sheet=1) +
                       name_record("_XLNM.print_titles", area3d_token(1, 0, 0, 0, 255), sheet=2) +
                       name_record("_xlnm.Print_Area", area3d_token(1, 4, 9, 1, 3), sheet=2))
    sheets = [("First", 0, 0, bof(0x10) + number(0, 0, 1.0) + rec(EOF_)),
              ("Second", 0, 0, bof(0x10) + number(0, 0, 2.0) + rec(EOF_))]
    return workbook_stream(sheets, globals_records)


def main():
    books = {
        "hostile.xls": compound_file([("Workbook", hostile())]),
        "legacy_formulas.xls": compound_file([("Workbook", legacy_formulas())]),
        "print_names.xls": compound_file([("Workbook", print_names())]),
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
