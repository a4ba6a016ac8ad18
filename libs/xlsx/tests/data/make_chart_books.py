#!/usr/bin/python3
"""Writes charts_pivots.xlsx: a data sheet, charts of the classic kinds made with openpyxl
(columns, bars, lines, pie, doughnut, area, scatter, bubble, radar, a combo with a secondary
axis; titles, axis titles, legends, trend lines, literal and referenced series names), then a
pivot table and its cache added as hand-written parts, in the form another program writes
them (shared items, a page field with one item chosen, a hidden row item, two value fields).

Run with the system python (python3-openpyxl): /usr/bin/python3 make_chart_books.py"""
import io
import os
import zipfile

import openpyxl
from openpyxl.chart import (AreaChart, BarChart, BubbleChart, DoughnutChart, LineChart, PieChart,
                            RadarChart, Reference, ScatterChart, Series)
from openpyxl.chart.series import SeriesLabel
from openpyxl.chart.trendline import Trendline

here = os.path.dirname(os.path.abspath(__file__))

wb = openpyxl.Workbook()
data = wb.active
data.title = "Data"
rows = [("Region", "Product", "Units", "Amount"),
        ("North", "Apples", 10, 120.5), ("South", "Pears", 4, 60),
        ("North", "Pears", 7, 80), ("East", "Apples", 3, 33.25),
        ("South", "Apples", 12, 150), ("East", "Plums", 9, 99),
        ("North", "Plums", 1, 11), ("West", "Apples", 6, 70)]
for r in rows:
    data.append(r)

charts = wb.create_sheet("Charts")
cats = Reference(data, min_col=2, min_row=2, max_row=9)
units = Reference(data, min_col=3, min_row=1, max_row=9)
amounts = Reference(data, min_col=4, min_row=1, max_row=9)


def place(chart, cell):
    chart.width, chart.height = 12, 6
    charts.add_chart(chart, cell)


col = BarChart()
col.type, col.grouping, col.title = "col", "clustered", "Units and amounts"
col.add_data(units, titles_from_data=True)
col.add_data(amounts, titles_from_data=True)
col.set_categories(cats)
col.x_axis.title, col.y_axis.title = "Product", "Value"
col.legend.position = "b"
place(col, "A1")

stacked = BarChart()
stacked.type, stacked.grouping, stacked.overlap = "bar", "stacked", 100
stacked.add_data(units, titles_from_data=True)
stacked.set_categories(cats)
stacked.legend = None
place(stacked, "J1")

line = LineChart()
line.title = "Two lines\nsecond title line"
line.add_data(amounts, titles_from_data=True)
line.series[0].trendline = Trendline(trendlineType="poly", order=3, dispRSqr=True)
line.series[0].smooth = True
place(line, "A15")

pie = PieChart()
pie.add_data(Reference(data, min_col=3, min_row=2, max_row=5))
pie.series[0].tx = SeriesLabel(v="Q1")  # a literal name that reads as an address
place(pie, "J15")

ring = DoughnutChart()
ring.add_data(Reference(data, min_col=4, min_row=2, max_row=5))
ring.legend.position = "l"
place(ring, "A30")

area = AreaChart()
area.grouping = "stacked"
area.add_data(units, titles_from_data=True)
area.add_data(amounts, titles_from_data=True)
area.style = 12
place(area, "J30")

scatter = ScatterChart()
scatter.style = 13
pts = Series(Reference(data, min_col=4, min_row=2, max_row=9), Reference(data, min_col=3, min_row=2, max_row=9),
             title="Amount by units")
pts.marker.symbol = "circle"
pts.graphicalProperties.line.noFill = True
pts.trendline = Trendline(trendlineType="movingAvg", period=2)
scatter.series.append(pts)
scatter.x_axis.title = "Units"
place(scatter, "A45")

bubble = BubbleChart()
bubble.series.append(Series(values=Reference(data, min_col=4, min_row=2, max_row=9),
                            xvalues=Reference(data, min_col=3, min_row=2, max_row=9),
                            zvalues=Reference(data, min_col=3, min_row=2, max_row=9), title="Bubbles"))
place(bubble, "J45")

radar = RadarChart()
radar.add_data(units, titles_from_data=True)
radar.set_categories(cats)
place(radar, "A60")

combo = BarChart()
combo.add_data(units, titles_from_data=True)
combo.set_categories(cats)
second = LineChart()
second.add_data(amounts, titles_from_data=True)
second.y_axis.axId = 200
second.y_axis.crosses = "max"
combo += second
place(combo, "J60")

buffer = io.BytesIO()
wb.save(buffer)

