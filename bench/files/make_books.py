#!/usr/bin/env python3
"""Writes the file-path benchmark workbooks (.xlsx) into a folder (default /tmp/tabulon_books).

  sums.xlsx   1,000,000 numbers (100,000 rows x 10) with a SUM per row (100,000 sums)
  chain.xlsx  a 100,000-deep chain: A1 = 1, A(n) = A(n-1)+1
  mix.xlsx    the sales book: 100,000 data rows with a VLOOKUP and an IF per row
              (200,000 formulas) and 150 SUMIFS/COUNTIFS/COUNTIF on a summary sheet
  report.xlsx the sales book with its summary as the first sheet, so that a recalculation
              in sheet order meets the aggregates over every row first
  big.xlsx    1,000,000 rows x 10 numbers with a SUM per row (11 M cells)
  big<N>.xlsx the same shape with N rows, for the scaling curve (--scale; 10,000 rows is 110,000 cells)
  dups.xlsx   200,000 rows of five columns under a header, each row repeated once
  sales.xlsx  100,000 sales rows (region, product, units, amount) under a header, for a PivotTable
  sheets.xlsx eight sheets of 25,000 rows x 10 numbers with a SUM per row (2.2 M cells)
  adds.xlsx   1,000,000 additions =A{r}+B{r} over two columns of numbers (3 M cells)
  pivot.xlsx  300,000 sales rows of six columns and a PivotTable of their 100,000 customers by
              region on a second sheet, with its cache definition, its 300,000 cache records and
              its laid-out cells
  strings.xlsx 1,000,000 texts (100,000 rows x 10), 95% of them distinct, in a shared-string
              table of 950,000 entries (about 48 MB of XML) ahead of the sheet
  cells.xls / cells.xlsb / cells.ods  1,000,000 cells (62,500 rows x 16) in each foreign
              format, the cells the import benchmarks read: .xls numbers in MULRK and NUMBER
              records, shared strings and two columns of one shared formula; .xlsb numbers,
              shared and inline texts and logicals; .ods typed numbers and texts, each with its
              shown text (--foreign; --only cells.xls ... for these alone)

Each row's formula is written out in full, as most writers do, with no cached values, so
an open has to parse and group them. The parts are written directly (zipfile) because the
large books are far beyond what a cell-by-cell library writes in reasonable time.
  make_books.py [--out DIR] [--only NAME...] [--scale] [--foreign]
"""
import argparse
import os
import struct
import zipfile

CONTENT_TYPES = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">
<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>
<Default Extension="xml" ContentType="application/xml"/>
<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>
{sheets}<Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>
</Types>"""
SHEET_TYPE = ('<Override PartName="/xl/worksheets/sheet{n}.xml" ContentType="application/'
              'vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>\n')
ROOT_RELS = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>
</Relationships>"""
NS = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"'
REL_NS = 'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"'


def col(c):
    s = ""
    c += 1
    while c:
        c, r = divmod(c - 1, 26)
        s = chr(65 + r) + s
    return s


def sheet_xml(rows):
    """rows: iterable of lists of cell XML strings (already carrying their r=)."""
    out = ['<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<worksheet ', NS, "><sheetData>"]
    for r, cells in enumerate(rows, start=1):
        out.append(f'<row r="{r}">' + "".join(cells) + "</row>")
    out.append("</sheetData></worksheet>")
    return "".join(out)


def num(ref, v):
    return f'<c r="{ref}"><v>{v}</v></c>'


def shared(ref, i):
    return f'<c r="{ref}" t="s"><v>{i}</v></c>'


def formula(ref, text):
    return f'<c r="{ref}"><f>{text}</f></c>'


