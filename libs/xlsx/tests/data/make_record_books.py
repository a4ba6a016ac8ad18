#!/usr/bin/python3
"""Writes sheet_records.xlsx with openpyxl: merged cells, hyperlinks, notes, page setup, sheet
protection, a sheet filter, data validations, conditional formats (including data bars and
icon sets), tables and pictures (PNG and JPEG, made with Pillow), spread over a few sheets."""
import io
import os

import openpyxl
from openpyxl.comments import Comment
from openpyxl.drawing.image import Image
from PIL import Image as PilImage
from openpyxl.formatting.rule import (CellIsRule, ColorScaleRule, DataBarRule, FormulaRule,
                                      IconSetRule, Rule)
from openpyxl.styles import Font, PatternFill
from openpyxl.styles.differential import DifferentialStyle
from openpyxl.worksheet.datavalidation import DataValidation
from openpyxl.worksheet.pagebreak import Break
from openpyxl.worksheet.table import Table, TableColumn, TableStyleInfo

here = os.path.dirname(os.path.abspath(__file__))

wb = openpyxl.Workbook()

links = wb.active
links.title = "Links"
for r in range(1, 6):
    links.cell(r, 1, r)
links.merge_cells("A1:B2")
links.merge_cells("D4:F4")
links["C1"].hyperlink = "https://example.com/a#part"
links["C1"].hyperlink.tooltip = "Go there"
links["C2"].hyperlink = "mailto:someone@example.com"
links["C3"].hyperlink = openpyxl.worksheet.hyperlink.Hyperlink(ref="C3", location="'Print Setup'!A1")
links["A5"].comment = Comment("Check this\nsecond line", "Ann")
links["B5"].comment = Comment("Ann: starts like a heading", "Ann")
links.print_options.gridLines = True
links.print_options.horizontalCentered = True

page = wb.create_sheet("Print Setup")
page["A1"] = "page"
page.page_setup.orientation = "landscape"
page.page_setup.paperSize = 9
page.page_setup.scale = 75
page.page_margins.left = 0.5
page.page_margins.top = 1.25
page.page_margins.footer = 0.2
page.oddHeader.center.text = "Report"
page.oddFooter.right.text = "Page &P of &N"
page.row_breaks.append(Break(id=20))
page.row_breaks.append(Break(id=40))
page.col_breaks.append(Break(id=5))

fit = wb.create_sheet("Fit")
fit["A1"] = 1
fit.sheet_properties.pageSetUpPr.fitToPage = True
fit.page_setup.fitToWidth = 1
fit.page_setup.fitToHeight = 0

guard = wb.create_sheet("Guarded")
for r in range(1, 11):
    guard.cell(r, 1, f"item {r}")
    guard.cell(r, 2, r * 3)
guard.protection.sheet = True
guard.protection.password = "secret"
guard.protection.formatCells = False
guard.protection.sort = False
guard.auto_filter.ref = "A1:B10"
guard.auto_filter.add_filter_column(0, ["item 2", "item 3"])
whole = DataValidation(type="whole", operator="between", formula1="1", formula2="10",
                       showErrorMessage=True, errorTitle="Bad", error="1 to 10 only")
whole.add("B2:B10")
listed = DataValidation(type="list", formula1='"red,green,blue"', allow_blank=True,
                        showInputMessage=True, promptTitle="Pick", prompt="a colour")
listed.add("C2:C10")
listed.add("E1")
guard.add_data_validation(whole)
guard.add_data_validation(listed)

rules = wb.create_sheet("Rules")
for r in range(1, 21):
    rules.cell(r, 1, r)
    rules.cell(r, 2, (r * 7) % 11)
    rules.cell(r, 3, f"t{r % 4}")
red = PatternFill(start_color="FFC7CE", end_color="FFC7CE", fill_type="solid")
rules.conditional_formatting.add("A1:A20", CellIsRule(operator="greaterThan", formula=["10"], fill=red))
rules.conditional_formatting.add("A1:A20", CellIsRule(operator="between", formula=["2", "4"], font=Font(bold=True)))
rules.conditional_formatting.add("B1:B20", ColorScaleRule(start_type="min", start_color="F8696B",
                                                          end_type="max", end_color="63BE7B"))
rules.conditional_formatting.add("B1:B20", ColorScaleRule(start_type="num", start_value=0, start_color="FFFFFF",
                                                          mid_type="percentile", mid_value=50, mid_color="FFEB84",
                                                          end_type="max", end_color="63BE7B"))
rules.conditional_formatting.add("A1:A20", DataBarRule(start_type="min", end_type="max", color="638EC6"))
rules.conditional_formatting.add("B1:B20", IconSetRule("3Arrows", "percent", [0, 33, 67], showValue=False))
rules.conditional_formatting.add("C1:C20", FormulaRule(formula=['C1="t1"'], font=Font(italic=True)))
text_style = DifferentialStyle(font=Font(color="9C0006"))
contains = Rule(type="containsText", operator="containsText", text="t2", dxf=text_style)
contains.formula = ['NOT(ISERROR(SEARCH("t2",C1)))']
rules.conditional_formatting.add("C1:C20", contains)
top = Rule(type="top10", rank=3, dxf=DifferentialStyle(fill=red))
rules.conditional_formatting.add("B1:B20", top)
above = Rule(type="aboveAverage", aboveAverage=False, dxf=DifferentialStyle(font=Font(underline="single")))
rules.conditional_formatting.add("A1:A20", above)
dupes = Rule(type="duplicateValues", dxf=DifferentialStyle(fill=red))
rules.conditional_formatting.add("C1:C20", dupes)
blanks = Rule(type="containsBlanks", dxf=DifferentialStyle(fill=red))
blanks.formula = ["LEN(TRIM(D1))=0"]
rules.conditional_formatting.add("D1:D5", blanks)

tables = wb.create_sheet("Tables")
tables.append(["Name", "Qty", "Price"])
for i in range(1, 6):
    tables.append([f"part {i}", i, i * 1.5])
sales = Table(displayName="Sales", ref="A1:C6")
sales.tableStyleInfo = TableStyleInfo(name="TableStyleMedium9", showRowStripes=True)
tables.add_table(sales)
tables["E1"] = "Key"
tables["F1"] = "Value"
tables["E2"] = "a"
tables["F2"] = 1
tables["E3"] = "Total"
tables["F3"] = "=SUBTOTAL(109,[Value])"
pairs = Table(displayName="Pairs", ref="E1:F3", totalsRowCount=1,
              tableColumns=[TableColumn(id=1, name="Key", totalsRowLabel="Total"),
                            TableColumn(id=2, name="Value", totalsRowFunction="sum")])
pairs.tableStyleInfo = TableStyleInfo(name="TableStyleLight1", showFirstColumn=True)
tables.add_table(pairs)

pictures = wb.create_sheet("Pictures")
pictures["A1"] = "two pictures and a note"
pictures["A1"].comment = Comment("beside the pictures", "Bo")
for kind, size, colour, at in (("PNG", (40, 20), (200, 30, 30), "B2"), ("JPEG", (32, 48), (30, 90, 200), "D6")):
    data = io.BytesIO()
    PilImage.new("RGB", size, colour).save(data, format=kind)
    picture = Image(data)
    picture.anchor = at
    pictures.add_image(picture)

wb.save(os.path.join(here, "sheet_records.xlsx"))
