#!/usr/bin/env python3
"""Prints the base64 of the small files in wrong_extension.txt: a binary-workbook package
whose workbook part stops after its begin record, an OpenDocument spreadsheet package without
content, each only as large as the content sniffing needs, a compound file that is no
workbook, and a small legacy workbook (one sheet "Data", 42 in A1) from the tests' BIFF8 writer."""
import base64
import io
import os
import sys
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "..", "xlsx", "tests",
                                "data", "xls"))
import xls_writer  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "..", "xlsx", "tests",
                                "data", "xlsb"))
import xlsb_writer  # noqa: E402


def package(entries):
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_STORED) as archive:
        for name, data in entries:
            info = zipfile.ZipInfo(name, date_time=(2020, 1, 1, 0, 0, 0))
            archive.writestr(info, data)
    return out.getvalue()


def compound_file():
    # The signature, then a directory entry name in UTF-16LE: not a readable compound file.
    return bytes.fromhex("D0CF11E0A1B11AE1") + bytes(504) + "Workbook".encode("utf-16-le") + bytes(56)


samples = {
    "xlsb": package([("[Content_Types].xml", xlsb_writer.content_types([("xl/workbook.bin", xlsb_writer.WORKBOOK_TYPE)])),
                     ("_rels/.rels", xlsb_writer.relationships([("rId1", "officeDocument", "xl/workbook.bin")])),
                     ("xl/workbook.bin", b"\x83\x01\x00")]),
    "ods": package([("mimetype", b"application/vnd.oasis.opendocument.spreadsheet")]),
    "cfb": compound_file(),
    "xls": xls_writer.compound_file([("Workbook", xls_writer.workbook_stream(
        [("Data", 0, 0, xls_writer.bof(0x10) + xls_writer.number(0, 0, 42.0) + xls_writer.rec(xls_writer.EOF_))]))]),
}
for name, data in samples.items():
    print(name, base64.b64encode(data).decode())
