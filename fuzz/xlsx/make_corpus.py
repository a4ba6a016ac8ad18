#!/usr/bin/python3
"""Writes the seed corpora of the xlsx fuzz targets: XML parts (well-formed, damaged and
hostile) and small packages (plain, duplicate names, bombs, damaged directories)."""
import io
import os
import struct
import zipfile
import zlib

root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "corpus")


def write(folder, name, data):
    path = os.path.join(root, folder)
    os.makedirs(path, exist_ok=True)
    with open(os.path.join(path, name), "wb") as f:
        f.write(data if isinstance(data, bytes) else data.encode("utf-8"))


SHEET = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\r\n'
         '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
         'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">'
         '<sheetData><row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1"><f>A1&amp;"x"</f><v>1.5</v></c></row>'
         '<row r="2"><b/><c r="A2" t="inlineStr"><is><t xml:space="preserve"> x </t></is></c></row></sheetData>'
         '<hyperlinks><hyperlink ref="A1" r:id="rId1"/></hyperlinks></worksheet>')
xml_seeds = {
    "sheet.xml": SHEET,
    "shared_strings.xml": '<sst><si><t>a_x000D_b</t></si><si><r><t>x</t></r><rPh><t>y</t></rPh></si></sst>',
    "rels.xml": ('<Relationships><Relationship Id="rId1" Type="http://x/worksheet" Target="../a/..\\b.xml#x"/>'
                 '<Relationship Id="rId2" Type="h" Target="http://e/?a&amp;b" TargetMode="External"/></Relationships>'),
    "references.xml": '<a v="1&foo;2" w="x&#10;y">&lt;&#65;&#x42;&#X43;&bogus;&#0;1 & 2<![CDATA[<&>]]></a>',
    "lenient.xml": '</c><a><b></a><b><b/>x',
    "laughs.xml": ('<!DOCTYPE l [<!ENTITY a "aaaa"><!ENTITY b "&a;&a;&a;&a;"><!ENTITY c SYSTEM "file:///etc/passwd">]>'
                   '<l x="&b;">&b;&c;</l>'),
    "deep.xml": "<b>" * 260 + "</b>" * 260,
    "latin1.xml": b'<?xml version="1.0" encoding="ISO-8859-1"?><t>caf\xe9</t>',
    "cp1252.xml": b"<?xml version='1.0' encoding='windows-1252'?><t>\x93q\x94</t>",
    "unsupported.xml": '<?xml version="1.0" encoding="Shift_JIS"?><t/>',
    "utf16le.xml": '<a b="1">hi<b/></a>'.encode("utf-16-le"),
    "utf16be_bom.xml": b"\xfe\xff" + '<a>x</a>'.encode("utf-16-be"),
    "reuse.xml": ('<s><b a="1"><c t="n">1<x/></c><c>2</c><c>3</c></b><b><c/></b>'
                  '<b k="2"><c>x<d/></c><c><e/><e/></c></b><b/><b><c><b><t>q</t></b></c></b></s><b>z</b>'),
    "bad_utf8.xml": b'<a v="\xff">\xc3\xa9<![CDATA[\xfe]]>\xff</a>',
}
for name, data in xml_seeds.items():
    write("xlsx_xml", name, data)


def zip_bytes(entries, method=zipfile.ZIP_DEFLATED):
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w", method) as z:
        for name, data in entries:
            info = zipfile.ZipInfo(name, date_time=(1980, 1, 1, 0, 0, 0))
            info.compress_type = method
            z.writestr(info, data)
    return buf.getvalue()


RELS = ('<Relationships><Relationship Id="rId1" Type="http://x/officeDocument" Target="xl/workbook.xml"/>'
        '</Relationships>')
plain = zip_bytes([("[Content_Types].xml", "<Types/>"), ("_rels/.rels", RELS),
                   ("xl/workbook.xml", "<workbook/>"), ("xl/worksheets/sheet1.xml", SHEET)])
write("xlsx_package", "plain.zip", plain)
write("xlsx_package", "stored.zip", zip_bytes([("a.xml", "<a/>"), ("A.XML", "<b/>")], zipfile.ZIP_STORED))
write("xlsx_package", "ods.zip", zip_bytes([("mimetype", "application/vnd.oasis.opendocument.spreadsheet")],
                                           zipfile.ZIP_STORED))
