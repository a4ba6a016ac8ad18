#!/usr/bin/python3
"""Writes the PivotTable fixtures of the report tests, each a data sheet and a report sheet whose
PivotTable parts are hand-written in the form another program writes them, with the report's
cells as that program showed them (the rest is made with openpyxl):

- pivot_grand_totals.xlsx: Region down, Product across, Sum of Amount, twice beside the data
  over one shared cache: "Total row" has rowGrandTotals="1" colGrandTotals="0", which files
  show as a grand-total row at the bottom and no grand-total column; "Total column" the other
  way round. (The flags name the axis whose items the total follows: rowGrandTotals adds a
  row after the row items.)

- pivot_groups.xlsx: dates, regions, ages and amounts, and three reports over one cache whose
  fields are grouped as that program groups them: "By age" counts the ages in bands of ten
  (a range group in place, its value field counting the grouped field), "By month" sums the
  amounts by month (a date group in place), "By group" by a group of regions made by hand (a
  group field over the regions, with the regions left out of it as items of their own, its
  value field counting that group field); "By hour" sums by the hour of the dates (a grouping
  over a cache of its own).

Run with the system python (python3-openpyxl): /usr/bin/python3 make_pivot_report_books.py"""
import io
import os

import openpyxl

from package_parts import OFFICE, RELS_HEAD, relationships, write_with_parts

here = os.path.dirname(os.path.abspath(__file__))
TYPE = "application/vnd.openxmlformats-officedocument.spreadsheetml."
MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"


def table_xml(name, cache_id, ref, flags, body, first_data_row=2):
    return ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<pivotTableDefinition xmlns="%s" name="%s" '
            'cacheId="%d" applyNumberFormats="0" applyBorderFormats="0" applyFontFormats="0" applyPatternFormats="0" '
            'applyAlignmentFormats="0" applyWidthHeightFormats="1" dataCaption="Values" updatedVersion="6" '
            'minRefreshableVersion="3" useAutoFormatting="1" itemPrintTitles="1" createdVersion="6" indent="0" '
            'outline="1" outlineData="1" multipleFieldFilters="0"%s><location ref="%s" firstHeaderRow="1" '
            'firstDataRow="%d" firstDataCol="1"/>%s<pivotTableStyleInfo name="PivotStyleLight16" showRowHeaders="1" '
            'showColHeaders="1" showRowStripes="0" showColStripes="0" showLastColumn="1"/></pivotTableDefinition>'
            % (MAIN, name, cache_id, flags, ref, first_data_row, body))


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


# --- pivot_groups.xlsx ---
import datetime

wb = openpyxl.Workbook()
data = wb.active
data.title = "Data"
data.append(("Date", "Region", "Age", "Amount"))
# Not in date order, so that neither months nor bands are shown in the order first met.
ROWS = ((datetime.datetime(2024, 2, 3), "West", 27, 30), (datetime.datetime(2024, 1, 5), "East", 3, 10),
        (datetime.datetime(2024, 1, 20), "North", 15, 20), (datetime.datetime(2024, 3, 15), "East", 41, 40),
        (datetime.datetime(2024, 3, 16), "North", 12, 50))
for row in ROWS:
    data.append(row)
for row in data.iter_rows(min_row=2, max_col=1):
    row[0].number_format = "m/d/yyyy"
put(data, {"G1": "Row Labels", "H1": "Count of Age", "G2": "0-9", "H2": 1, "G3": "10-19", "H3": 2, "G4": "20-29",
           "H4": 1, "G5": "40-49", "H5": 1, "G6": "Grand Total", "H6": 5,
           "J1": "Row Labels", "K1": "Sum of Amount", "J2": "Jan", "K2": 30, "J3": "Feb", "K3": 30, "J4": "Mar",
           "K4": 90, "J5": "Grand Total", "K5": 150,
           "M1": "Row Labels", "N1": "Count of Region2", "M2": "Group1", "N2": 4, "M3": "West", "N3": 1,
           "M4": "Grand Total", "N4": 5,
           "P1": "Row Labels", "Q1": "Sum of Amount", "P2": "12 AM", "Q2": 150, "P3": "Grand Total", "Q3": 150})


def items(n):
    return '<items count="%d">%s<item t="default"/></items>' % (n + 1, "".join('<item x="%d"/>' % k for k in range(n)))


