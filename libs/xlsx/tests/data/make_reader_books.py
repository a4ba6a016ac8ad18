#!/usr/bin/python3
"""Writes the workbooks the reader tests open.

reader_formulas.xlsx and reader_formulas_1904.xlsx come from the small writer below, which
writes what the third-party library cannot: cached formula values, shared and array formulas,
dynamic-array marks, rich-text shared strings, prefixed function names and ISO date cells.
reader_styles.xlsx comes from openpyxl: styles, theme colours with tints, widths, heights,
freeze panes, a hidden sheet, a defined name and the 1904 date system."""
import datetime
import os
import zipfile

import openpyxl
from openpyxl.styles import Alignment, Border, Font, PatternFill, Protection, Side
from openpyxl.styles.colors import Color

here = os.path.dirname(os.path.abspath(__file__))

CONTENT_TYPES = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">
<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>
<Default Extension="xml" ContentType="application/xml"/>
<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>
<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>
<Override PartName="/xl/worksheets/sheet2.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>
<Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>
<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>
</Types>"""

ROOT_RELS = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>
</Relationships>"""

WORKBOOK_RELS = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>
<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="/xl/worksheets/sheet2.xml"/>
<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>
<Relationship Id="rId4" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>
</Relationships>"""

STYLES = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">
<numFmts count="1"><numFmt numFmtId="164" formatCode="yyyy-mm-dd"/></numFmts>
<fonts count="1"><font><sz val="11"/><name val="Calibri"/></font></fonts>
<fills count="2"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill></fills>
<borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders>
<cellXfs count="2"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/><xf numFmtId="164" fontId="0" fillId="0" borderId="0" applyNumberFormat="1"/></cellXfs>
</styleSheet>"""

SHARED_STRINGS = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="2" uniqueCount="2">
<si><t>alpha</t></si>
<si><r><rPr><b/></rPr><t>bo</t></r><r><t xml:space="preserve">ld </t></r><rPh sb="0" eb="1"><t>x</t></rPh></si>
</sst>"""


def workbook_xml(date1904):
    pr = '<workbookPr date1904="1"/>' if date1904 else "<workbookPr/>"
    return f"""<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">
{pr}<bookViews><workbookView activeTab="0"/></bookViews>
<sheets><sheet name="Calc" sheetId="1" r:id="rId1"/><sheet name="Hidden" sheetId="2" state="hidden" r:id="rId2"/></sheets>
<definedNames><definedName name="Total">Calc!$D$1</definedName><definedName name="Twice">_xlfn.LAMBDA(_xlpm.v,_xlpm.v*2)</definedName></definedNames>
<calcPr calcId="191029" iterateCount="0" fullPrecision="0"/>
</workbook>"""


def c(ref, value=None, t=None, f=None, cm=False, s=None):
    attrs = f' r="{ref}"'
    if t:
        attrs += f' t="{t}"'
    if s is not None:
        attrs += f' s="{s}"'
    if cm:
        attrs += ' cm="1"'
    inner = ""
    if f is not None:
        inner += f
    if value is not None:
        inner += f"<v>{value}</v>"
    return f"<c{attrs}>{inner}</c>"


def calc_sheet(date_serial):
    """Cells with their cached values as the saving program computed them."""
    rows = {r: [] for r in range(1, 9)}
    for r in range(1, 6):
        rows[r].append(c(f"A{r}", r))
    rows[1].append(c("B1", 0, "s"))
    rows[2].append(c("B2", 1, "s"))
    rows[3].append(c("B3", 1, "b"))
    rows[4].append(c("B4", "#N/A", "e"))
    rows[5].append('<c r="B5" t="inlineStr"><is><t>inline</t></is></c>')
    # A shared formula: the master in C1, dependents shifted down.
    rows[1].append(c("C1", 2, f='<f t="shared" ref="C1:C5" si="0">A1*2</f>'))
    for r in range(2, 6):
        rows[r].append(c(f"C{r}", 2 * r, f='<f t="shared" si="0"/>'))
    rows[1].append(c("D1", 15, f="<f>SUM(A1:A5)</f>"))
    # A legacy array formula over two cells.
    rows[1].append(c("E1", 10, f='<f t="array" ref="E1:E2">A1:A2*10</f>'))
    rows[2].append(c("E2", 20))
    rows[1].append(c("F1", 6, f="<f>_xlfn.XLOOKUP(3,A1:A5,C1:C5)</f>", cm=True))
    rows[2].append(c("F2", 4, f='<f t="array" ref="F2:F3">_xlfn._xlws.FILTER(A1:A5,A1:A5&gt;3)</f>', cm=True))
    rows[3].append(c("F3", 5))
    # Legacy formulas: the saving program intersected implicitly.
    rows[1].append(c("G1", 1, f="<f>$A$1:$A$5</f>"))
    rows[3].append(c("G3", 3, f="<f>$A$1:$A$5</f>"))
    rows[4].append(c("G4", 1.33, f="<f>ROUND($A$1:$A$5/3,2)</f>"))
    rows[5].append(c("G5", 5, f="<f>FLOOR($A5,$A$1:$A$5)</f>"))
    rows[1].append(c("H1", 2, f="<f>_xlfn.LET(_xlpm.x,A1,_xlpm.x+1)</f>", cm=True))
    rows[2].append(c("H2", 5, f="<f>_xlfn.LAMBDA(_xlpm.a,_xlop.b,IF(_xlfn.ISOMITTED(_xlpm.b),_xlpm.a,_xlpm.a+_xlpm.b))(5,)</f>", cm=True))
    rows[3].append(c("H3", 9, f="<f>SUM(_xlfn.ANCHORARRAY(F2))</f>", cm=True))
    rows[4].append(c("H4", 14, f="<f>_xlfn.DAYS(DATE(2024,3,15),DATE(2024,3,1))</f>"))
    rows[5].append(c("H5", 9, f="<f>SUM(_xlfn.ANCHORARRAY(OFFSET(F1,1,0)))</f>", cm=True))
    rows[6].append(c("A6", 30, f="<f>Total*2</f>"))
    rows[6].append(c("B6", 42, f="<f>Twice(21)</f>", cm=True))
    rows[7].append(c("A7", "2024-03-15T12:00:00Z", "d", s=1))
    rows[7].append(c("B7", date_serial + 0.5, f="<f>A7</f>"))
    rows[8].append(c("A8", "-0"))
    body = "".join(f'<row r="{r}">{"".join(cells)}</row>' for r, cells in rows.items())
    return f"""<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">
