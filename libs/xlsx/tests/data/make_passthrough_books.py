#!/usr/bin/env python3
"""Writes passthrough.xlsx: a package full of content the workbook model does not hold, put
together part by part with zipfile, in the form another program writes it:

- package level: custom document properties;
- workbook level: custom XML data with its properties, a data connection, a link to another
  workbook (externalReferences, an external-link part and its external path), the file version
  and the calculation-features extension, and a chart sheet between the two worksheets whose
  drawing holds a chart over Data!$A$1:$A$3;
- sheet "Data": printer settings, a background picture, an embedded object, a form control and
  an ActiveX control (with its binary), a query table, and a legacy drawing holding the
  control's shape beside the shape of a note at A2.

    python3 make_passthrough_books.py
"""
import os
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PKG_REL = "http://schemas.openxmlformats.org/package/2006/relationships"
CT = "http://schemas.openxmlformats.org/package/2006/content-types"
DML = "http://schemas.openxmlformats.org/drawingml/2006/main"
CHART = "http://schemas.openxmlformats.org/drawingml/2006/chart"
XDR = "http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing"
MC = "http://schemas.openxmlformats.org/markup-compatibility/2006"
X14 = "http://schemas.microsoft.com/office/spreadsheetml/2009/9/main"
DECL = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
PNG = (b"\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR\x00\x00\x00\x01\x00\x00\x00\x01\x08\x06\x00\x00\x00\x1f\x15\xc4\x89"
       b"\x00\x00\x00\rIDATx\x9cc\xf8\xcf\xc0\xf0\x1f\x00\x05\x00\x01\xff\x89\x99=\x1d\x00\x00\x00\x00IEND\xaeB`\x82")


def rels(*items):
    body = "".join(
        f'<Relationship Id="{i}" Type="{t if "/" in t else REL + "/" + t}" Target="{target}"{extra}/>'
        for i, t, target, extra in items)
    return f'{DECL}<Relationships xmlns="{PKG_REL}">{body}</Relationships>'


def put(z, name, data):
    """An entry with a fixed time stamp, so the same script always writes the same bytes."""
    z.writestr(zipfile.ZipInfo(name), data, zipfile.ZIP_DEFLATED)


