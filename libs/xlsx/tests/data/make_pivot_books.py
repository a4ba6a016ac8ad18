#!/usr/bin/python3
"""Writes pivot_page_items.xlsx: a data sheet (dates, items, amounts) and a report sheet whose
PivotTable, as another program writes it, has a page field on the dates with one date hidden
and its row items laid out in an order of the user's own (z, y, x; no sort). The report's cells
hold what that program showed: z 33, x 11, Grand Total 44 (y has amounts only on the hidden
date). The PivotTable parts are hand-written; the rest is made with openpyxl.

Run with the system python (python3-openpyxl): /usr/bin/python3 make_pivot_books.py"""
import datetime
import io
import os

import openpyxl

from package_parts import OFFICE, RELS_HEAD, relationships, write_with_parts

here = os.path.dirname(os.path.abspath(__file__))

wb = openpyxl.Workbook()
data = wb.active
data.title = "Data"
data.append(("Date", "Item", "Amount"))
for day, item, amount in ((1, "x", 11), (1, "z", 33), (2, "y", 22), (2, "x", 5)):
    data.append((datetime.datetime(2024, 1, day), item, amount))
for row in data.iter_rows(min_row=2, max_col=1):
    row[0].number_format = "m/d/yyyy"
report = wb.create_sheet("Report")
for ref, value in (("A1", "Date"), ("B1", "1/1/2024"), ("A3", "Row Labels"), ("B3", "Sum of Amount"),
                   ("A4", "z"), ("B4", 33), ("A5", "x"), ("B5", 11), ("A6", "Grand Total"), ("B6", 44)):
    report[ref] = value

buffer = io.BytesIO()
wb.save(buffer)

CACHE = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<pivotCacheDefinition xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" saveData="0" refreshOnLoad="0" createdVersion="6" refreshedVersion="6" minRefreshableVersion="3" recordCount="4"><cacheSource type="worksheet"><worksheetSource ref="A1:C5" sheet="Data"/></cacheSource><cacheFields count="3"><cacheField name="Date" numFmtId="14"><sharedItems containsSemiMixedTypes="0" containsNonDate="0" containsDate="1" containsString="0" minDate="2024-01-01T00:00:00" maxDate="2024-01-03T00:00:00" count="2"><d v="2024-01-01T00:00:00"/><d v="2024-01-02T00:00:00"/></sharedItems></cacheField><cacheField name="Item" numFmtId="0"><sharedItems count="3"><s v="x"/><s v="z"/><s v="y"/></sharedItems></cacheField><cacheField name="Amount" numFmtId="0"><sharedItems containsSemiMixedTypes="0" containsString="0" containsNumber="1" containsInteger="1" minValue="5" maxValue="33"/></cacheField></cacheFields></pivotCacheDefinition>"""

TABLE = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<pivotTableDefinition xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" name="Report1" cacheId="3" applyNumberFormats="0" applyBorderFormats="0" applyFontFormats="0" applyPatternFormats="0" applyAlignmentFormats="0" applyWidthHeightFormats="1" dataCaption="Values" updatedVersion="6" minRefreshableVersion="3" useAutoFormatting="1" itemPrintTitles="1" createdVersion="6" indent="0" outline="1" outlineData="1" multipleFieldFilters="0"><location ref="A3:B6" firstHeaderRow="1" firstDataRow="1" firstDataCol="1" rowPageCount="1" colPageCount="1"/><pivotFields count="3"><pivotField axis="axisPage" numFmtId="14" multipleItemSelectionAllowed="1" showAll="0"><items count="3"><item x="0"/><item x="1" h="1"/><item t="default"/></items></pivotField><pivotField axis="axisRow" showAll="0"><items count="4"><item x="1"/><item x="2"/><item x="0"/><item t="default"/></items></pivotField><pivotField dataField="1" showAll="0"/></pivotFields><rowFields count="1"><field x="1"/></rowFields><rowItems count="3"><i><x/></i><i><x v="2"/></i><i t="grand"><x/></i></rowItems><colItems count="1"><i/></colItems><pageFields count="1"><pageField fld="0" hier="-1"/></pageFields><dataFields count="1"><dataField name="Sum of Amount" fld="2" baseField="0" baseItem="0"/></dataFields><pivotTableStyleInfo name="PivotStyleLight16" showRowHeaders="1" showColHeaders="1" showRowStripes="0" showColStripes="0" showLastColumn="1"/></pivotTableDefinition>"""

TYPE = "application/vnd.openxmlformats-officedocument.spreadsheetml."
write_with_parts(
    buffer.getvalue(), os.path.join(here, "pivot_page_items.xlsx"),
    overrides={"/xl/pivotCache/pivotCacheDefinition1.xml": TYPE + "pivotCacheDefinition+xml",
               "/xl/pivotTables/pivotTable1.xml": TYPE + "pivotTable+xml"},
    appended={"xl/workbook.xml": (b"</workbook>", '<pivotCaches><pivotCache xmlns:r="' + OFFICE[:-1] +
                                  '" cacheId="3" r:id="rIdPivot1"/></pivotCaches>'),
              "xl/_rels/workbook.xml.rels": (b"</Relationships>", relationships(
                  ("rIdPivot1", "pivotCacheDefinition", "pivotCache/pivotCacheDefinition1.xml"))[len(RELS_HEAD):-len("</Relationships>")])},
    parts={"xl/worksheets/_rels/sheet2.xml.rels": relationships(("rId1", "pivotTable", "../pivotTables/pivotTable1.xml")),
           "xl/pivotCache/pivotCacheDefinition1.xml": CACHE,
           "xl/pivotTables/pivotTable1.xml": TABLE,
           "xl/pivotTables/_rels/pivotTable1.xml.rels": relationships(
               ("rId1", "pivotCacheDefinition", "../pivotCache/pivotCacheDefinition1.xml"))})
