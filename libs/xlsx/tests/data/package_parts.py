"""Adds hand-written parts to a package openpyxl made: the fixture generators' shared step.

    write_with_parts(openpyxl_bytes, out_path,
                     overrides={"/xl/drawings/drawing1.xml": DRAWING_TYPE},
                     appended={"xl/workbook.xml": (b"</workbook>", "<pivotCaches>...")},
                     parts={"xl/drawings/drawing1.xml": text, ...})

`appended` puts text before a closing tag of an existing part; `parts` are new (a part
openpyxl already wrote may not be among them)."""
import io
import zipfile

OFFICE = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
RELS_HEAD = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
             '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">')


def relationships(*rows):
    """A relationships part from (id, kind, target[, external]) rows, kinds under OFFICE."""
    body = ""
    for row in rows:
        rel_id, kind, target = row[:3]
        mode = ' TargetMode="External"' if len(row) > 3 and row[3] else ""
        body += '<Relationship Id="%s" Type="%s%s" Target="%s"%s/>' % (rel_id, OFFICE, kind, target, mode)
    return RELS_HEAD + body + "</Relationships>"


def write_with_parts(openpyxl_bytes, out_path, overrides, appended, parts):
    source = zipfile.ZipFile(io.BytesIO(openpyxl_bytes))
    for name in parts:
        assert name not in source.namelist(), name
    types = "".join('<Override PartName="%s" ContentType="%s"/>' % item for item in overrides.items())
    appended = dict(appended)
    appended.setdefault("[Content_Types].xml", (b"</Types>", ""))
    appended["[Content_Types].xml"] = (b"</Types>", appended["[Content_Types].xml"][1] + types)
    with zipfile.ZipFile(out_path, "w", zipfile.ZIP_DEFLATED) as out:
        for info in source.infolist():
            text = source.read(info.filename)
            if info.filename in appended:
                closing, extra = appended[info.filename]
                text = text.replace(closing, extra.encode() + closing)
            out.writestr(info.filename, text)
        for name, text in parts.items():
            out.writestr(name, text)
    print("wrote", out_path)
