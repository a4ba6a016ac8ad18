#!/usr/bin/python3
"""Writes the PivotTable fixtures of the report tests, each a data sheet and a report sheet whose
PivotTable parts are hand-written in the form another program writes them, with the report's
cells as that program showed them (the rest is made with openpyxl):

- pivot_grand_totals.xlsx: Region down, Product across, Sum of Amount, twice beside the data
  over one shared cache: "Total row" has rowGrandTotals="1" colGrandTotals="0", which files
  show as a grand-total row at the bottom and no grand-total column; "Total column" the other
  way round. (The flags name the axis whose items the total follows: rowGrandTotals adds a
  row after the row items.)

Run with the system python (python3-openpyxl): /usr/bin/python3 make_pivot_report_books.py"""
import io
import os

import openpyxl

from package_parts import OFFICE, RELS_HEAD, relationships, write_with_parts

here = os.path.dirname(os.path.abspath(__file__))
TYPE = "application/vnd.openxmlformats-officedocument.spreadsheetml."
MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"


def table_xml(name, cache_id, ref, flags, body):
    return ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<pivotTableDefinition xmlns="%s" name="%s" '
            'cacheId="%d" applyNumberFormats="0" applyBorderFormats="0" applyFontFormats="0" applyPatternFormats="0" '
            'applyAlignmentFormats="0" applyWidthHeightFormats="1" dataCaption="Values" updatedVersion="6" '
            'minRefreshableVersion="3" useAutoFormatting="1" itemPrintTitles="1" createdVersion="6" indent="0" '
            'outline="1" outlineData="1" multipleFieldFilters="0"%s><location ref="%s" firstHeaderRow="1" '
            'firstDataRow="2" firstDataCol="1"/>%s<pivotTableStyleInfo name="PivotStyleLight16" showRowHeaders="1" '
            'showColHeaders="1" showRowStripes="0" showColStripes="0" showLastColumn="1"/></pivotTableDefinition>'
            % (MAIN, name, cache_id, flags, ref, body))


def save(wb, out_name, caches, tables):
    """caches: [(cache id, definition xml)]; tables: [(sheet part number, table xml, cache index)]."""
    buffer = io.BytesIO()
    wb.save(buffer)
    overrides, parts, cache_list, rels = {}, {}, "", []
    for n, (cache_id, xml) in enumerate(caches, 1):
        overrides["/xl/pivotCache/pivotCacheDefinition%d.xml" % n] = TYPE + "pivotCacheDefinition+xml"
        parts["xl/pivotCache/pivotCacheDefinition%d.xml" % n] = xml
        cache_list += '<pivotCache xmlns:r="%s" cacheId="%d" r:id="rIdPivot%d"/>' % (OFFICE[:-1], cache_id, n)
        rels.append(("rIdPivot%d" % n, "pivotCacheDefinition", "pivotCache/pivotCacheDefinition%d.xml" % n))
    sheet_rels = {}
    for t, (sheet, xml, cache) in enumerate(tables, 1):
        overrides["/xl/pivotTables/pivotTable%d.xml" % t] = TYPE + "pivotTable+xml"
        parts["xl/pivotTables/pivotTable%d.xml" % t] = xml
        parts["xl/pivotTables/_rels/pivotTable%d.xml.rels" % t] = relationships(
            ("rId1", "pivotCacheDefinition", "../pivotCache/pivotCacheDefinition%d.xml" % (cache + 1)))
        sheet_rels.setdefault(sheet, []).append(("rId%d" % (len(sheet_rels.get(sheet, [])) + 1), "pivotTable",
                                                 "../pivotTables/pivotTable%d.xml" % t))
    for sheet, rows in sheet_rels.items():
        parts["xl/worksheets/_rels/sheet%d.xml.rels" % sheet] = relationships(*rows)
    write_with_parts(
        buffer.getvalue(), os.path.join(here, out_name), overrides=overrides,
        appended={"xl/workbook.xml": (b"</workbook>", "<pivotCaches>" + cache_list + "</pivotCaches>"),
                  "xl/_rels/workbook.xml.rels": (b"</Relationships>", relationships(*rels)[len(RELS_HEAD):-len("</Relationships>")])},
        parts=parts)


def put(ws, cells):
    for ref, value in cells.items():
        ws[ref] = value


# --- pivot_grand_totals.xlsx ---
wb = openpyxl.Workbook()
data = wb.active
data.title = "Data"
data.append(("Region", "Product", "Amount"))
for row in (("North", "a", 1), ("North", "b", 2), ("South", "a", 4), ("South", "b", 8), ("South", "a", 16)):
    data.append(row)
report = data  # the first sheet, which other programs convert
# A grand-total row at the bottom, no grand-total column.
put(report, {"E1": "Sum of Amount", "F1": "Column Labels", "E2": "Row Labels", "F2": "a", "G2": "b",
             "E3": "North", "F3": 1, "G3": 2, "E4": "South", "F4": 20, "G4": 8, "E5": "Grand Total", "F5": 21, "G5": 10})
# A grand-total column at the right, no grand-total row.
put(report, {"K1": "Sum of Amount", "L1": "Column Labels", "K2": "Row Labels", "L2": "a", "M2": "b", "N2": "Grand Total",
             "K3": "North", "L3": 1, "M3": 2, "N3": 3, "K4": "South", "L4": 20, "M4": 8, "N4": 28})
CACHE = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<pivotCacheDefinition xmlns="%s" '
         'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" saveData="0" refreshOnLoad="1" '
         'createdVersion="6" refreshedVersion="6" minRefreshableVersion="3" recordCount="5"><cacheSource type="worksheet">'
         '<worksheetSource ref="A1:C6" sheet="Data"/></cacheSource><cacheFields count="3">'
         '<cacheField name="Region" numFmtId="0"><sharedItems count="2"><s v="North"/><s v="South"/></sharedItems></cacheField>'
         '<cacheField name="Product" numFmtId="0"><sharedItems count="2"><s v="a"/><s v="b"/></sharedItems></cacheField>'
         '<cacheField name="Amount" numFmtId="0"><sharedItems containsSemiMixedTypes="0" containsString="0" containsNumber="1" '
         'containsInteger="1" minValue="1" maxValue="16"/></cacheField></cacheFields></pivotCacheDefinition>' % MAIN)
BODY = ('<pivotFields count="3"><pivotField axis="axisRow" showAll="0"><items count="3"><item x="0"/><item x="1"/>'
        '<item t="default"/></items></pivotField><pivotField axis="axisCol" showAll="0"><items count="3"><item x="0"/>'
        '<item x="1"/><item t="default"/></items></pivotField><pivotField dataField="1" showAll="0"/></pivotFields>'
        '<rowFields count="1"><field x="0"/></rowFields><rowItems count="%s</rowItems><colFields count="1"><field x="1"/>'
        '</colFields><colItems count="%s</colItems><dataFields count="1"><dataField name="Sum of Amount" fld="2" '
        'baseField="0" baseItem="0"/></dataFields>')
ITEMS = '<i><x/></i><i><x v="1"/></i>'
save(wb, "pivot_grand_totals.xlsx", [(5, CACHE)],
     [(1, table_xml("Total row", 5, "E1:G5", ' colGrandTotals="0"',
                    BODY % ('3">' + ITEMS + '<i t="grand"><x/></i>', '2">' + ITEMS)), 0),
      (1, table_xml("Total column", 5, "K1:N4", ' rowGrandTotals="0"',
                    BODY % ('2">' + ITEMS, '3">' + ITEMS + '<i t="grand"><x/></i>')), 0)])
