#!/usr/bin/env python3
"""Writes the hand-built packages the workbook check is tested on, into this folder.

    python3 make_check_books.py

Each package is put together part by part with zipfile, so a test can hold exactly the
cached values, calculation flags, relationships and parts it is about.
"""
import os
import struct
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PKG_REL = "http://schemas.openxmlformats.org/package/2006/relationships"
CT = "http://schemas.openxmlformats.org/package/2006/content-types"
SHEET_CT = "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"
BOOK_CT = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"


def rels(*items):
    body = "".join(
        f'<Relationship Id="{i}" Type="{t if "/" in t else REL + "/" + t}" Target="{target}"{extra}/>'
        for i, t, target, extra in items)
    return f'<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="{PKG_REL}">{body}</Relationships>'


def content_types(overrides, defaults=(("rels", "application/vnd.openxmlformats-package.relationships+xml"),
                                       ("xml", "application/xml"))):
    body = "".join(f'<Default Extension="{e}" ContentType="{t}"/>' for e, t in defaults)
    body += "".join(f'<Override PartName="{p}" ContentType="{t}"/>' for p, t in overrides)
    return f'<?xml version="1.0" encoding="UTF-8"?><Types xmlns="{CT}">{body}</Types>'


def cell(ref, formula=None, value=None, kind=None, dynamic=False):
    attrs = f' r="{ref}"' + (f' t="{kind}"' if kind else "") + (' cm="1"' if dynamic else "")
    inner = (f"<f>{formula}</f>" if formula is not None else "") + (f"<v>{value}</v>" if value is not None else "")
    return f"<c{attrs}>{inner}</c>"


def sheet(*rows, extra=""):
    body = "".join(f'<row r="{n}">{"".join(cells)}</row>' for n, cells in rows)
    return f'<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="{MAIN}" xmlns:r="{REL}"><sheetData>{body}</sheetData>{extra}</worksheet>'


def put(z, name, data):
    """An entry with a fixed time stamp, so the same script always writes the same bytes."""
    z.writestr(zipfile.ZipInfo(name), data, zipfile.ZIP_DEFLATED)


def book(path, sheets, names="", calc_pr="", book_name="xl/workbook.xml", root_target=None, extra_parts=(),
         book_rels=(), sheet_rels=None):
    """sheets: list of (name, xml). Writes a workbook package with one part per sheet."""
    parts = []
    overrides = [("/" + book_name, BOOK_CT)]
    sheet_tags, wb_rels = "", []
    for i, (name, xml) in enumerate(sheets, 1):
        parts.append((f"xl/worksheets/sheet{i}.xml", xml))
        overrides.append((f"/xl/worksheets/sheet{i}.xml", SHEET_CT))
        sheet_tags += f'<sheet name="{name}" sheetId="{i}" r:id="rId{i}"/>'
        wb_rels.append((f"rId{i}", "worksheet", f"worksheets/sheet{i}.xml", ""))
    wb_rels.extend(book_rels)
    workbook = (f'<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="{MAIN}" xmlns:r="{REL}">'
                f"<sheets>{sheet_tags}</sheets>{names}{calc_pr}</workbook>")
    for part, ctype, data in extra_parts:
        parts.append((part, data))
        if ctype:
            overrides.append(("/" + part, ctype))
    with zipfile.ZipFile(os.path.join(HERE, path), "w", zipfile.ZIP_DEFLATED) as z:
        put(z, "[Content_Types].xml", content_types(overrides))
        put(z, "_rels/.rels", rels(("rId1", "officeDocument", root_target or book_name, "")))
        put(z, book_name, workbook)
        put(z, "xl/_rels/workbook.xml.rels", rels(*wb_rels))
        for part, data in parts:
            put(z, part, data)
        for part, data in (sheet_rels or {}).items():
            put(z, part, data)


