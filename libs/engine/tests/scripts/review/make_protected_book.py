#!/usr/bin/env python3
"""Prints the base64 of the protected workbook that stored_passwords.txt opens.

The password hashes are computed here with hashlib, independently of the program: SHA-512
over the salt and the UTF-16LE password, then 100,000 rounds over the digest and the round
number as a 32-bit little-endian integer. Sheets:
  Known    protected with the password "Tabulon-2026", one allow-edit range "Budget" (A1:B2)
           behind the same password;
  Spun     a hash that claims 20,000,000 rounds;
  Damaged  a hash whose text is not base64.
The workbook's structure is protected with the password "Tabulon-2026" too.
Run with --hash to print only the known answer."""
import base64
import hashlib
import io
import sys
import zipfile

PASSWORD = "Tabulon-2026"
SALT = bytes(range(0x10, 0x20))
SPINS = 100_000


def iterated_sha512(password: str, salt: bytes, spins: int) -> bytes:
    digest = hashlib.sha512(salt + password.encode("utf-16-le")).digest()
    for i in range(spins):
        digest = hashlib.sha512(digest + i.to_bytes(4, "little")).digest()
    return digest


KNOWN = base64.b64encode(iterated_sha512(PASSWORD, SALT, SPINS)).decode()
SALT64 = base64.b64encode(SALT).decode()
if "--hash" in sys.argv:
    print(KNOWN)
    sys.exit(0)

MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PKG_REL = "http://schemas.openxmlformats.org/package/2006/relationships"
SHEET_TYPE = "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"


def protection(hash_text: str, spins: int) -> str:
    return (f'<sheetProtection algorithmName="SHA-512" hashValue="{hash_text}" saltValue="{SALT64}" '
            f'spinCount="{spins}" sheet="1"/>')


SHEETS = [
    ("Known", protection(KNOWN, SPINS) +
     f'<protectedRanges><protectedRange sqref="A1:B2" name="Budget" algorithmName="SHA-512" '
     f'hashValue="{KNOWN}" saltValue="{SALT64}" spinCount="{SPINS}"/></protectedRanges>'),
    ("Spun", protection(KNOWN, 20_000_000)),
    ("Damaged", protection("not base64!", SPINS)),
]

parts = [
    ("[Content_Types].xml",
     '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
     '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
     '<Default Extension="xml" ContentType="application/xml"/>'
     '<Override PartName="/xl/workbook.xml" '
     'ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
     + "".join(f'<Override PartName="/xl/worksheets/sheet{i + 1}.xml" ContentType="{SHEET_TYPE}"/>'
               for i in range(len(SHEETS))) + '</Types>'),
    ("_rels/.rels",
     f'<Relationships xmlns="{PKG_REL}"><Relationship Id="rId1" Target="xl/workbook.xml" '
     f'Type="{REL}/officeDocument"/></Relationships>'),
    ("xl/workbook.xml",
     f'<workbook xmlns="{MAIN}" xmlns:r="{REL}">'
     f'<workbookProtection workbookAlgorithmName="SHA-512" workbookHashValue="{KNOWN}" '
     f'workbookSaltValue="{SALT64}" workbookSpinCount="{SPINS}" lockStructure="1"/><sheets>'
     + "".join(f'<sheet name="{name}" sheetId="{i + 1}" r:id="rId{i + 1}"/>' for i, (name, _) in enumerate(SHEETS))
     + '</sheets></workbook>'),
    ("xl/_rels/workbook.xml.rels",
     f'<Relationships xmlns="{PKG_REL}">'
     + "".join(f'<Relationship Id="rId{i + 1}" Target="worksheets/sheet{i + 1}.xml" Type="{REL}/worksheet"/>'
               for i in range(len(SHEETS))) + '</Relationships>'),
]
for i, (_, records) in enumerate(SHEETS):
    parts.append((f"xl/worksheets/sheet{i + 1}.xml", f'<worksheet xmlns="{MAIN}"><sheetData/>{records}</worksheet>'))

out = io.BytesIO()
with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as archive:
    for name, text in parts:
        info = zipfile.ZipInfo(name, date_time=(2020, 1, 1, 0, 0, 0))
        info.compress_type = zipfile.ZIP_DEFLATED
        archive.writestr(info, text)
print(base64.b64encode(out.getvalue()).decode())
