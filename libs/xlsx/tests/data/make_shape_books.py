#!/usr/bin/python3
"""Writes shape_links.xlsx: one sheet whose drawing, as another program writes it, stacks three
shapes named "Shape 3", "Shape 2" and "Shape 1" from back to front; the back one links to a web
address (with a tip), the middle one to a place in the workbook, the front one nowhere. The
drawing part is hand-written; the rest is made with openpyxl. Also object_names.xlsx: a chart, a
shape and a picture whose names and ids are not those of their places (described below).

Run with the system python (python3-openpyxl): /usr/bin/python3 make_shape_books.py"""
import io
import os

import openpyxl

from package_parts import OFFICE, relationships, write_with_parts

here = os.path.dirname(os.path.abspath(__file__))

wb = openpyxl.Workbook()
wb.active.title = "Sheet1"
wb.active["A1"] = "linked shapes"
wb.create_sheet("Notes")["B2"] = "here"
buffer = io.BytesIO()
wb.save(buffer)


def shape(number, text, row, link):
    click = '<a:hlinkClick xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" ' + link + '/>' if link else ''
    nv = ('<xdr:cNvPr id="%d" name="Shape %d">%s</xdr:cNvPr>' % (number + 1, number, click)) if click else \
         '<xdr:cNvPr id="%d" name="Shape %d"/>' % (number + 1, number)
    return ('<xdr:twoCellAnchor><xdr:from><xdr:col>1</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>%d</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:from>'
            '<xdr:to><xdr:col>4</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>%d</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:to>'
            '<xdr:sp macro="" textlink=""><xdr:nvSpPr>%s<xdr:cNvSpPr/></xdr:nvSpPr><xdr:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="1828800" cy="571500"/></a:xfrm>'
            '<a:prstGeom prst="rect"><a:avLst/></a:prstGeom></xdr:spPr><xdr:txBody><a:bodyPr/><a:lstStyle/><a:p><a:r><a:t>%s</a:t></a:r></a:p></xdr:txBody></xdr:sp>'
            '<xdr:clientData/></xdr:twoCellAnchor>') % (row, row + 3, nv, text)


DRAWING = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
           '<xdr:wsDr xmlns:xdr="http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing" '
           'xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main">' +
           shape(3, "three", 2, 'r:id="rId1" tooltip="Open the site"') +
           shape(2, "two", 3, 'r:id="rId2"') +
           shape(1, "one", 4, '') + '</xdr:wsDr>')

write_with_parts(
    buffer.getvalue(), os.path.join(here, "shape_links.xlsx"),
    overrides={"/xl/drawings/drawing1.xml": "application/vnd.openxmlformats-officedocument.drawing+xml"},
    appended={"xl/worksheets/sheet1.xml": (b"</worksheet>", '<drawing xmlns:r="' + OFFICE[:-1] + '" r:id="rIdDrawing1"/>')},
    parts={"xl/worksheets/_rels/sheet1.xml.rels": relationships(("rIdDrawing1", "drawing", "../drawings/drawing1.xml")),
           "xl/drawings/drawing1.xml": DRAWING,
           # The place in the workbook is written as other programs write it: a fragment, no mode.
           "xl/drawings/_rels/drawing1.xml.rels": relationships(
               ("rId1", "hyperlink", "https://example.com/plan", True), ("rId2", "hyperlink", "#Notes!B2"))})


# object_names.xlsx: a drawing as another program leaves it after some objects were deleted,
# back to front a chart "Chart 4" (id 5), a shape "Oval 6" (id 7) and a picture "Picture 2"
# (id 3): names and ids that numbering the objects by their place would change.
def png_1x1():
    import struct
    import zlib

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", 1, 1, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(b"\x00\xff\x00\x00")) +
            chunk(b"IEND", b""))


XDR = "http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing"
DML = "http://schemas.openxmlformats.org/drawingml/2006/main"
CHART = "http://schemas.openxmlformats.org/drawingml/2006/chart"