GROUP_CACHE = (
    '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<pivotCacheDefinition xmlns="%s" '
    'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" saveData="0" refreshOnLoad="0" '
    'createdVersion="6" refreshedVersion="6" minRefreshableVersion="3" recordCount="5"><cacheSource type="worksheet">'
    '<worksheetSource ref="A1:D6" sheet="Data"/></cacheSource><cacheFields count="5">'
    '<cacheField name="Date" numFmtId="14"><sharedItems containsSemiMixedTypes="0" containsNonDate="0" containsDate="1" '
    'containsString="0" minDate="2024-01-05T00:00:00" maxDate="2024-03-17T00:00:00"/><fieldGroup base="0">'
    '<rangePr groupBy="months" startDate="2024-01-05T00:00:00" endDate="2024-03-17T00:00:00"/><groupItems count="14">'
    '<s v="&lt;1/5/2024"/><s v="Jan"/><s v="Feb"/><s v="Mar"/><s v="Apr"/><s v="May"/><s v="Jun"/><s v="Jul"/>'
    '<s v="Aug"/><s v="Sep"/><s v="Oct"/><s v="Nov"/><s v="Dec"/><s v="&gt;3/17/2024"/></groupItems></fieldGroup>'
    '</cacheField>'
    '<cacheField name="Region" numFmtId="0"><sharedItems count="3"><s v="West"/><s v="East"/><s v="North"/>'
    '</sharedItems><fieldGroup par="4"/></cacheField>'
    '<cacheField name="Age" numFmtId="0"><sharedItems containsSemiMixedTypes="0" containsString="0" containsNumber="1" '
    'containsInteger="1" minValue="3" maxValue="41" count="5"><n v="27"/><n v="3"/><n v="15"/><n v="41"/><n v="12"/>'
    '</sharedItems><fieldGroup base="2"><rangePr startNum="0" endNum="49" groupInterval="10"/><groupItems count="7">'
    '<s v="&lt;0"/><s v="0-9"/><s v="10-19"/><s v="20-29"/><s v="30-39"/><s v="40-49"/><s v="&gt;50"/></groupItems>'
    '</fieldGroup></cacheField>'
    '<cacheField name="Amount" numFmtId="0"><sharedItems containsSemiMixedTypes="0" containsString="0" '
    'containsNumber="1" containsInteger="1" minValue="10" maxValue="50"/></cacheField>'
    '<cacheField name="Region2" numFmtId="0" databaseField="0"><fieldGroup base="1"><discretePr count="3"><x v="1"/>'
    '<x v="0"/><x v="0"/></discretePr><groupItems count="2"><s v="Group1"/><s v="West"/></groupItems></fieldGroup>'
    '</cacheField></cacheFields></pivotCacheDefinition>' % MAIN)


def group_body(row_field, data_field, data_name, subtotal="", counts=(14, 3, 7, 0, 2)):
    fields = []
    for k, n in enumerate(counts):
        attrs = ' axis="axisRow"' if k == row_field else ""
        attrs += ' dataField="1"' if k == data_field else ""
        attrs += ' numFmtId="14"' if k == 0 else ""
        fields.append('<pivotField%s showAll="0"%s' % (attrs, ">" + items(n) + "</pivotField>" if k == row_field else "/>"))
    return ('<pivotFields count="5">%s</pivotFields><rowFields count="1"><field x="%d"/></rowFields>'
            '<rowItems count="1"><i><x/></i></rowItems><colItems count="1"><i/></colItems><dataFields count="1">'
            '<dataField name="%s" fld="%d"%s baseField="0" baseItem="0"/></dataFields>'
            % ("".join(fields), row_field, data_name, data_field, subtotal))


# The same cache but for its dates, grouped by the hour: a grouping no refresh here computes.
HOUR_CACHE = GROUP_CACHE.replace('groupBy="months"', 'groupBy="hours"').replace(
    '<groupItems count="14"><s v="&lt;1/5/2024"/><s v="Jan"/><s v="Feb"/><s v="Mar"/><s v="Apr"/><s v="May"/>'
    '<s v="Jun"/><s v="Jul"/><s v="Aug"/><s v="Sep"/><s v="Oct"/><s v="Nov"/><s v="Dec"/>',
    '<groupItems count="26"><s v="&lt;1/5/2024"/>' + "".join('<s v="%d %s"/>' % (h % 12 or 12, "AM" if h < 12 else "PM")
                                                          for h in range(24)))
assert HOUR_CACHE != GROUP_CACHE
save(wb, "pivot_groups.xlsx", [(2, GROUP_CACHE), (3, HOUR_CACHE)],
     [(1, table_xml("By age", 2, "G1:H6", "", group_body(2, 2, "Count of Age", ' subtotal="count"'), 1), 0),
      (1, table_xml("By month", 2, "J1:K5", "", group_body(0, 3, "Sum of Amount"), 1), 0),
      (1, table_xml("By group", 2, "M1:N4", "", group_body(4, 4, "Count of Region2", ' subtotal="count"'), 1), 0),
      (1, table_xml("By hour", 3, "P1:Q3", "", group_body(0, 3, "Sum of Amount", counts=(26, 3, 7, 0, 2)), 1), 1)])