OVERRIDES = [
    ("/xl/workbook.xml", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"),
    ("/xl/worksheets/sheet1.xml", "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"),
    ("/xl/worksheets/sheet2.xml", "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"),
    ("/xl/chartsheets/sheet1.xml", "application/vnd.openxmlformats-officedocument.spreadsheetml.chartsheet+xml"),
    ("/xl/drawings/drawing1.xml", "application/vnd.openxmlformats-officedocument.drawing+xml"),
    ("/xl/charts/chart1.xml", "application/vnd.openxmlformats-officedocument.drawingml.chart+xml"),
    ("/xl/styles.xml", "application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"),
    ("/xl/comments1.xml", "application/vnd.openxmlformats-officedocument.spreadsheetml.comments+xml"),
    ("/xl/connections.xml", "application/vnd.openxmlformats-officedocument.spreadsheetml.connections+xml"),
    ("/xl/externalLinks/externalLink1.xml", "application/vnd.openxmlformats-officedocument.spreadsheetml.externalLink+xml"),
    ("/xl/printerSettings/printerSettings1.bin", "application/vnd.openxmlformats-officedocument.spreadsheetml.printerSettings"),
    ("/xl/embeddings/oleObject1.bin", "application/vnd.openxmlformats-officedocument.oleObject"),
    ("/xl/ctrlProps/ctrlProp1.xml", "application/vnd.ms-excel.controlproperties+xml"),
    ("/xl/activeX/activeX1.xml", "application/vnd.ms-office.activeX+xml"),
    ("/xl/activeX/activeX1.bin", "application/vnd.ms-office.activeX"),
    ("/xl/queryTables/queryTable1.xml", "application/vnd.openxmlformats-officedocument.spreadsheetml.queryTable+xml"),
    ("/customXml/itemProps1.xml", "application/vnd.openxmlformats-officedocument.customXmlProperties+xml"),
    ("/docProps/custom.xml", "application/vnd.openxmlformats-officedocument.custom-properties+xml"),
]
DEFAULTS = [("rels", "application/vnd.openxmlformats-package.relationships+xml"), ("xml", "application/xml"),
            ("vml", "application/vnd.openxmlformats-officedocument.vmlDrawing"), ("png", "image/png")]

CONTENT_TYPES = (DECL + f'<Types xmlns="{CT}">' +
                 "".join(f'<Default Extension="{e}" ContentType="{t}"/>' for e, t in DEFAULTS) +
                 "".join(f'<Override PartName="{p}" ContentType="{t}"/>' for p, t in OVERRIDES) + "</Types>")

WORKBOOK = (DECL + f'<workbook xmlns="{MAIN}" xmlns:r="{REL}">'
            '<fileVersion appName="xl" lastEdited="7" lowestEdited="7" rupBuild="27425"/><workbookPr/>'
            '<bookViews><workbookView activeTab="2"/></bookViews><sheets>'
            '<sheet name="Data" sheetId="1" r:id="rId1"/><sheet name="Chart1" sheetId="2" r:id="rId2"/>'
            '<sheet name="Other" sheetId="3" r:id="rId3"/></sheets>'
            '<externalReferences><externalReference r:id="rId7"/></externalReferences>'
            '<definedNames><definedName name="Local" localSheetId="2">Other!$A$1</definedName></definedNames>'
            '<calcPr calcId="191029"/><extLst><ext uri="{B58B0392-4F1F-4190-BB64-5DF3571DCE5F}" '
            'xmlns:xcalcf="http://schemas.microsoft.com/office/spreadsheetml/2018/calcfeatures">'
            '<xcalcf:calcFeatures><xcalcf:feature name="microsoft.com:RD"/><xcalcf:feature name="microsoft.com:FV"/>'
            '</xcalcf:calcFeatures></ext></extLst></workbook>')

BOOK_RELS = rels(("rId1", "worksheet", "worksheets/sheet1.xml", ""),
                 ("rId2", "chartsheet", "chartsheets/sheet1.xml", ""),
                 ("rId3", "worksheet", "worksheets/sheet2.xml", ""),
                 ("rId4", "styles", "styles.xml", ""),
                 ("rId5", "customXml", "../customXml/item1.xml", ""),
                 ("rId6", "connections", "connections.xml", ""),
                 ("rId7", "externalLink", "externalLinks/externalLink1.xml", ""))

DATA_SHEET = (DECL + f'<worksheet xmlns="{MAIN}" xmlns:r="{REL}" xmlns:mc="{MC}" xmlns:x14="{X14}">'
              '<dimension ref="A1:A3"/><sheetData>'
              '<row r="1"><c r="A1"><v>1</v></c></row><row r="2"><c r="A2"><v>2</v></c></row>'
              '<row r="3"><c r="A3"><v>3</v></c></row></sheetData>'
              '<pageMargins left="0.7" right="0.7" top="0.75" bottom="0.75" header="0.3" footer="0.3"/>'
              '<pageSetup paperSize="9" orientation="landscape" r:id="rId1"/>'
              '<legacyDrawing r:id="rId2"/><picture r:id="rId3"/>'
              '<oleObjects><oleObject progId="Package" shapeId="1027" r:id="rId4"/></oleObjects>'
              '<controls><mc:AlternateContent><mc:Choice Requires="x14">'
              '<control shapeId="1026" r:id="rId5" name="Check Box 1"><controlPr defaultSize="0"/></control>'
              '</mc:Choice></mc:AlternateContent>'
              '<control shapeId="1028" r:id="rId6" name="Button1"/></controls></worksheet>')

SHEET_RELS = rels(("rId1", "printerSettings", "../printerSettings/printerSettings1.bin", ""),
                  ("rId2", "vmlDrawing", "../drawings/vmlDrawing1.vml", ""),
                  ("rId3", "image", "../media/image1.png", ""),
                  ("rId4", "oleObject", "../embeddings/oleObject1.bin", ""),
                  ("rId5", "ctrlProp", "../ctrlProps/ctrlProp1.xml", ""),
                  ("rId6", "control", "../activeX/activeX1.xml", ""),
                  ("rId7", "comments", "../comments1.xml", ""),
                  ("rId8", "queryTable", "../queryTables/queryTable1.xml", ""))


def shape(number, object_type, row, extra=""):
    return (f'<v:shape id="_x0000_s{number}" type="#_x0000_t201" style="position:absolute;width:60pt;height:15pt">'
            f'<x:ClientData ObjectType="{object_type}"><x:Anchor>1, 0, {row}, 0, 3, 0, {row + 1}, 0</x:Anchor>'
            f'<x:Row>{row}</x:Row><x:Column>0</x:Column>{extra}</x:ClientData></v:shape>')


VML = ('<xml xmlns:v="urn:schemas-microsoft-com:vml" xmlns:o="urn:schemas-microsoft-com:office:office" '
       'xmlns:x="urn:schemas-microsoft-com:office:excel"><o:shapelayout v:ext="edit">'
       '<o:idmap v:ext="edit" data="1"/></o:shapelayout>'
       '<v:shapetype id="_x0000_t201" coordsize="21600,21600" o:spt="201" path="m,l,21600r21600,l21600,xe"/>'
       + shape(1025, "Note", 1, "<x:Visible/>") + shape(1026, "Checkbox", 4) + shape(1028, "Pict", 6) +
       '</xml>')

COMMENTS = (DECL + f'<comments xmlns="{MAIN}"><authors><author>Ann</author></authors><commentList>'
            '<comment ref="A2" authorId="0"><text><r><t>Check this</t></r></text></comment>'
            '</commentList></comments>')

CHART_SHEET = (DECL + f'<chartsheet xmlns="{MAIN}" xmlns:r="{REL}"><sheetPr/><sheetViews>'
               '<sheetView workbookViewId="0"/></sheetViews><drawing r:id="rId1"/></chartsheet>')

DRAWING = (DECL + f'<xdr:wsDr xmlns:xdr="{XDR}" xmlns:a="{DML}"><xdr:absoluteAnchor>'
           '<xdr:pos x="0" y="0"/><xdr:ext cx="8000000" cy="5000000"/><xdr:graphicFrame macro="">'
           '<xdr:nvGraphicFramePr><xdr:cNvPr id="2" name="Chart 1"/><xdr:cNvGraphicFramePr/></xdr:nvGraphicFramePr>'
           '<xdr:xfrm><a:off x="0" y="0"/><a:ext cx="0" cy="0"/></xdr:xfrm><a:graphic>'
           f'<a:graphicData uri="{CHART}"><c:chart xmlns:c="{CHART}" xmlns:r="{REL}" r:id="rId1"/>'
           '</a:graphicData></a:graphic></xdr:graphicFrame><xdr:clientData/></xdr:absoluteAnchor></xdr:wsDr>')

CHART_PART = (DECL + f'<c:chartSpace xmlns:c="{CHART}" xmlns:a="{DML}" xmlns:r="{REL}"><c:chart><c:plotArea>'
              '<c:layout/><c:barChart><c:barDir val="col"/><c:grouping val="clustered"/><c:ser><c:idx val="0"/>'
              '<c:order val="0"/><c:val><c:numRef><c:f>Data!$A$1:$A$3</c:f></c:numRef></c:val></c:ser>'
              '<c:axId val="1"/><c:axId val="2"/></c:barChart><c:catAx><c:axId val="1"/><c:crossAx val="2"/>'
              '</c:catAx><c:valAx><c:axId val="2"/><c:crossAx val="1"/></c:valAx></c:plotArea></c:chart>'
              '</c:chartSpace>')

OTHER_SHEET = (DECL + f'<worksheet xmlns="{MAIN}"><sheetData><row r="1"><c r="A1"><v>2</v></c></row>'
               '</sheetData></worksheet>')

STYLES = (DECL + f'<styleSheet xmlns="{MAIN}"><fonts count="1"><font><sz val="11"/><name val="Calibri"/></font>'
          '</fonts><fills count="1"><fill><patternFill patternType="none"/></fill></fills><borders count="1">'
          '<border/></borders><cellStyleXfs count="1"><xf/></cellStyleXfs><cellXfs count="1"><xf/></cellXfs>'
          '</styleSheet>')

PARTS = [
    ("[Content_Types].xml", CONTENT_TYPES),
    ("_rels/.rels", rels(("rId1", "officeDocument", "xl/workbook.xml", ""),
                         ("rId2", "custom-properties", "docProps/custom.xml", ""))),
    ("docProps/custom.xml", DECL + '<Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/'
     'custom-properties" xmlns:vt="http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes">'
     '<property fmtid="{D5CDD505-2E9C-101B-9397-08002B2CF9AE}" pid="2" name="Project">'
     '<vt:lpwstr>Apollo</vt:lpwstr></property></Properties>'),
    ("xl/workbook.xml", WORKBOOK),
    ("xl/_rels/workbook.xml.rels", BOOK_RELS),
    ("xl/styles.xml", STYLES),
    ("xl/worksheets/sheet1.xml", DATA_SHEET),
    ("xl/worksheets/_rels/sheet1.xml.rels", SHEET_RELS),
    ("xl/worksheets/sheet2.xml", OTHER_SHEET),
    ("xl/chartsheets/sheet1.xml", CHART_SHEET),
    ("xl/chartsheets/_rels/sheet1.xml.rels", rels(("rId1", "drawing", "../drawings/drawing1.xml", ""))),
    ("xl/drawings/drawing1.xml", DRAWING),
    ("xl/drawings/_rels/drawing1.xml.rels", rels(("rId1", "chart", "../charts/chart1.xml", ""))),
    ("xl/charts/chart1.xml", CHART_PART),
    ("xl/comments1.xml", COMMENTS),
    ("xl/drawings/vmlDrawing1.vml", VML),
    ("xl/drawings/_rels/vmlDrawing1.vml.rels", rels(("rId1", "image", "../media/image2.png", ""))),
    ("xl/media/image1.png", PNG),
    ("xl/media/image2.png", PNG + b"second"),
    ("xl/printerSettings/printerSettings1.bin", bytes(range(256)) * 4),
    ("xl/embeddings/oleObject1.bin", b"\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1" + bytes(500)),
    ("xl/ctrlProps/ctrlProp1.xml", DECL + '<formControlPr xmlns="http://schemas.microsoft.com/office/spreadsheetml/'
     '2009/9/main" objectType="CheckBox" checked="Checked" lockText="1"/>'),
    ("xl/activeX/activeX1.xml", DECL + '<ax:ocx xmlns:ax="http://schemas.microsoft.com/office/2006/activeX" '
     f'xmlns:r="{REL}" ax:classid="{{D7053240-CE69-11CD-A777-00DD01143C57}}" ax:persistence="persistStreamInit" '
     'r:id="rId1"/>'),
    ("xl/activeX/_rels/activeX1.xml.rels",
     rels(("rId1", "http://schemas.microsoft.com/office/2006/relationships/activeXControlBinary", "activeX1.bin", ""))),
    ("xl/activeX/activeX1.bin", b"\x01\x02\x03\x04activex" + bytes(64)),
    ("xl/queryTables/queryTable1.xml", DECL + f'<queryTable xmlns="{MAIN}" name="Query" connectionId="1" '
     'autoFormatId="16" applyNumberFormats="0"/>'),
    ("xl/connections.xml", DECL + f'<connections xmlns="{MAIN}"><connection id="1" name="Query" type="5" '
     'refreshedVersion="6" background="1"><dbPr connection="Provider=Example;Data Source=sales" command="Sales" '
     'commandType="3"/></connection></connections>'),
    ("xl/externalLinks/externalLink1.xml", DECL + f'<externalLink xmlns="{MAIN}" xmlns:r="{REL}">'
     '<externalBook r:id="rId1"><sheetNames><sheetName val="Prices"/></sheetNames><sheetDataSet>'
     '<sheetData sheetId="0"><row r="1"><cell r="A1"><v>42</v></cell></row></sheetData></sheetDataSet>'
     '</externalBook></externalLink>'),
    ("xl/externalLinks/_rels/externalLink1.xml.rels",
     rels(("rId1", "externalLinkPath", "prices/other.xlsx", ' TargetMode="External"'))),
    ("customXml/item1.xml", '<?xml version="1.0" encoding="UTF-8"?><data xmlns="urn:example:data"><x>1</x></data>'),
    ("customXml/_rels/item1.xml.rels", rels(("rId1", "customXmlProps", "itemProps1.xml", ""))),
    ("customXml/itemProps1.xml", DECL + '<ds:datastoreItem ds:itemID="{11111111-2222-3333-4444-555555555555}" '
     'xmlns:ds="http://schemas.openxmlformats.org/officeDocument/2006/customXml"/>'),
]

with zipfile.ZipFile(os.path.join(HERE, "passthrough.xlsx"), "w") as z:
    for name, data in PARTS:
        put(z, name, data)
