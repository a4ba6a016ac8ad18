#!/usr/bin/env python3
"""Writes the binary-workbook fixtures with xlsb_writer.py, and, when program A of
../shared/tools/interop.sh is installed, its CSV of each first sheet beside them (NAME.csv),
the independent check the reader's tests compare with. Run from anywhere; never in CI."""
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import xlsb_writer as w  # noqa: E402

SHARED = ["alpha", "beta", "gamma delta", "\u00e9t\u00e9 \u4e2d"]


def values_book():
    rows = {
        0: {0: "Label", 1: "Number", 2: "Flag", 3: "Text"},
        1: {0: "alpha", 1: 1.5, 2: True, 3: "inline text"},
        2: {0: "beta", 1: -42, 2: False, 3: "#DIV/0!"},
        3: {0: "gamma delta", 1: 1e-7, 2: None, 3: "#N/A"},
        4: {0: "\u00e9t\u00e9 \u4e2d", 1: 123456789.25, 3: "formula text"},
        6: {0: "merged", 4: 7},
    }
    formulas = {(4, 3), (6, 4), (2, 3)}
    first = w.worksheet_part(rows, merges=[(6, 7, 0, 2)], shared=SHARED, formulas=formulas)
    second = w.worksheet_part({0: {0: "second sheet", 1: 2.0}, 3: {2: 0.25}})
    return w.package([("Values", first), ("Second", second)], shared=SHARED)


BOOKS = {"values.xlsb": values_book}


def main():
    for name, make in BOOKS.items():
        with open(os.path.join(HERE, name), "wb") as out:
            out.write(make())
    if not shutil.which("soffice"):
        print("program A is not installed: CSVs not refreshed")
        return
    with tempfile.TemporaryDirectory() as work:
        env = dict(os.environ, HOME=work)
        for name in BOOKS:
            subprocess.run(["soffice", "--headless", "--norestore", "--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,false,false,false,false",
                            "--outdir", work, os.path.join(HERE, name)], check=True, env=env, capture_output=True)
            shutil.copy(os.path.join(work, name.rsplit(".", 1)[0] + ".csv"),
                        os.path.join(HERE, name.rsplit(".", 1)[0] + ".csv"))


if __name__ == "__main__":
    main()
