#!/usr/bin/env python3
"""Charts, sparklines and a text box on the sales sample in the real window: the program starts
with --sample sales; the probe lays out the "Revenue by Region" chart as the window does, and in
the screenshot the centre of its first column, mapped through the chart's rectangle, has the
series colour while a sparkline cell shows its line colour; pictures over the cells and in a
cell show their pixels. A click inside the chart selects it
(selectedChart 0) and brings the "Chart Design" tab; a text box inserted by command is
double-clicked, typed into and committed by a click outside it. Arguments: the tabulon
executable, the tabulon-cli executable, the chart scene probe and where to keep the screenshot."""
import base64
import json
import struct
import subprocess
import sys
import zlib

from window_session import check, finish, near, screenshot, typing_into_field, wait_for, window_session

EXE, CLI, PROBE = sys.argv[1:4]
KEEP_SHOT = sys.argv[4] if len(sys.argv) > 4 else None
TITLE = "Revenue by Region"


def chart_frame(state):
    for obj in state.get("objects") or []:
        if obj["type"] == "chart" and obj["name"] == TITLE:
            return obj
    return None


def solid_png(width, height, rgb):
    """A PNG of one colour, made here so the test needs no imaging library."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    rows = b"".join(b"\x00" + bytes(rgb) * width for _ in range(height))
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")


def tab_labels(send):
    return [c.get("label") for c in send("ui.controls") if c.get("role") == "tab"]


with window_session(EXE, CLI, None, ["--sample", "sales"]) as send:
    state = wait_for(lambda: (lambda s: s if chart_frame(s) else None)(send("ui.inspect")), 30)
    check("chart shown", state and chart_frame(state), json.dumps((state or {}).get("objects")))
    frame = chart_frame(state)
    x, y, w, h = frame["rect"]

    probe = json.loads(subprocess.run([PROBE, str(w / 460.0)], capture_output=True, text=True,
                                      check=True).stdout)
    scale = w / probe["anchor"][0]
    column = (x + probe["column"][0] * scale, y + probe["column"][1] * scale)
    print("probe:", json.dumps(probe), "column at", column)

    # The selection away from the sparklines, then the picture.
    send("selection.set", {"range": "B20"})
    spark_centre = send("ui.cell.click", {"cell": probe["sparklineCell"]})
    wait_for(lambda: send("cell.get", {}).get("cell") == probe["sparklineCell"])
    send("selection.set", {"range": "B20"})
    width, height, pixel = screenshot(send, KEEP_SHOT)
    k = width / send("ui.inspect")["window"][0]
    got = pixel(int(column[0] * k), int(column[1] * k))
    check("column in its series colour", near(got, probe["color"], 3), f"{got} vs {probe['color']}")
    cx, cy = spark_centre["x"], spark_centre["y"]
    line_seen = any(near(pixel(int((cx + dx) * k), int((cy + dy) * k)), probe["sparkline"], 3)
                    for dx in range(-30, 31) for dy in range(-8, 9))
    check("sparkline in its line colour", line_seen, f"around {spark_centre}")

    # A click inside the chart selects it and brings its contextual tab.
    send("ui.click", {"x": x + w * 0.5, "y": y + h * 0.5})
    selected = wait_for(lambda: send("ui.inspect")["selectedChart"] == 0)
    check("chart selected", selected, json.dumps(send("ui.inspect")["selectedChart"]))
    check("Chart Design tab", wait_for(lambda: "Chart Design" in tab_labels(send)), json.dumps(tab_labels(send)))

    # A text box below the table: double-clicked, typed into, committed by a click outside.
    inserted = send("command", {"id": "insert.textBox", "params": {"at": "B22", "width": 200, "height": 60}})
    print("insert.textBox:", json.dumps(inserted))
    box = wait_for(lambda: next((o for o in send("ui.inspect")["objects"] if o["type"] == "shape"), None))
    check("text box shown", box, json.dumps(send("ui.inspect")["objects"]))
    bx, by, bw, bh = box["rect"]
    send("ui.click", {"x": bx + bw / 2, "y": by + bh / 2, "count": 2})
    check("editing", wait_for(lambda: send("ui.inspect")["mode"] == "Edit"), send("ui.inspect")["mode"])
    check("the text box takes the keyboard", typing_into_field(send), send("ui.inspect").get("textField"))
    send("ui.text", {"text": "Hi"})
    send("ui.click", {"x": bx + bw + 150, "y": by + bh + 40})
    check("edit closed", wait_for(lambda: send("ui.inspect")["mode"] == "Ready"), send("ui.inspect")["mode"])

    # The workbook's summary counts shapes without their texts: the stored edit shows as the
    # last undoable step.
    def last_step():
        undo = send("document.inspect").get("undo") or []
        return undo[0] if undo else None
    check("text stored", wait_for(lambda: last_step() == "Edit Text Box"), json.dumps(last_step()))
    # Pictures decode into the window's textures: one over the cells, one in a cell.
    red = (0xD0, 0x20, 0x30)
    picture = base64.b64encode(solid_png(8, 6, red)).decode()
    send("command", {"id": "insert.picture", "params": {"base64": picture, "at": "B27", "width": 80, "height": 60}})
    send("command", {"id": "insert.picture", "params": {"base64": picture, "at": "G22", "placement": "cell"}})
    image = wait_for(lambda: next((o for o in send("ui.inspect")["objects"] if o["type"] == "image"), None))
    check("picture shown", image, json.dumps(send("ui.inspect")["objects"]))
    in_cell = send("ui.cell.click", {"cell": "G22"})
    wait_for(lambda: send("cell.get", {}).get("cell") == "G22")
    send("selection.set", {"range": "B20"})
    width, height, pixel = screenshot(send)
    if image:
        ix, iy, iw, ih = image["rect"]
        got = pixel(int((ix + iw / 2) * k), int((iy + ih / 2) * k))
        check("picture over the cells", near(got, red, 3), f"{got}")
    got = pixel(int(in_cell["x"] * k), int(in_cell["y"] * k))
    check("picture in its cell", near(got, red, 3), f"{got}")

    if KEEP_SHOT:
        # A slicer beside the text box, for the person who looks at the picture.
        send("command", {"id": "insert.slicer", "params": {"table": "Sales", "column": "Region", "at": "E20"}})
        screenshot(send, KEEP_SHOT.replace(".png", "_text_box.png"))

finish()