def write_book(path, sheets, strings, extra=None):
    """extra: (parts by path, content-type overrides, (workbook element, workbook relationship))."""
    names = [name for name, _ in sheets]
    wb = ['<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<workbook ', NS, " ", REL_NS, "><sheets>"]
    rels = ['<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
            '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">']
    for i, name in enumerate(names, start=1):
        wb.append(f'<sheet name="{name}" sheetId="{i}" r:id="rId{i}"/>')
        rels.append(f'<Relationship Id="rId{i}" Type="http://schemas.openxmlformats.org/officeDocument/'
                    f'2006/relationships/worksheet" Target="worksheets/sheet{i}.xml"/>')
    n = len(names) + 1
    wb.append("</sheets>" + (extra[2][0].format(pivot=n + 1) if extra else "") + "</workbook>")
    rels.append(f'<Relationship Id="rId{n}" Type="http://schemas.openxmlformats.org/officeDocument/'
                f'2006/relationships/sharedStrings" Target="sharedStrings.xml"/>' +
                (extra[2][1].format(pivot=n + 1) if extra else "") + "</Relationships>")
    sst = [f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<sst {NS} count="{len(strings)}" '
           f'uniqueCount="{len(strings)}">']
    sst += [f"<si><t>{s}</t></si>" for s in strings]
    sst.append("</sst>")
    tmp = path + ".part"
    with zipfile.ZipFile(tmp, "w", zipfile.ZIP_DEFLATED, compresslevel=6) as z:
        z.writestr("[Content_Types].xml",
                   CONTENT_TYPES.format(sheets="".join(SHEET_TYPE.format(n=i) for i in range(1, n)) +
                                        (extra[1] if extra else "")))
        z.writestr("_rels/.rels", ROOT_RELS)
        z.writestr("xl/workbook.xml", "".join(wb))
        z.writestr("xl/_rels/workbook.xml.rels", "".join(rels))
        z.writestr("xl/sharedStrings.xml", "".join(sst))
        for i, (_, rows) in enumerate(sheets, start=1):
            z.writestr(f"xl/worksheets/sheet{i}.xml", sheet_xml(rows))
        for name, text in (extra[0].items() if extra else ()):
            z.writestr(name, text)
    os.replace(tmp, path)


def sums_rows(rows):
    for r in range(1, rows + 1):
        cells = [num(f"{col(c)}{r}", (r * 10 + c) % 9973) for c in range(10)]
        cells.append(formula(f"K{r}", f"SUM(A{r}:J{r})"))
        yield cells


def chain_rows(rows):
    yield [num("A1", 1)]
    for r in range(2, rows + 1):
        yield [formula(f"A{r}", f"A{r - 1}+1")]


KEYS = 50


def mix_book(path, summary_first=False):
    rows = 100_000
    strings = [f"K{k + 1}" for k in range(KEYS)]

    def data():
        for i in range(rows):
            r = i + 1
            yield [num(f"A{r}", r), shared(f"B{r}", (i * 7919) % KEYS), num(f"C{r}", (i * 37) % 1000),
                   num(f"D{r}", i % 13), formula(f"E{r}", f"VLOOKUP(B{r},Rates!$A$1:$B$50,2,0)"),
                   formula(f"F{r}", f"IF(C{r}&gt;500,C{r}*E{r},C{r}*E{r}*0.9)+D{r}")]

    n = str(rows)
    cat, amount, total = f"Data!$B$1:$B${n}", f"Data!$C$1:$C${n}", f"Data!$F$1:$F${n}"

    def summary():
        for k in range(KEYS):
            a = f"A{k + 1}"
            yield [shared(a, k), formula(f"B{k + 1}", f"SUMIFS({amount},{cat},{a})"),
                   formula(f"C{k + 1}", f"COUNTIFS({cat},{a},{amount},&quot;&gt;500&quot;)"),
                   formula(f"D{k + 1}", f"IF(COUNTIF({cat},{a})&gt;0,SUMIFS({total},{cat},{a})/COUNTIF({cat},{a}),0)")]

    def rates():
        for k in range(KEYS):
            yield [shared(f"A{k + 1}", k), num(f"B{k + 1}", 1.0 + k / 100.0)]

    sheets = [("Data", data()), ("Summary", summary()), ("Rates", rates())]
    if summary_first:
        sheets = [sheets[1], sheets[0], sheets[2]]
    write_book(path, sheets, strings)


