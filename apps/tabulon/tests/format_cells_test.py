#!/usr/bin/env python3
"""Format Cells in the real window: opened on B2, its style set through `ui.dialog.set` (bold, a
fill, a thick bottom border and a percent format) and confirmed; `cell.get` then shows the style
and the screenshot shows the fill at B2's centre and the border's colour under it. Arguments: the
tabulon executable, the tabulon-cli executable, a workbook, and optionally a path where the
screenshot is kept for a person."""
import sys

from window_session import check, drawn, finish, near, screenshot, wait_for, window_session

EXE, CLI, BOOK = sys.argv[1:4]
KEEP_SHOT = sys.argv[4] if len(sys.argv) > 4 else None
FILL = (0x00, 0xB0, 0x50)
BORDER = (0xC0, 0x00, 0x00)


def rgb(colour):
    return {"Rgb": (colour[0] << 16) | (colour[1] << 8) | colour[2]}


with window_session(EXE, CLI, BOOK) as send:
    wait_for(lambda: send("ui.inspect").get("grid"), 60)
    send("selection.set", {"range": "B2"})
    opened = send("ui.dialog", {"name": "formatCells"})
    check("opened", opened == {"dialog": "formatCells"}, opened)
    dialog = wait_for(lambda: send("ui.inspect")["dialog"])
    check("the Number tab", dialog and dialog["tab"] == "Number", dialog)
    style = dialog["values"]["style"]
    style["font"]["bold"] = True
    style["fill"] = {"pattern": "Solid", "fg": rgb(FILL), "bg": "Auto"}
    style["borders"]["bottom"] = {"style": "Thick", "color": rgb(BORDER)}
    style["num_fmt"] = "0.00%"
    send("ui.dialog.set", {"field": "style", "value": style})
    # A frame draws the body over the set style before OK takes it.
    drawn(send)
    send("ui.dialog.confirm")
    check("closed", wait_for(lambda: send("ui.inspect")["dialog"] is None), send("ui.inspect")["dialog"])

    got = send("cell.get", {"cell": "B2"})["style"]
    check("bold", got["font"]["bold"] is True, got["font"])
    check("fill", got["fill"]["pattern"] == "Solid" and got["fill"]["fg"] == rgb(FILL), got["fill"])
    check("bottom border", got["borders"]["bottom"] == {"style": "Thick", "color": rgb(BORDER)}, got["borders"])
    check("format", got["num_fmt"] == "0.00%", got["num_fmt"])

    centre = send("ui.cell.click", {"cell": "B2"})
    below = send("ui.cell.click", {"cell": "B3"})
    # The selection's outline stays off the cells looked at.
    send("ui.cell.click", {"cell": "E10"})
    wait_for(lambda: send("cell.get", {}).get("cell") == "E10")
    width, _, pixel = screenshot(send, KEEP_SHOT)
    k = width / send("ui.inspect")["window"][0]
    x, y = int(centre["x"] * k), int(centre["y"] * k)
    check("fill at the centre", near(pixel(x, y), FILL), pixel(x, y))
    column = [pixel(x, y2) for y2 in range(y, int(below["y"] * k))]
    check("border under the fill", any(near(p, BORDER, 8) for p in column), column)

finish()
print("format cells: all checks passed")