write("xlsx_package", "empty.zip", zip_bytes([]))
write("xlsx_package", "truncated.zip", plain[: len(plain) // 2])

# A megabyte of zeros that declares 10 bytes, in both headers.
bomb_data = zlib.compress(b"\0" * (1 << 21), 9)[2:-4]
bomb = bytearray(zip_bytes([("xl/bomb.xml", bomb_data)], zipfile.ZIP_STORED))
central = bomb.find(b"PK\x01\x02")
struct.pack_into("<H", bomb, central + 10, 8)
struct.pack_into("<I", bomb, central + 24, 10)
struct.pack_into("<H", bomb, 8, 8)
struct.pack_into("<I", bomb, 22, 10)
write("xlsx_package", "bomb.zip", bytes(bomb))

lying = bytearray(plain)
end = lying.rfind(b"PK\x05\x06")
struct.pack_into("<HH", lying, end + 8, 0xFFFF, 0xFFFF)
write("xlsx_package", "lying_count.zip", bytes(lying))

with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "libs", "xlsx", "tests", "data",
                       "openpyxl_book.xlsx"), "rb") as f:
    write("xlsx_package", "openpyxl_book.xlsx", f.read())

# Found by mutation: "_x000D" followed by a NUL must survive an encode and decode of its text.
write("xlsx_xml", "escape_then_control.xml", b"<sst><si><t>a;_x000D\x00_b</t></si></sst>")

# Whole workbooks for the reader: the test fixtures, and cut or damaged copies of one.
data_dir = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "libs", "xlsx", "tests", "data")
for name in ("reader_formulas.xlsx", "reader_formulas_1904.xlsx", "reader_styles.xlsx", "openpyxl_book.xlsx"):
    with open(os.path.join(data_dir, name), "rb") as f:
        write("xlsx_reader", name, f.read())
with open(os.path.join(data_dir, "reader_formulas.xlsx"), "rb") as f:
    book = f.read()
write("xlsx_reader", "truncated.xlsx", book[: len(book) * 2 // 3])
bad_sheet = ('<worksheet><sheetData><row r="0"><c><v>1</v></c></row><row r="1048577"/><row>'
             '<c r="A1x"><v>1e400</v></c><c s="99" t="s"><v>+3</v></c><c t="d"><v>2024-13-01</v></c>'
             '<c><f t="shared" si="4"/></c><c><f t="array" ref="B2:ZZZ9">A1:A2</f></c></row>'
             '<row><c><f t="shared" si="1" ref="A3:A9">A1+(</f></c><c><f t="shared" si="1"/></c></row>'
             '</sheetData><sheetViews><sheetView zoomScale="9999"><pane state="frozen" xSplit="-4" ySplit="1e9"/>'
             '</sheetView></sheetViews><cols><col min="3" max="20000" width="1e300" hidden="1"/></cols></worksheet>')
write("xlsx_reader", "bad_cells.xlsx", zip_bytes([
    ("xl/workbook.xml", '<workbook><sheets><sheet name="S" r:id="rId1"/><sheet name="s" r:id="rId1"/>'
                        '<sheet r:id="rId9"/></sheets><bookViews><workbookView activeTab="7"/></bookViews>'
                        '<definedNames><definedName name="x" localSheetId="5">1</definedName></definedNames></workbook>'),
    ("xl/_rels/workbook.xml.rels", '<Relationships><Relationship Id="rId1" Type="x/worksheet" Target="s.xml"/>'
                                   '<Relationship Id="rId2" Type="x/sharedStrings" Target="ss.xml"/></Relationships>'),
    ("xl/s.xml", bad_sheet),
    ("xl/ss.xml", b"<sst><si><t>a</t></si><si>\xff</si></sst>"),
]))

# Round trip: a damaged sheet whose rows come out of order puts a constant inside an array
# formula's range before the formula is read; the save must keep the constant.
write("xlsx_round_trip", "array_over_constant.xlsx", zip_bytes([
    ("xl/workbook.xml", '<workbook><sheets><sheet name="S" r:id="rId1"/></sheets></workbook>'),
    ("xl/_rels/workbook.xml.rels", '<Relationships><Relationship Id="rId1" Type="x/worksheet" Target="s.xml"/>'
                                   '</Relationships>'),
    ("xl/s.xml", '<worksheet><sheetData><row r="2"><c r="B2"><v>5</v></c></row>'
                 '<row r="1"><c r="A1"><f t="array" ref="A1:B2">C1:D2</f><v>0</v></c></row></sheetData></worksheet>'),
]))