def raw_zip(path, entries):
    with zipfile.ZipFile(os.path.join(HERE, path), "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in entries:
            put(z, name, data)


# The oracle: cached values that agree, disagree (primary and downstream), cannot serve, or
# belong to volatile cells.
book("oracle.xlsx", [
    ("Data", sheet((1, [
        cell("A1", value=2),
        cell("B1", "A1*3", 6),                       # agrees
        cell("C1", "A1+1", 4),                       # 3 now: primary numeric mismatch
        cell("D1", "C1*2", 8),                       # 6 now: downstream of C1
        cell("E1", "1=1", 1),                        # TRUE saved as 1
        cell("F1", "2=2", 2),                        # TRUE against a cached 2: type
        cell("G1", 'UPPER("abc")', "abc", "str"),    # text, case matters
        cell("H1", "1/0", "#N/A", "e"),              # error against another error
        cell("I1", "A1"),                            # no cached value: no oracle
        cell("J1", "NOW()", 1),                      # volatile
        cell("K1", "J1+1", 2),                       # downstream of a volatile cell
        cell("L1", "IF(SUM(A1:A3)&gt;0,1,0)", 1),    # agrees; IF and SUM
        cell("M1", "Stamp+1", 3),                    # volatile through a defined name
        cell("N1", "1000000+0.0005", 1000000),       # within the tolerance
        cell("P1", "P1+1", 5),                       # circular: its own precedent only, so primary
    ]))),
    ("Q1 data", sheet((1, [
        cell("A1", "Data!J1*2", 5),                  # volatile across sheets
        cell("B1", "Data!C1", 4),                    # 3 now: downstream of Data!C1
        cell("C1", "5*5", 24),                       # primary on the last sheet
        cell("E1", "SEQUENCE(2,2)", 1, dynamic=True), # a spill agrees through its anchor
    ]))),
], names='<definedNames><definedName name="Twice">Stamp*2</definedName>'
         '<definedName name="Stamp">TODAY()</definedName></definedNames>')

# A stale cache: the producer asked for a full recalculation; the root relationship names the
# workbook part with a leading "/" and other letter case.
# VLOOKUP and HLOOKUP's index and table arguments as the producer reads them, each formula
# with the value it saved: F1:H3 is the table, J1 holds the text "3".
LOOKUP_ARGS = [
    ("VLOOKUP(1,{1,2;3,4},TRUE,FALSE)", 1, None),             # a logical index is its number
    ("VLOOKUP(2,F1:H3,TRUE)", 2, None),
    ("HLOOKUP(1,F1:H3,TRUE)", 1, None),
    ("VLOOKUP(2,F1:H3,FALSE)", "#VALUE!", "e"),               # FALSE is column 0
    ('VLOOKUP(2,F1:H3,"2")', 20, None),                       # a text reading as a whole number
    ('HLOOKUP(1,F1:H3,"3")', 3, None),
    ("VLOOKUP(2,F1:H3,J1)", 200, None),
    ('VLOOKUP(2,F1:H3,"TRUE")', "#REF!", "e"),                # any other text points nowhere
    ('VLOOKUP(2,F1:H3,"29.9e-1")', "#REF!", "e"),
    ("VLOOKUP(2,F1:H3,1/0)", "#DIV/0!", "e"),                 # an error index is the result
    ("HLOOKUP(1,F1:H3,1/0)", "#DIV/0!", "e"),
    ("VLOOKUP(2,F1:H3,#N/A,FALSE)", "#N/A", "e"),
    ("VLOOKUP(2,3,1)", "#N/A", "e"),                          # a number or logical as the table
    ("VLOOKUP(2,TRUE,1)", "#N/A", "e"),
    ("HLOOKUP(1,1,1)", "#N/A", "e"),
    ('VLOOKUP(2,"Nothing",1)', "#VALUE!", "e"),               # only a text there is #VALUE!
]
book("lookup_args.xlsx", [("Sheet1", sheet(
    *[(row, ([cell(f"A{row}", f.replace('"', "&quot;"), v, k)]
             + ([cell(f"F{row}", value=row), cell(f"G{row}", value=row * 10), cell(f"H{row}", value=row * 100)]
                if row <= 3 else [])
             + (['<c r="J1" t="inlineStr"><is><t>3</t></is></c>'] if row == 1 else [])))
      for row, (f, v, k) in enumerate(LOOKUP_ARGS, 1)]))])

book("stale.xlsx", [("Sheet1", sheet((1, [cell("A1", value=1), cell("B1", "A1+1", 99)])))],
     calc_pr='<calcPr calcId="191029" fullCalcOnLoad="TRUE"/>', root_target="/XL/Workbook.xml")

# Relationship kinds: a custom XML part the writer does not keep is lost; a calculation chain,
# a comments part holding only its root and an internal hyperlink are never reported.
book("lost_rels.xlsx", [("Sheet1", sheet((1, [cell("A1", value=1)])))],
     book_rels=[("rId8", "customXml", "../customXml/item1.xml", ""),
                ("rId9", "calcChain", "calcChain.xml", "")],
     extra_parts=[("customXml/item1.xml", None, '<?xml version="1.0"?><root><item/></root>'),
                  ("xl/calcChain.xml", "application/vnd.openxmlformats-officedocument.spreadsheetml.calcChain+xml",
                   f'<calcChain xmlns="{MAIN}"><c r="A1" i="1"/></calcChain>'),
                  ("xl/comments1.xml", "application/vnd.openxmlformats-officedocument.spreadsheetml.comments+xml",
                   f'<comments xmlns="{MAIN}"/>')],
     sheet_rels={"xl/worksheets/_rels/sheet1.xml.rels": rels(
         ("rId1", "comments", "../comments1.xml", ""),
         ("rId2", "hyperlink", "#Sheet1!A1", ""))})

# Integrity rules on packages that are not sound.
raw_zip("integrity.xlsx", [
    ("[Content_Types].xml", content_types([("/xl/workbook.xml", BOOK_CT), ("/xl/Foo.xml", "application/xml")])),
    ("_rels/.rels", rels(("rId1", "officeDocument", "/xl/workbook.xml", ""))),
    ("/XL/Workbook.xml", f'<workbook xmlns="{MAIN}"/>'),
    ("xl/_rels/workbook.xml.rels", rels(
        ("rId1", "worksheet", "worksheets/sheet1.xml", ""),
        ("rId1", "styles", "styles.xml", ""),
        ("rId3", "hyperlink", "http://example.com/x", ' TargetMode="EXTERNAL"'),
        ("rId4", "image", "media/image%201.png#frag", ""))),
    ("xl/media/image 1.png", b"\x89PNG"),
    ("xl/worksheets/", b""),
    ("xl/worksheets/_rels/sheet9.xml.rels", rels()),
])
raw_zip("no_content_types.xlsx", [
    ("_rels/.rels", rels(("rId1", "officeDocument", "xl/workbook.xml", ""))),
    ("xl/workbook.xml", f'<workbook xmlns="{MAIN}"/>'),
])
raw_zip("bad_rels.xlsx", [
    ("[Content_Types].xml", content_types([("/xl/Foo.xml", "application/xml")])),
    ("_rels/.rels", rels(("rId1", "officeDocument", "xl/workbook.xml", ""))),
    ("xl/_rels/workbook.xml.rels", "<Relationships><Relationship Id='rId1'></Relationships>"),
    ("xl/workbook.xml", f'<workbook xmlns="{MAIN}"/>'),
])


def declare_size(path, name, size):
    """Rewrites the uncompressed size an entry declares, in both of its headers."""
    full = os.path.join(HERE, path)
    data = bytearray(open(full, "rb").read())
    with zipfile.ZipFile(full) as z:
        info = z.getinfo(name)
    struct.pack_into("<I", data, info.header_offset + 22, size)
    central = data.find(b"PK\x01\x02" + bytes(0), 0)
    while central >= 0:
        name_len = struct.unpack_from("<H", data, central + 28)[0]
        if data[central + 46:central + 46 + name_len].decode() == name:
            struct.pack_into("<I", data, central + 24, size)
        central = data.find(b"PK\x01\x02", central + 4)
    open(full, "wb").write(data)


# A zip bomb in miniature: the sheet claims to expand to 3,000,000,000 bytes, past every cap,
# so the reader refuses it without inflating anything.
book("bomb.xlsx", [("Sheet1", sheet((1, [cell("A1", value=1)])))])
declare_size("bomb.xlsx", "xl/worksheets/sheet1.xml", 3_000_000_000)
