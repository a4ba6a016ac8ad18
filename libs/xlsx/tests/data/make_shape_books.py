#!/usr/bin/python3
"""Writes shape_links.xlsx: one sheet whose drawing, as another program writes it, stacks three
shapes named "Shape 3", "Shape 2" and "Shape 1" from back to front; the back one links to a web
address (with a tip), the middle one to a place in the workbook, the front one nowhere. The
drawing part is hand-written; the rest is made with openpyxl.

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
