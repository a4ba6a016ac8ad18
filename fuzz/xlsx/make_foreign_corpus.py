#!/usr/bin/python3
"""Writes the seed corpora of the binary-workbook, OpenDocument and strict-XML fuzz targets
from the readers' test fixtures, with a few hostile variants."""
import io
import os
import sys
import zipfile

here = os.path.dirname(os.path.abspath(__file__))
root = os.path.join(here, "..", "corpus")
data = os.path.join(here, "..", "..", "libs", "xlsx", "tests", "data")
sys.path.insert(0, os.path.join(data, "xlsb"))
import xlsb_writer as w  # noqa: E402


def write(folder, name, payload):
    path = os.path.join(root, folder)
    os.makedirs(path, exist_ok=True)
    with open(os.path.join(path, name), "wb") as f:
        f.write(payload if isinstance(payload, bytes) else payload.encode("utf-8"))


write("xlsx_xlsb", "values.xlsb", open(os.path.join(data, "xlsb", "values.xlsb"), "rb").read())
nested = w.rec(37, b"\x01\x00" + bytes(4)) + w.rec(35, bytes(4)) + w.rec(36) + w.rec(38)
blocks = w.worksheet_part({0: {0: 1.0}}).replace(w.rec(145), w.rec(145) + nested)
write("xlsx_xlsb", "blocks.xlsb", w.package([("Blocks", blocks)], shared=["s"]))
write("xlsx_xlsb", "hidden.xlsb", w.package([("A", w.worksheet_part({2: {1: "x"}})), ("B", w.worksheet_part({}))],
                                            visibility=[1, 2], date1904=True))

for name in ("source_a.ods", "source_b.ods", "repeats.ods"):
    write("xlsx_ods", name, open(os.path.join(data, "ods", name), "rb").read())
    with zipfile.ZipFile(os.path.join(data, "ods", name)) as archive:
        write("xlsx_xml_strict", name.replace(".ods", "_content.xml"), archive.read("content.xml"))
write("xlsx_xml_strict", "namespaces.xml",
      '<?xml version="1.0"?><!DOCTYPE a [<!ENTITY e "x">]><p:a xmlns:p="urn:p" xmlns="urn:d">'
      '<b p:k="&lt;&#x41;" k=\'v\'><![CDATA[<c>]]>t&amp;&#65;<!-- c --><?pi x?></b><d xmlns=""/></p:a>')
write("xlsx_xml_strict", "mismatched.xml", "<a><b></a></b>&nbsp;")