<sheetFormatPr defaultRowHeight="18"/>
<sheetData>{body}</sheetData>
</worksheet>"""


HIDDEN_SHEET = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData><row r="1"><c r="A1"><v>7</v></c></row></sheetData></worksheet>"""


def write_own(name, date1904, date_serial):
    with zipfile.ZipFile(os.path.join(here, name), "w", zipfile.ZIP_DEFLATED) as z:
        def add(part, text):
            info = zipfile.ZipInfo(part, date_time=(2024, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            z.writestr(info, text)
        add("[Content_Types].xml", CONTENT_TYPES)
        add("_rels/.rels", ROOT_RELS)
        add("xl/workbook.xml", workbook_xml(date1904))
        add("xl/_rels/workbook.xml.rels", WORKBOOK_RELS)
        add("xl/styles.xml", STYLES)
        add("xl/sharedStrings.xml", SHARED_STRINGS)
        add("xl/worksheets/sheet1.xml", calc_sheet(date_serial))
        add("xl/worksheets/sheet2.xml", HIDDEN_SHEET)


def write_styled():
    wb = openpyxl.Workbook()
    wb.epoch = openpyxl.utils.datetime.CALENDAR_MAC_1904
    ws = wb.active
    ws.title = "Styled"
    ws["A1"] = "bold red"
    ws["A1"].font = Font(name="Arial", size=14, bold=True, italic=True, color="FFFF0000", underline="double")
    ws["A2"] = 0.25
    ws["A2"].number_format = "0.00%"
    ws["A2"].fill = PatternFill(patternType="solid", fgColor="FF00B050")
    ws["A3"] = "boxed"
    thin = Side(style="thin", color="FF0000FF")
    ws["A3"].border = Border(left=thin, right=thin, top=Side(style="double"), bottom=Side(style="medium"))
    ws["A4"] = "centred"
    ws["A4"].alignment = Alignment(horizontal="center", vertical="top", wrap_text=True, indent=2, text_rotation=135)
    ws["A5"] = "open"
    ws["A5"].protection = Protection(locked=False, hidden=True)
    ws["A6"] = "themed"
    ws["A6"].font = Font(color=Color(theme=4, tint=0.3999755851924192))
    ws["A7"] = datetime.date(2024, 3, 15)
    ws.column_dimensions["B"].width = 20
    ws.column_dimensions["C"].hidden = True
    ws.row_dimensions[2].height = 30
    ws.freeze_panes = "B2"
    hidden = wb.create_sheet("Secret")
    hidden.sheet_state = "hidden"
    hidden["A1"] = 1
    from openpyxl.workbook.defined_name import DefinedName
    wb.defined_names.append(DefinedName("Rate", attr_text="Styled!$A$2"))
    wb.properties.creator = "fixture"
    wb.properties.created = datetime.datetime(2024, 1, 1)
    wb.properties.modified = datetime.datetime(2024, 1, 1)
    wb.save(os.path.join(here, "reader_styles.xlsx"))


write_own("reader_formulas.xlsx", False, 45366)
write_own("reader_formulas_1904.xlsx", True, 43904)
write_styled()
