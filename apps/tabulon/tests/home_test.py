#!/usr/bin/env python3
"""The Home tab in the real window: B2 is selected by a click, Bold (found in `ui.controls`)
is clicked, and the cell turns bold while the toggle is drawn in the selected fill; the size
combo is opened, 13 typed and Enter pressed, and the cell's size is 13; a preset from the
Borders menu borders a cell. Arguments: the
tabulon executable, the tabulon-cli executable, a workbook, and optionally a path where the
screenshot is kept for a person."""
import sys

from window_session import check, finish, near, screenshot, wait_for, window_session

EXE, CLI, BOOK = sys.argv[1:4]
KEEP_SHOT = sys.argv[4] if len(sys.argv) > 4 else None
SELECTED_FILL = (0xBD, 0xEE, 0xD7)


with window_session(EXE, CLI, BOOK) as send:
    def control(role, label):
        found = [c for c in send("ui.controls") if c["role"] == role and c["label"] == label]
        return found[0] if found else None

    def click(c, count=1):
        x, y, w, h = c["rect"]
        send("ui.click", {"x": x + w / 2, "y": y + h / 2, "count": count})

    def font_of(cell):
        return send("cell.get", {"cell": cell}).get("style", {}).get("font", {})

    send("ui.ribbon", {"tab": "Home"})
    wait_for(lambda: control("check box", "Bold"), 60)
    send("ui.cell.click", {"cell": "B2"})
    check("B2 active", wait_for(lambda: send("cell.get", {}).get("cell") == "B2"), send("cell.get", {}))

    bold = wait_for(lambda: control("check box", "Bold"))
    check("Bold listed", bold is not None, send("ui.controls"))
    if bold:
        check("Bold starts off", bold["checked"] is False, bold)
        click(bold)
        check("B2 bold", wait_for(lambda: font_of("B2").get("bold") is True), send("cell.get", {"cell": "B2"}))
        check("Bold checked", wait_for(lambda: control("check box", "Bold")["checked"]), control("check box", "Bold"))
        # The toggle's selected fill, sampled inside its rectangle beside the glyph.
        send("ui.move", {"x": 5, "y": 500})
        width, _, pixel = screenshot(send, KEEP_SHOT)
        scale = width / send("ui.inspect")["window"][0]
        x, y, w, h = bold["rect"]
        inside = pixel(int((x + 3) * scale), int((y + h / 2) * scale))
        check("Bold drawn selected", near(inside, SELECTED_FILL), inside)

    size = control("combo box", "Font Size")
    check("size combo listed", size is not None, send("ui.controls"))
    if size:
        click(size)
        check("size list open", wait_for(lambda: control("list item", "11")), send("ui.controls"))
        check("11 highlighted", (control("list item", "11") or {}).get("checked") is True, control("list item", "11"))
        send("ui.text", {"text": "13"})
        wait_for(lambda: control("list item", "11") is None)
        send("ui.key", {"key": "Enter"})
        check("B2 at 13", wait_for(lambda: font_of("B2").get("size") == 13), send("cell.get", {"cell": "B2"}))
        check("B2 keeps its value", send("cell.get", {"cell": "B2"}).get("input") != "13", send("cell.get", {"cell": "B2"}))

    # A table style from Format as Table makes the region around the active cell a table.
    def tables(node):
        if isinstance(node, dict):
            return (node.get("tables") or []) + [t for v in node.values() for t in tables(v)]
        if isinstance(node, list):
            return [t for v in node for t in tables(v)]
        return []

    # A region of its own, away from the sample's table.
    for cell, text in (("L2", "Name"), ("L3", "Pears"), ("L4", "Figs")):
        send("cell.set", {"cell": cell, "input": text})
    send("ui.cell.click", {"cell": "L3"})
    gallery = control("button", "Format as Table")
    check("Format as Table listed", gallery is not None, send("ui.controls"))
    if gallery:
        click(gallery)
        medium9 = wait_for(lambda: control("button", "TableStyleMedium9"))
        check("gallery open", medium9 is not None, send("ui.controls"))
        if medium9:
            click(medium9)
            check("table made", wait_for(lambda: tables(send("document.inspect"))), send("document.inspect"))

    # A fill from the palette paints the cell: its centre in the screenshot has the colour.
    centre = send("ui.cell.click", {"cell": "H12"})
    wait_for(lambda: send("cell.get", {}).get("cell") == "H12")
    arrow = control("button", "Fill Color menu")
    check("fill arrow listed", arrow is not None, send("ui.controls"))
    if arrow:
        click(arrow)
        green = wait_for(lambda: control("button", "#00B050"))
        check("palette open", green is not None, send("ui.controls"))
        if green:
            click(green)
            wait_for(lambda: control("button", "#00B050") is None)
            send("ui.move", {"x": 5, "y": 500})
            send("ui.cell.click", {"cell": "J20"})
            wait_for(lambda: send("cell.get", {}).get("cell") == "J20")
            width, _, pixel = screenshot(send, KEEP_SHOT)
            scale = width / send("ui.inspect")["window"][0]
            painted = pixel(int(centre["x"] * scale), int(centre["y"] * scale))
            check("H12 painted green", near(painted, (0x00, 0xB0, 0x50)), painted)

    # The borders' previews and the Format menu's groups, for a person to look at; a preset
    # from the menu borders the cell.
    send("ui.cell.click", {"cell": "H14"})
    wait_for(lambda: send("cell.get", {}).get("cell") == "H14")
    arrow = control("button", "Borders menu")
    check("borders arrow listed", arrow is not None, send("ui.controls"))
    if arrow:
        click(arrow)
        thick = wait_for(lambda: control("menu item", "Thick Outside Borders"))
        check("borders menu open", thick is not None, send("ui.controls"))
        if thick:
            if KEEP_SHOT:
                screenshot(send, KEEP_SHOT.replace(".png", "_borders.png"))
            click(thick)
            borders = lambda: send("cell.get", {"cell": "H14"}).get("style", {}).get("borders", {})
            check("H14 bordered", wait_for(lambda: borders().get("top", {}).get("style") not in (None, "None")),
                  borders())

finish()
print("home: all checks passed")
