#!/usr/bin/env python3
"""Prints the base64 of the small files in wrong_extension.txt: a binary-workbook package,
an OpenDocument spreadsheet package and a legacy compound file, each only as large as the
content sniffing needs."""
import base64
import io
import zipfile


def package(entries):
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_STORED) as archive:
        for name, data in entries:
            info = zipfile.ZipInfo(name, date_time=(2020, 1, 1, 0, 0, 0))
            archive.writestr(info, data)
    return out.getvalue()


def compound_file():
    # The signature, then a directory entry name in UTF-16LE: enough for the sniff, not a
    # readable compound file.
    return bytes.fromhex("D0CF11E0A1B11AE1") + bytes(504) + "Workbook".encode("utf-16-le") + bytes(56)


samples = {
    "xlsb": package([("[Content_Types].xml", b"<Types/>"), ("xl/workbook.bin", b"\x83\x01\x00")]),
    "ods": package([("mimetype", b"application/vnd.oasis.opendocument.spreadsheet")]),
    "xls": compound_file(),
}
for name, data in samples.items():
    print(name, base64.b64encode(data).decode())