def adds_rows(rows):
    for r in range(1, rows + 1):
        yield [num(f"A{r}", r % 9973), num(f"B{r}", (r * 7) % 1000 + 0.25), formula(f"C{r}", f"A{r}+B{r}")]


INTEGER = ' containsInteger="1"'
PIVOT_HEADS = ["Region", "Customer", "Product", "Units", "Price", "Amount"]
PIVOT_REGIONS = [f"Region {k}" for k in range(10)]
PIVOT_CUSTOMERS = [f"Customer {k:06d}" for k in range(100_000)]
PIVOT_PRODUCTS = [f"Product {k}" for k in range(1000)]


def pivot_row(i):
    """Row i's region, customer and product indexes and its units, price and amount."""
    units = 1 + (i * 31) % 50
    price = 2.5 + (i * 17) % 400 / 4
    return i % 10, (i * 7919) % 100_000, (i * 13) % 1000, units, price, units * price


def pivot_book(path):
    """The sales table and a PivotTable over it (rows Customer, 100,000 of them, columns Region,
    sum of Amount) written as a program that keeps its caches saves it: the cache's shared
    items, every record and the laid-out report on its own sheet."""
    rows = 300_000
    customers = len(PIVOT_CUSTOMERS)
    strings = PIVOT_HEADS + PIVOT_REGIONS + PIVOT_CUSTOMERS + PIVOT_PRODUCTS + [
        "Sum of Amount", "Row Labels", "Column Labels", "Grand Total"]
    at = {s: i for i, s in enumerate(strings)}
    records = [pivot_row(i) for i in range(rows)]
    sums = [[0.0] * 10 for _ in range(customers)]
    for g, c, _, _, _, amount in records:
        sums[c][g] += amount

    def data():
        yield [shared(f"{col(c)}1", c) for c in range(6)]
        for i, (g, c, p, units, price, amount) in enumerate(records):
            r = i + 2
            yield [shared(f"A{r}", at[PIVOT_REGIONS[g]]), shared(f"B{r}", at[PIVOT_CUSTOMERS[c]]),
                   shared(f"C{r}", at[PIVOT_PRODUCTS[p]]), num(f"D{r}", units), num(f"E{r}", price),
                   num(f"F{r}", repr(amount))]

    def report():
        yield [shared("A1", at["Sum of Amount"]), shared("B1", at["Column Labels"])]
        yield [shared("A2", at["Row Labels"])] + [shared(f"{col(g + 1)}2", at[PIVOT_REGIONS[g]]) for g in range(10)] + \
              [shared("L2", at["Grand Total"])]
        for c in range(customers):  # the names sort as they are numbered
            r = c + 3
            yield [shared(f"A{r}", at[PIVOT_CUSTOMERS[c]])] + \
                  [num(f"{col(g + 1)}{r}", repr(sums[c][g])) for g in range(10) if sums[c][g]] + \
                  [num(f"L{r}", repr(sum(sums[c])))]
        r = customers + 3
        yield [shared(f"A{r}", at["Grand Total"])] + \
              [num(f"{col(g + 1)}{r}", repr(sum(sums[c][g] for c in range(customers)))) for g in range(10)] + \
              [num(f"L{r}", repr(sum(map(sum, sums))))]

    last = customers + 3
    items = lambda texts: "".join(f'<s v="{t}"/>' for t in texts)
    fields = []
    for name, texts in (("Region", PIVOT_REGIONS), ("Customer", PIVOT_CUSTOMERS), ("Product", PIVOT_PRODUCTS)):
        fields.append(f'<cacheField name="{name}" numFmtId="0"><sharedItems count="{len(texts)}">{items(texts)}'
                      f'</sharedItems></cacheField>')
    for name, k, integer in (("Units", 3, True), ("Price", 4, False), ("Amount", 5, False)):
        lo, hi = min(a[k] for a in records), max(a[k] for a in records)
        fields.append(f'<cacheField name="{name}" numFmtId="0"><sharedItems containsSemiMixedTypes="0" '
                      f'containsString="0" containsNumber="1"{INTEGER if integer else ""} '
                      f'minValue="{lo!r}" maxValue="{hi!r}"/></cacheField>')
    definition = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<pivotCacheDefinition ' + NS + " " +
                  REL_NS + f' r:id="rId1" refreshedBy="Bench" refreshedDate="46000.5" createdVersion="6" '
                  f'refreshedVersion="6" minRefreshableVersion="3" recordCount="{rows}"><cacheSource type="worksheet">'
                  f'<worksheetSource ref="A1:F{rows + 1}" sheet="Data"/></cacheSource><cacheFields count="6">' +
                  "".join(fields) + "</cacheFields></pivotCacheDefinition>")
    record_xml = ['<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<pivotCacheRecords ', NS, " ", REL_NS,
                  f' count="{rows}">']
    for g, c, p, units, price, amount in records:
        record_xml.append(f'<r><x v="{g}"/><x v="{c}"/><x v="{p}"/><n v="{units}"/><n v="{price!r}"/>'
                          f'<n v="{amount!r}"/></r>')
    record_xml.append("</pivotCacheRecords>")
    region_items = "".join(f'<item x="{g}"/>' for g in range(10)) + '<item t="default"/>'
    customer_items = "".join(f'<item x="{c}"/>' for c in range(customers)) + '<item t="default"/>'
    product_items = "".join(f'<item x="{p}"/>' for p in range(1000)) + '<item t="default"/>'
    table = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<pivotTableDefinition ' + NS +
             ' name="PivotTable1" cacheId="1" applyNumberFormats="0" applyBorderFormats="0" applyFontFormats="0" '
             'applyPatternFormats="0" applyAlignmentFormats="0" applyWidthHeightFormats="1" dataCaption="Values" '
             'updatedVersion="6" minRefreshableVersion="3" useAutoFormatting="1" itemPrintTitles="1" '
             'createdVersion="6" indent="0" outline="1" outlineData="1" multipleFieldFilters="0">'
             f'<location ref="A1:L{last}" firstHeaderRow="1" firstDataRow="2" firstDataCol="1"/>'
             '<pivotFields count="6">'
             f'<pivotField axis="axisCol" showAll="0"><items count="11">{region_items}</items></pivotField>'
             f'<pivotField axis="axisRow" showAll="0"><items count="{customers + 1}">{customer_items}</items>'
             f'</pivotField><pivotField showAll="0"><items count="1001">{product_items}</items></pivotField>'
             '<pivotField showAll="0"/><pivotField showAll="0"/><pivotField dataField="1" showAll="0"/>'
             f'</pivotFields><rowFields count="1"><field x="1"/></rowFields><rowItems count="{customers + 1}">' +
             "".join(f'<i><x v="{c}"/></i>' for c in range(customers)) + '<i t="grand"><x/></i></rowItems>'
             '<colFields count="1"><field x="0"/></colFields><colItems count="11">' +
             "".join(f'<i><x v="{g}"/></i>' for g in range(10)) + '<i t="grand"><x/></i></colItems>'
             '<dataFields count="1"><dataField name="Sum of Amount" fld="5" baseField="0" baseItem="0"/></dataFields>'
             '<pivotTableStyleInfo name="PivotStyleLight16" showRowHeaders="1" showColHeaders="1" showRowStripes="0" '
             'showColStripes="0" showLastColumn="1"/></pivotTableDefinition>')
    rels = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<Relationships xmlns="http://schemas.'
            'openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.'
            'openxmlformats.org/officeDocument/2006/relationships/{kind}" Target="{target}"/></Relationships>')
    parts = {
        "xl/pivotCache/pivotCacheDefinition1.xml": definition,
        "xl/pivotCache/pivotCacheRecords1.xml": "".join(record_xml),
        "xl/pivotCache/_rels/pivotCacheDefinition1.xml.rels":
            rels.format(kind="pivotCacheRecords", target="pivotCacheRecords1.xml"),
        "xl/pivotTables/pivotTable1.xml": table,
        "xl/pivotTables/_rels/pivotTable1.xml.rels":
            rels.format(kind="pivotCacheDefinition", target="../pivotCache/pivotCacheDefinition1.xml"),
        "xl/worksheets/_rels/sheet2.xml.rels": rels.format(kind="pivotTable", target="../pivotTables/pivotTable1.xml"),
    }
    types = "".join(f'<Override PartName="/{name}" ContentType="application/vnd.openxmlformats-officedocument.'
                    f'spreadsheetml.{kind}+xml"/>' for name, kind in (
                        ("xl/pivotCache/pivotCacheDefinition1.xml", "pivotCacheDefinition"),
                        ("xl/pivotCache/pivotCacheRecords1.xml", "pivotCacheRecords"),
                        ("xl/pivotTables/pivotTable1.xml", "pivotTable"))) + "\n"
    workbook_parts = ('<pivotCaches><pivotCache cacheId="1" r:id="rId{pivot}"/></pivotCaches>',
                      '<Relationship Id="rId{pivot}" Type="http://schemas.openxmlformats.org/officeDocument/'
                      '2006/relationships/pivotCacheDefinition" Target="pivotCache/pivotCacheDefinition1.xml"/>')
    write_book(path, [("Data", data()), ("Report", report())], strings, extra=(parts, types, workbook_parts))