def anchor(row, body):
    return ('<xdr:twoCellAnchor><xdr:from><xdr:col>2</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>%d</xdr:row>'
            '<xdr:rowOff>0</xdr:rowOff></xdr:from><xdr:to><xdr:col>6</xdr:col><xdr:colOff>0</xdr:colOff>'
            '<xdr:row>%d</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:to>%s<xdr:clientData/></xdr:twoCellAnchor>'
            % (row, row + 5, body))


NAMES_DRAWING = (
    '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
    '<xdr:wsDr xmlns:xdr="%s" xmlns:a="%s" xmlns:r="%s">' % (XDR, DML, OFFICE[:-1]) +
    anchor(1, '<xdr:graphicFrame macro=""><xdr:nvGraphicFramePr><xdr:cNvPr id="5" name="Chart 4"/>'
              '<xdr:cNvGraphicFramePr/></xdr:nvGraphicFramePr><xdr:xfrm><a:off x="0" y="0"/><a:ext cx="0" cy="0"/>'
              '</xdr:xfrm><a:graphic><a:graphicData uri="%s"><c:chart xmlns:c="%s" r:id="rId1"/>'
              '</a:graphicData></a:graphic></xdr:graphicFrame>' % (CHART, CHART)) +
    anchor(3, '<xdr:sp macro="" textlink=""><xdr:nvSpPr><xdr:cNvPr id="7" name="Oval 6"/><xdr:cNvSpPr/></xdr:nvSpPr>'
              '<xdr:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="1828800" cy="571500"/></a:xfrm>'
              '<a:prstGeom prst="ellipse"><a:avLst/></a:prstGeom></xdr:spPr></xdr:sp>') +
    anchor(5, '<xdr:pic><xdr:nvPicPr><xdr:cNvPr id="3" name="Picture 2" descr="a dot"/><xdr:cNvPicPr/></xdr:nvPicPr>'
              '<xdr:blipFill><a:blip r:embed="rId2"/><a:stretch><a:fillRect/></a:stretch></xdr:blipFill>'
              '<xdr:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="952500" cy="952500"/></a:xfrm>'
              '<a:prstGeom prst="rect"><a:avLst/></a:prstGeom></xdr:spPr></xdr:pic>') +
    '</xdr:wsDr>')
NAMES_CHART = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
               '<c:chartSpace xmlns:c="%s" xmlns:a="%s"><c:chart><c:plotArea><c:layout/><c:barChart>'
               '<c:barDir val="col"/><c:grouping val="clustered"/><c:ser><c:idx val="0"/><c:order val="0"/>'
               '<c:val><c:numRef><c:f>Sheet1!$A$1:$A$3</c:f></c:numRef></c:val></c:ser><c:axId val="1"/>'
               '<c:axId val="2"/></c:barChart><c:catAx><c:axId val="1"/><c:crossAx val="2"/></c:catAx><c:valAx>'
               '<c:axId val="2"/><c:crossAx val="1"/></c:valAx></c:plotArea></c:chart></c:chartSpace>' % (CHART, DML))

wb = openpyxl.Workbook()
wb.active.title = "Sheet1"
for row, value in enumerate((3, 1, 2), 1):
    wb.active.cell(row, 1, value)
buffer = io.BytesIO()
wb.save(buffer)
write_with_parts(
    buffer.getvalue(), os.path.join(here, "object_names.xlsx"),
    overrides={"/xl/drawings/drawing1.xml": "application/vnd.openxmlformats-officedocument.drawing+xml",
               "/xl/charts/chart1.xml": "application/vnd.openxmlformats-officedocument.drawingml.chart+xml",
               "/xl/media/image1.png": "image/png"},
    appended={"xl/worksheets/sheet1.xml": (b"</worksheet>", '<drawing xmlns:r="' + OFFICE[:-1] + '" r:id="rIdDrawing1"/>')},
    parts={"xl/worksheets/_rels/sheet1.xml.rels": relationships(("rIdDrawing1", "drawing", "../drawings/drawing1.xml")),
           "xl/drawings/drawing1.xml": NAMES_DRAWING,
           "xl/drawings/_rels/drawing1.xml.rels": relationships(("rId1", "chart", "../charts/chart1.xml"),
                                                                ("rId2", "image", "../media/image1.png")),
           "xl/charts/chart1.xml": NAMES_CHART,
           "xl/media/image1.png": png_1x1()})