# The pivot table and its cache, as another program writes them; the records part is left
# out (saveData="0"), as a reader never needs it.
CACHE = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<pivotCacheDefinition xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" saveData="0" refreshOnLoad="1" createdVersion="6" refreshedVersion="6" minRefreshableVersion="3" recordCount="8"><cacheSource type="worksheet"><worksheetSource ref="A1:D9" sheet="Data"/></cacheSource><cacheFields count="4"><cacheField name="Region" numFmtId="0"><sharedItems count="4"><s v="North"/><s v="South"/><s v="East"/><s v="West"/></sharedItems></cacheField><cacheField name="Product" numFmtId="0"><sharedItems count="3"><s v="Apples"/><s v="Pears"/><s v="Plums"/></sharedItems></cacheField><cacheField name="Units" numFmtId="0"><sharedItems containsSemiMixedTypes="0" containsString="0" containsNumber="1" containsInteger="1" minValue="1" maxValue="12"/></cacheField><cacheField name="Amount" numFmtId="0"><sharedItems containsSemiMixedTypes="0" containsString="0" containsNumber="1" minValue="11" maxValue="150"/></cacheField></cacheFields></pivotCacheDefinition>"""

TABLE = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<pivotTableDefinition xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" name="Sales by region" cacheId="7" applyNumberFormats="0" applyBorderFormats="0" applyFontFormats="0" applyPatternFormats="0" applyAlignmentFormats="0" applyWidthHeightFormats="1" dataCaption="Values" updatedVersion="6" minRefreshableVersion="3" useAutoFormatting="1" itemPrintTitles="1" createdVersion="6" indent="0" outline="1" outlineData="1" multipleFieldFilters="0"><location ref="A5:C11" firstHeaderRow="0" firstDataRow="1" firstDataCol="1" rowPageCount="1" colPageCount="1"/><pivotFields count="4"><pivotField axis="axisRow" showAll="0" sortType="descending"><items count="5"><item x="0"/><item x="1" sd="0"/><item x="2" h="1"/><item x="3"/><item t="default"/></items></pivotField><pivotField axis="axisPage" showAll="0"><items count="4"><item x="0"/><item x="1"/><item x="2"/><item t="default"/></items></pivotField><pivotField dataField="1" showAll="0"/><pivotField dataField="1" showAll="0"/></pivotFields><rowFields count="1"><field x="0"/></rowFields><colFields count="1"><field x="-2"/></colFields><rowItems count="1"><i><x/></i></rowItems><colItems count="1"><i/></colItems><pageFields count="1"><pageField fld="1" item="0" hier="-1"/></pageFields><dataFields count="2"><dataField name="Sum of Units" fld="2" baseField="0" baseItem="0"/><dataField name="Average of Amount" fld="3" subtotal="average" baseField="0" baseItem="0" numFmtId="4"/></dataFields><pivotTableStyleInfo name="PivotStyleMedium9" showRowHeaders="1" showColHeaders="1" showRowStripes="0" showColStripes="0" showLastColumn="1"/></pivotTableDefinition>"""

OFFICE = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
RELS_HEAD = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'

source = zipfile.ZipFile(io.BytesIO(buffer.getvalue()))
out_path = os.path.join(here, "charts_pivots.xlsx")
with zipfile.ZipFile(out_path, "w", zipfile.ZIP_DEFLATED) as out:
    for info in source.infolist():
        text = source.read(info.filename)
        if info.filename == "[Content_Types].xml":
            text = text.replace(b"</Types>",
                                b'<Override PartName="/xl/pivotCache/pivotCacheDefinition1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.pivotCacheDefinition+xml"/>'
                                b'<Override PartName="/xl/pivotTables/pivotTable1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.pivotTable+xml"/></Types>')
        elif info.filename == "xl/workbook.xml":
            text = text.replace(b"</workbook>", ('<pivotCaches><pivotCache xmlns:r="' + OFFICE[:-1] +
                                                 '" cacheId="7" r:id="rIdPivot1"/></pivotCaches></workbook>').encode())
        elif info.filename == "xl/_rels/workbook.xml.rels":
            text = text.replace(b"</Relationships>",
                                ('<Relationship Id="rIdPivot1" Type="' + OFFICE + 'pivotCacheDefinition" Target="pivotCache/pivotCacheDefinition1.xml"/></Relationships>').encode())
        out.writestr(info.filename, text)
    # The pivot table sits on the data sheet, right of the data; its relationship list is new.
    assert "xl/worksheets/_rels/sheet1.xml.rels" not in source.namelist()
    out.writestr("xl/worksheets/_rels/sheet1.xml.rels",
                 RELS_HEAD + '<Relationship Id="rId1" Type="' + OFFICE + 'pivotTable" Target="../pivotTables/pivotTable1.xml"/></Relationships>')
    out.writestr("xl/pivotCache/pivotCacheDefinition1.xml", CACHE)
    out.writestr("xl/pivotTables/pivotTable1.xml", TABLE.replace('ref="A5:C11"', 'ref="G5:I11"'))
    out.writestr("xl/pivotTables/_rels/pivotTable1.xml.rels",
                 RELS_HEAD + '<Relationship Id="rId1" Type="' + OFFICE + 'pivotCacheDefinition" Target="../pivotCache/pivotCacheDefinition1.xml"/></Relationships>')
print("wrote", out_path)