def strings_book(path):
    rows, width = 100_000, 10
    strings = []

    def data():
        for i in range(rows):
            r = i + 1
            cells = []
            for c in range(width):
                k = i * width + c
                if k % 20 == 19:
                    index = (k * 7919) % len(strings)  # a text met before
                else:
                    index = len(strings)
                    strings.append(f"item {k} of the list, {'north' if k % 3 else 'south'} side")
                cells.append(shared(f"{col(c)}{r}", index))
            yield cells

    # The table is written first but its texts come from the cells: build the rows first.
    sheet_rows = list(data())
    write_book(path, [("Texts", iter(sheet_rows))], strings)


def dups_book(path):
    """200,000 rows of five columns under a header, each row repeated once: half go."""
    rows = 200_000
    heads = ["Id", "A", "B", "C", "Item"]
    strings = heads + [f"Item {k}" for k in range(rows // 2)]

    def data():
        yield [shared(f"{col(c)}1", c) for c in range(5)]
        for i in range(rows):
            r, k = i + 2, i // 2
            yield [num(f"{col(c)}{r}", k * 5 + c) for c in range(4)] + [shared(f"E{r}", 5 + k)]

    write_book(path, [("Data", data())], strings)


def sales_book(path):
    """100,000 sales under a header: region (10), product (1,000), units and amount."""
    rows = 100_000
    heads = ["Region", "Product", "Units", "Amount"]
    regions = [f"Region {k}" for k in range(10)]
    products = [f"Product {k}" for k in range(1000)]
    strings = heads + regions + products

    def data():
        yield [shared(f"{col(c)}1", c) for c in range(4)]
        for i in range(rows):
            r = i + 2
            yield [shared(f"A{r}", 4 + i % 10), shared(f"B{r}", 14 + (i * 7919) % 1000), num(f"C{r}", i % 17),
                   num(f"D{r}", (i * 37) % 1000 + 0.5)]

    write_book(path, [("Data", data())], strings)

FOREIGN_ROWS = 62_500
FOREIGN_COLS = 16


def u16(v):
    return struct.pack("<H", v & 0xFFFF)


def u32(v):
    return struct.pack("<I", v & 0xFFFFFFFF)


def f64(x):
    return struct.pack("<d", x)


def biff(number, payload=b""):
    return u16(number) + u16(len(payload)) + payload


def xls_stream():
    """The BIFF8 workbook stream: globals (shared strings split into CONTINUE records), then
    the sheet's cells."""
    strings = 1000
    sst, pieces = u32(FOREIGN_ROWS * 4) + u32(strings), []
    for i in range(strings):
        text = b"text %d" % i
        entry = u16(len(text)) + b"\0" + text
        if len(sst) + len(entry) > 8000:
            pieces.append(biff(0x003C if pieces else 0x00FC, sst))
            sst = b""
        sst += entry
    pieces.append(biff(0x003C if pieces else 0x00FC, sst))
    pieces = b"".join(pieces)
    globals_ = biff(0x0809, u16(0x0600) + u16(5) + bytes(12)) + biff(0x00E0, bytes(20))
    entry_size = 4 + 4 + 1 + 1 + 1 + 1 + 4
    sheet_at = len(globals_) + entry_size + len(pieces) + 4
    globals_ += biff(0x0085, u32(sheet_at) + b"\0\0\4\0Data") + pieces + biff(0x000A)
    assert len(globals_) == sheet_at
    # A1*2+B1 for the cell, as offsets: columns -14 and -13 of the formula's own.
    shared = (b"\x4C" + u16(0) + u16(0xC000 | 0xF2) + b"\x1E" + u16(2) + b"\x05" +
              b"\x4C" + u16(0) + u16(0xC000 | 0xF3) + b"\x03")
    out = [globals_, biff(0x0809, u16(0x0600) + u16(0x10) + bytes(12))]
    for row in range(FOREIGN_ROWS):
        rk = b"".join(u16(0) + u32(((row + c) << 2) | 2) for c in range(5))
        out.append(biff(0x00BD, u16(row) + u16(0) + rk + u16(4)))
        for c in range(5, 10):
            out.append(biff(0x0203, u16(row) + u16(c) + u16(0) + f64(row * 0.5 + c)))
        for c in range(10, 14):
            out.append(biff(0x00FD, u16(row) + u16(c) + u16(0) + u32((row * 4 + c) % strings)))
        for c in range(14, 16):
            out.append(biff(0x0006, u16(row) + u16(c) + u16(0) + f64(3.0 * row + c) + u16(8) + u32(0) +
                            u16(5) + b"\x01" + u16(0) + u16(14)))
            if row == 0 and c == 14:
                out.append(biff(0x04BC, bytes(8) + u16(len(shared)) + shared))
    out.append(biff(0x000A))
    return b"".join(out)


def compound_file(stream):
    """A compound file of 4096-byte sectors: the directory in sector 0, the FAT after it, then
    the one stream."""
    sector = 4096
    per_fat = sector // 4
    stream_sectors = -(-len(stream) // sector)
    fat_sectors = 1
    while fat_sectors * per_fat < 1 + fat_sectors + stream_sectors:
        fat_sectors += 1
    assert fat_sectors <= 109
    header = (b"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1" + bytes(16) + u16(0x3E) + u16(4) + u16(0xFFFE) + u16(12) +
              u16(6) + bytes(6) + u32(1) + u32(fat_sectors) + u32(0) + u32(0) + u32(4096) + u32(0xFFFFFFFE) +
              u32(0) + u32(0xFFFFFFFE) + u32(0) +
              b"".join(u32(1 + i if i < fat_sectors else 0xFFFFFFFF) for i in range(109)))
    header = header.ljust(sector, b"\0")

    def entry(name, kind, child, start, size):
        out = "".join(name).encode("utf-16-le").ljust(64, b"\0")
        out += u16(len(name) * 2 + 2) + bytes([kind, 1]) + u32(0xFFFFFFFF) + u32(0xFFFFFFFF) + u32(child)
        return out.ljust(116, b"\0") + u32(start) + u32(size) + u32(size >> 32)

    directory = (entry("Root Entry", 5, 1, 0xFFFFFFFE, 0) +
                 entry("Workbook", 2, 0xFFFFFFFF, 1 + fat_sectors, len(stream))).ljust(sector, b"\0")
    fat = u32(0xFFFFFFFE) + u32(0xFFFFFFFD) * fat_sectors
    fat += b"".join(u32(2 + fat_sectors + i if i + 1 < stream_sectors else 0xFFFFFFFE)
                    for i in range(stream_sectors))
    fat = fat.ljust(fat_sectors * sector, b"\xFF")
    return header + directory + fat + stream.ljust(stream_sectors * sector, b"\0")


def xls_book(path):
    with open(path + ".part", "wb") as fh:
        fh.write(compound_file(xls_stream()))
    os.replace(path + ".part", path)


def xlsb_record(kind, payload=b""):
    out = bytes([kind]) if kind < 0x80 else bytes([(kind & 0x7F) | 0x80, kind >> 7])
    size = len(payload)
    for _ in range(4):
        low = size & 0x7F
        size >>= 7
        out += bytes([low | 0x80 if size else low])
        if not size:
            break
    return out + payload


def xlsb_wstr(text):
    return u32(len(text)) + text.encode("utf-16-le")


def xlsb_book(path):
    strings = ["text %d" % i for i in range(1000)]
    inline = xlsb_wstr("inline")
    data = [xlsb_record(129), xlsb_record(145)]
    for row in range(FOREIGN_ROWS):
        data.append(xlsb_record(0, u32(row) + bytes(9) + u32(0)))
        for c in range(FOREIGN_COLS):
            head = u32(c) + u32(0)
            kind = c % 4
            if kind == 0:
                data.append(xlsb_record(2, head + u32(((row * FOREIGN_COLS + c) << 2) | 2)))
            elif kind == 1:
                data.append(xlsb_record(5, head + f64(row + c / 8.0)))
            elif kind == 2:
                data.append(xlsb_record(7, head + u32((row + c) % 1000)))
            elif c == 15:
                data.append(xlsb_record(4, head + bytes([row & 1])))
            else:
                data.append(xlsb_record(6, head + inline))
    data += [xlsb_record(146), xlsb_record(130)]
    sst = [xlsb_record(159, u32(len(strings)) + u32(len(strings)))]
    sst += [xlsb_record(19, b"\0" + xlsb_wstr(s)) for s in strings]
    sst.append(xlsb_record(160))
    book = (xlsb_record(131) + xlsb_record(143) + xlsb_record(156, u32(0) + u32(1) + xlsb_wstr("rId1") +
            xlsb_wstr("Data")) + xlsb_record(144) + xlsb_record(132))
    rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
    types = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<Types xmlns="http://schemas.'
             'openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/'
             'vnd.openxmlformats-package.relationships+xml"/><Default Extension="bin" ContentType="application/'
             'vnd.ms-excel.sheet.binary.macroEnabled.main"/><Override PartName="/xl/worksheets/sheet1.bin" '
             'ContentType="application/vnd.ms-excel.worksheet"/><Override PartName="/xl/sharedStrings.bin" '
             'ContentType="application/vnd.ms-excel.sharedStrings"/></Types>')
    rels = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<Relationships xmlns="http://schemas.'
            'openxmlformats.org/package/2006/relationships">{}</Relationships>')
    with zipfile.ZipFile(path + ".part", "w", zipfile.ZIP_DEFLATED, compresslevel=6) as z:
        z.writestr("[Content_Types].xml", types)
        z.writestr("_rels/.rels", rels.format(f'<Relationship Id="rId1" Type="{rel}officeDocument" '
                                              'Target="xl/workbook.bin"/>'))
        z.writestr("xl/workbook.bin", book)
        z.writestr("xl/_rels/workbook.bin.rels", rels.format(
            f'<Relationship Id="rId1" Type="{rel}worksheet" Target="worksheets/sheet1.bin"/>'
            f'<Relationship Id="rId2" Type="{rel}sharedStrings" Target="sharedStrings.bin"/>'))
        z.writestr("xl/sharedStrings.bin", b"".join(sst))
        z.writestr("xl/worksheets/sheet1.bin", b"".join(data))
    os.replace(path + ".part", path)


ODS_HEAD = ('<?xml version="1.0" encoding="UTF-8"?>\n<office:document-content '
            'xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
            'xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" '
            'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
            'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
            'xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" '
            'xmlns:calcext="urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0" '
            'office:version="1.3"><office:body><office:spreadsheet><table:table table:name="Data" '
            'table:style-name="ta1">')
ODS_TAIL = "</table:table></office:spreadsheet></office:body></office:document-content>"
ODS_MANIFEST = ('<?xml version="1.0" encoding="UTF-8"?>\n<manifest:manifest xmlns:manifest="urn:oasis:names:tc:'
                'opendocument:xmlns:manifest:1.0" manifest:version="1.3"><manifest:file-entry manifest:full-path='
                '"/" manifest:media-type="application/vnd.oasis.opendocument.spreadsheet"/><manifest:file-entry '
                'manifest:full-path="content.xml" manifest:media-type="text/xml"/></manifest:manifest>')


def ods_book(path):
    """Cells written the way a desktop program writes them: a typed value, its shown text."""
    out = [ODS_HEAD]
    for row in range(FOREIGN_ROWS):
        out.append('<table:table-row table:style-name="ro1">')
        for c in range(FOREIGN_COLS):
            if c % 2 == 0:
                number = "%d.5" % (row * FOREIGN_COLS + c)
                out.append(f'<table:table-cell office:value-type="float" office:value="{number}" '
                           f'calcext:value-type="float"><text:p>{number}</text:p></table:table-cell>')
            else:
                out.append('<table:table-cell office:value-type="string" calcext:value-type="string">'
                           f'<text:p>item {c} of row</text:p></table:table-cell>')
        out.append("</table:table-row>")
    out.append(ODS_TAIL)
    with zipfile.ZipFile(path + ".part", "w", zipfile.ZIP_DEFLATED, compresslevel=6) as z:
        z.writestr(zipfile.ZipInfo("mimetype"), "application/vnd.oasis.opendocument.spreadsheet",
                   compress_type=zipfile.ZIP_STORED)
        z.writestr("META-INF/manifest.xml", ODS_MANIFEST)
        z.writestr("content.xml", "".join(out))
    os.replace(path + ".part", path)



def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", default="/tmp/tabulon_books")
    ap.add_argument("--only", nargs="*")
    ap.add_argument("--scale", action="store_true", help="also big<N>.xlsx for N = 100k, 300k, 500k rows")
    ap.add_argument("--foreign", action="store_true", help="also cells.xls, cells.xlsb and cells.ods")
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)
    books = {
        "sums": lambda p: write_book(p, [("Sheet1", sums_rows(100_000))], []),
        "chain": lambda p: write_book(p, [("Sheet1", chain_rows(100_000))], []),
        "mix": mix_book,
        "report": lambda p: mix_book(p, summary_first=True),
        "big": lambda p: write_book(p, [("Sheet1", sums_rows(1_000_000))], []),
        "sheets": lambda p: write_book(p, [(f"Sheet{i}", sums_rows(25_000)) for i in range(1, 9)], []),
        "adds": lambda p: write_book(p, [("Sheet1", adds_rows(1_000_000))], []),
        "pivot": pivot_book,
        "strings": strings_book,
        "dups": dups_book,
        "sales": sales_book,
    }
    if args.scale:
        for n in (10_000, 100_000, 300_000, 500_000):
            books[f"big{n}"] = lambda p, n=n: write_book(p, [("Sheet1", sums_rows(n))], [])
    foreign = {"cells.xls": xls_book, "cells.xlsb": xlsb_book, "cells.ods": ods_book}
    if args.foreign or (args.only and set(args.only) & set(foreign)):
        books.update(foreign)
    for name, make in books.items():
        if args.only and name not in args.only:
            continue
        path = os.path.join(args.out, name if name in foreign else name + ".xlsx")
        make(path)
        print(path, os.path.getsize(path))


if __name__ == "__main__":
    main()
