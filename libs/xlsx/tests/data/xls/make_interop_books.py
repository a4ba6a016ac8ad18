#!/usr/bin/python3
"""Writes .xlsx sources with openpyxl and has the two independent spreadsheet programs of
../shared/tools/interop.sh convert them to .xls headless, so the legacy-workbook reader is
checked against files it did not write. Not run in CI: the programs are large.

Outputs, beside this script:
  interop_source.xlsx, functions_source.xlsx   the openpyxl sources
  interop_a.xls, functions_a.xls               converted by program A (soffice)
  interop_b.xls, functions_b.xls               converted by program B (ssconvert), BIFF8
  interop_b_biff5.xls                          program B's 5.0/95 export, for the refusal
Column B of the functions sheet holds each formula of column A as text, so a test can
compare the decoded formula with its source.
"""
import os
import shutil
import subprocess
import sys
import tempfile

import openpyxl

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from xls_writer import FUNCTIONS  # noqa: E402  (number, name, fixed argument count)

# Functions only macro sheets know, and those neither program writes: left out.
MACRO_ONLY = {
    "GOTO", "HALT", "RETURN", "ARGUMENT", "ERROR", "STEP", "ECHO", "CALLER", "DEREF", "WINDOWS", "SERIES",
    "DOCUMENTS", "SELECTION", "RESULT", "LINKS", "INPUT", "EXEC", "NAMES", "DIRECTORY", "FOPEN", "FCLOSE",
    "FSIZE", "FREADLN", "FREAD", "FWRITELN", "FWRITE", "FPOS", "REFTEXT", "TEXTREF", "REGISTER", "CALL",
    "FILES", "FOR", "WHILE", "BREAK", "NEXT", "INITIATE", "REQUEST", "POKE", "EXECUTE", "TERMINATE",
    "RESTART", "HELP", "NOTE", "UNREGISTER", "ELSE", "EVALUATE", "GROUP", "PAUSE", "RESUME", "ABSREF",
    "RELREF", "VOLATILE", "NUMBERSTRING", "DATESTRING", "THAIDAYOFWEEK", "THAIDIGIT", "THAIMONTHOFYEAR",
    "THAINUMSOUND", "THAINUMSTRING", "THAISTRINGLENGTH", "ISTHAIDIGIT", "ROUNDBAHTDOWN", "ROUNDBAHTUP",
    "THAIYEAR", "DBCS", "RTD", "GETPIVOTDATA",
    # Program A reads these from the source as unknown and writes #N/A.
    "USDOLLAR", "PHONETIC", "BAHTTEXT",
}
# The fewest arguments a variable-count function takes.
MIN_ARGS = {
    "IF": 2, "INDEX": 2, "VLOOKUP": 3, "HLOOKUP": 3, "MATCH": 2, "LOOKUP": 2, "SUMIF": 2, "OFFSET": 3,
    "NPV": 2, "FIND": 2, "SEARCH": 2, "SUBSTITUTE": 3, "DDB": 4, "VDB": 5, "PV": 3, "FV": 3, "NPER": 3,
    "PMT": 3, "RATE": 3, "IPMT": 4, "PPMT": 4, "DB": 4, "ADDRESS": 2, "DAYS360": 2, "RANK": 2,
    "SUBTOTAL": 2, "CHOOSE": 2, "PERCENTRANK": 2, "BETADIST": 3, "BETAINV": 3, "ZTEST": 2, "PROB": 3,
    "FINDB": 2, "SEARCHB": 2, "CELL": 1, "SUMPRODUCT": 1, "HYPERLINK": 1,
}


def source_formula(name, fixed):
    count = fixed if fixed >= 0 else MIN_ARGS.get(name, 1)
    return f"{name}({','.join(str(k + 1) for k in range(count))})"


def write_functions(path):
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Functions"
    row = 1
    for _, name, fixed in FUNCTIONS:
        if "." in name and name != "ERROR.TYPE" or name in MACRO_ONLY:
            continue
        text = source_formula(name, fixed)
        ws.cell(row, 1, "=" + text)
        ws.cell(row, 2, text)
        row += 1
    wb.save(path)


def write_interop(path):
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Values"
    ws["A1"], ws["B1"], ws["C1"] = 1.5, "text é", True
    ws["A2"], ws["B2"] = 123456789, "=A1*2"
    ws["A3"] = "=SUM(A1:A2)"
    ws["B3"] = '=IF(A1>1,"big","small")'
    ws["C3"] = "=IFERROR(1/0,-1)"
    ws["D3"] = "=ROUND(A1,0)&B1"
    ws["A4"] = "=Hidden!A1+1"
    ws["A5"] = "=AVERAGE(A1:A3)"
    for r in range(6, 16):
        ws.cell(r, 1, r)
        ws.cell(r, 2, f"=A{r}*2+1")  # a column the programs may store as one shared formula
    ws.merge_cells("D6:E7")
    ws.column_dimensions["C"].width = 20
    ws.row_dimensions[2].height = 30
    ws["F1"] = 0.25
    ws["F1"].number_format = "0.00%"
    hidden = wb.create_sheet("Hidden")
    hidden["A1"] = 41
    hidden.sheet_state = "hidden"
    wb.defined_names.append(openpyxl.workbook.defined_name.DefinedName("Rate", attr_text="Values!$F$1"))
    wb.save(path)


def program_b_exporter(format_word):
    """The id program B gives its exporter of a format, as its own exporter list names it."""
    listed = subprocess.run(["ssconvert", "--list-exporters"], check=True, capture_output=True, text=True).stdout
    for line in listed.splitlines():
        words = line.split()
        if words and words[0].endswith(":" + format_word):
            return words[0]
    sys.exit(f"program B lists no exporter for {format_word}")


def convert(program, source, target):
    with tempfile.TemporaryDirectory() as work:
        env = dict(os.environ, HOME=work)
        if program == "a":
            subprocess.run(["soffice", "--headless", "--norestore", "--convert-to", "xls", "--outdir", work, source],
                           check=True, env=env, capture_output=True, timeout=300)
            made = os.path.join(work, os.path.splitext(os.path.basename(source))[0] + ".xls")
        else:
            exporter = program_b_exporter("excel_biff7" if target.endswith("_biff5.xls") else "excel_biff8")
            made = os.path.join(work, "out.xls")
            subprocess.run(["ssconvert", "-T", exporter, source, made], check=True, env=env, capture_output=True,
                           timeout=300)
        shutil.copyfile(made, target)


def main():
    interop = os.path.join(HERE, "interop_source.xlsx")
    functions = os.path.join(HERE, "functions_source.xlsx")
    write_interop(interop)
    write_functions(functions)
    for stem, source in (("interop", interop), ("functions", functions)):
        convert("a", source, os.path.join(HERE, f"{stem}_a.xls"))
        convert("b", source, os.path.join(HERE, f"{stem}_b.xls"))
    convert("b", interop, os.path.join(HERE, "interop_b_biff5.xls"))


if __name__ == "__main__":
    main()
