#!/usr/bin/env python3
"""Writes the OpenDocument fixtures: a source workbook made with openpyxl (in a scratch
folder, so that it joins no list of the repository's workbooks), converted headless by
program A (source_a.ods) and program B (source_b.ods) of ../shared/tools/interop.sh,
program A's CSV of each first sheet (NAME.csv), and a
hand-written content.xml with repeats, spans, covered cells and typed values zipped here
(repeats.ods). Needs the two programs and python3-openpyxl; never run in CI."""
import datetime
import os
import shutil
import subprocess
import tempfile
import zipfile

import openpyxl

HERE = os.path.dirname(os.path.abspath(__file__))
MIME = "application/vnd.oasis.opendocument.spreadsheet"


def source_book(path):
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Values"
    ws.append(["Label", "Number", "Flag", "When", "Share"])
    ws.append(["alpha", 1.5, True, datetime.date(2024, 2, 29), 0.125])
    ws.append(["beta", -42, False, datetime.date(1999, 12, 31), 0.5])
    ws.append(["\u00e9t\u00e9 \u4e2d", 123456789.25, None, None, None])
    ws["E2"].number_format = "0.00%"
    ws["E3"].number_format = "0.00%"
    ws["A6"] = "merged"
    ws.merge_cells("A6:C7")
    ws["B9"] = "=B2*2"
    other = wb.create_sheet("Second")
    other["A1"] = "second sheet"
    other["C4"] = 0.25
    wb.save(path)


CONTENT = """<?xml version="1.0" encoding="UTF-8"?>
<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" office:version="1.3">
 <office:body><office:spreadsheet>
  <table:table table:name="Repeats">
   <table:table-row table:number-rows-repeated="2">
    <table:table-cell office:value-type="float" office:value="3" table:number-columns-repeated="2"><text:p>3</text:p></table:table-cell>
    <table:table-cell table:number-columns-repeated="3"/>
    <table:table-cell office:value-type="string"><text:p>end</text:p></table:table-cell>
   </table:table-row>
   <table:table-row>
    <table:table-cell table:number-columns-spanned="2" table:number-rows-spanned="2" office:value-type="string"><text:p>span</text:p></table:table-cell>
    <table:covered-table-cell/>
    <table:table-cell office:value-type="boolean" office:boolean-value="true"><text:p>TRUE</text:p></table:table-cell>
   </table:table-row>
   <table:table-row>
    <table:covered-table-cell table:number-columns-repeated="2"/>
    <table:table-cell office:value-type="date" office:date-value="2024-02-29"><text:p>2024-02-29</text:p></table:table-cell>
   </table:table-row>
   <table:table-row table:number-rows-repeated="1048572"><table:table-cell table:number-columns-repeated="16384"/></table:table-row>
  </table:table>
 </office:spreadsheet></office:body>
</office:document-content>
"""


MANIFEST = """<?xml version="1.0" encoding="UTF-8"?>
<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.3">
 <manifest:file-entry manifest:full-path="/" manifest:media-type="application/vnd.oasis.opendocument.spreadsheet"/>
 <manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/>
</manifest:manifest>
"""


def hand_written(path):
    with zipfile.ZipFile(path, "w") as archive:
        archive.writestr(zipfile.ZipInfo("mimetype", (2024, 1, 1, 0, 0, 0)), MIME, zipfile.ZIP_STORED)
        archive.writestr(zipfile.ZipInfo("META-INF/manifest.xml", (2024, 1, 1, 0, 0, 0)), MANIFEST, zipfile.ZIP_DEFLATED)
        archive.writestr(zipfile.ZipInfo("content.xml", (2024, 1, 1, 0, 0, 0)), CONTENT, zipfile.ZIP_DEFLATED)


def run(command, env):
    subprocess.run(command, check=True, env=env, capture_output=True, timeout=180)


def main():
    hand_written(os.path.join(HERE, "repeats.ods"))
    with tempfile.TemporaryDirectory() as work:
        env = dict(os.environ, HOME=work)
        source = os.path.join(work, "source.xlsx")
        source_book(source)
        run(["soffice", "--headless", "--norestore", "--convert-to", "ods", "--outdir", work, source], env)
        shutil.copy(os.path.join(work, "source.ods"), os.path.join(HERE, "source_a.ods"))
        run(["ssconvert", source, os.path.join(HERE, "source_b.ods")], env)
        for name in ("source_a.ods", "source_b.ods", "repeats.ods"):
            run(["soffice", "--headless", "--norestore", "--convert-to",
                 "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,false,false,false,false", "--outdir", work,
                 os.path.join(HERE, name)], env)
            stem = name.rsplit(".", 1)[0]
            shutil.copy(os.path.join(work, stem + ".csv"), os.path.join(HERE, stem + ".csv"))


if __name__ == "__main__":
    main()
