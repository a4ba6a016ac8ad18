#!/usr/bin/env python3
"""The in-cell list and the right-click menus, as a person meets them: a cell with a list of three
colours shows its list button beside it when clicked; a click on the button opens the list with
every colour whole and no scroll bar, and a colour chosen goes into the cell. A right-click on a
chart opens the chart's own menu, not the cell menu under it: its chart types change the chart and
its Delete removes it; Shift+F10 or the Menu key on the selected chart opens that menu too. A right-click on a cell near the window's bottom opens the cell menu above
the pointer, inside the window. Arguments: the tabulon and tabulon-cli executables, a workbook to
start on, and where the screenshot is kept."""
import sys
import time

from window_session import check, click_control, control, controls, finish, near, screenshot, wait_for, window_session

TEXT_MUTED = (0x42, 0x6D, 0x61)  # the list button's glyph
EXE, CLI, BOOK = sys.argv[1:4]
KEEP_SHOT = sys.argv[4] if len(sys.argv) > 4 else None

with window_session(EXE, CLI, BOOK) as send:
    wait_for(lambda: send("ui.inspect").get("grid"), 30)
    send("command", {"command": "file.new"})
    send("command", {"command": "data.validation", "params": {"range": "H5", "type": "list",
                                                              "formula1": "\"Red,Green,Blue\"", "dropdown": True}})

    def sheet():
        return send("document.inspect")["sheets"][0]

    # The list button, drawn beside H5 once H5 is the active cell.
    h5 = send("ui.cell.click", {"cell": "H5"})
    button = wait_for(lambda: control(send, "list button", "H5"))
    check("a list button beside H5", button, [c["role"] for c in send("ui.controls")])
    if button:
        x, y, w, h = button["rect"]
        check("the button lies right of the cell's middle", x > h5["x"], (button["rect"], h5))
        _, _, pixel = screenshot(send)
        glyph = [(px, py) for px in range(int(x), int(x + w)) for py in range(int(y), int(y + h))
                 if near(pixel(px, py), TEXT_MUTED, 40)]
        check("the button's glyph is drawn", len(glyph) >= 3, len(glyph))
        click_control(send, button)
    items = wait_for(lambda: len(controls(send, "list item")) == 3 and controls(send, "list item"))
    check("the list shows its three colours", [c["label"] for c in items or []] == ["Red", "Green", "Blue"],
          [c["label"] for c in controls(send, "list item")])
    if items:
        _, _, pixel = screenshot(send, KEEP_SHOT.replace(".png", "_list.png") if KEEP_SHOT else None)
        rx, ry, rw, rh = items[0]["rect"]
        ground = pixel(int(rx + rw - 6), int(ry + 2))
        for item in items:
            ix, iy, iw, ih = item["rect"]
            corner = pixel(int(ix + iw - 6), int(iy + ih - 2))
            check(f"{item['label']} shown whole, without a scroll bar beside it", near(corner, ground, 6),
                  (item["rect"], corner, ground))
        click_control(send, items[1])
    value = wait_for(lambda: send("cell.get", {"cell": "H5"}).get("value") == "Green")
    check("the colour chosen goes into H5", value, send("cell.get", {"cell": "H5"}))

    # A right-click on a chart opens the chart's menu.
    send("command", {"command": "range.setValues", "params": {"range": "A1:B4",
                                                              "values": [["a", 1], ["b", 2], ["c", 3], ["d", 4]]}})
    send("command", {"command": "insert.chart", "params": {"type": "column", "range": "A1:B4"}})
    chart = wait_for(lambda: send("ui.inspect")["objects"])
    check("the chart is on the sheet", chart, send("ui.inspect")["objects"])
    cx, cy, cw, ch = chart[0]["rect"]
    send("ui.cell.click", {"cell": "M3"})
    send("ui.click", {"x": cx + cw / 2, "y": cy + ch / 2, "button": "right"})
    # One frame's list: the menu's entries and its list entry are described in the same frame.
    entries = wait_for(lambda: [c["label"] for c in send("ui.controls") if c["role"] in ("menu", "menu item")])
    for label in ("Change Chart Type", "Select Data\u2026", "Format Chart Area\u2026", "Delete"):
        check(f"the chart's menu has {label}", label in entries, entries)
    check("no cell menu for a right-click on a chart", "Paste Special\u2026" not in entries, entries)
    if KEEP_SHOT:
        screenshot(send, KEEP_SHOT.replace(".png", "_chart_menu.png"))
    change = control(send, "menu", "Change Chart Type")
    check("Change Chart Type shows its list's arrow", change, [c["label"] for c in controls(send, "menu")])
    if change:
        click_control(send, change)
        line = wait_for(lambda: control(send, "menu item", "Line"))
        check("Change Chart Type lists the types", line, [c["label"] for c in controls(send, "menu item")])
        if line:
            click_control(send, line)
    kind = wait_for(lambda: send("ui.inspect")["objects"][0]["kind"].startswith("Line"))
    check("the chart is a line chart now", kind, send("ui.inspect")["objects"])
    check("the menu closed", wait_for(lambda: not controls(send, "menu item")), controls(send, "menu item"))
    # Shift+F10 and the Menu key on the selected chart open its menu, not the cell menu.
    send("ui.click", {"x": cx + cw / 2, "y": cy + ch / 2})
    check("the chart selected", wait_for(lambda: send("ui.inspect").get("selectedChart") is not None),
          send("ui.inspect").get("selectedChart"))
    for key in ({"key": "F10", "shift": True}, {"key": "Menu"}):
        send("ui.key", key)
        entries = wait_for(lambda: [c["label"] for c in controls(send, "menu item")])
        check(f"{key} opens the chart's menu", entries and "Format Chart Area\u2026" in entries, entries)
        check(f"{key} opens no cell menu", "Paste Special\u2026" not in (entries or []), entries)
        send("ui.key", {"key": "Escape"})
        check("the menu closed", wait_for(lambda: not controls(send, "menu item")), controls(send, "menu item"))
    send("ui.click", {"x": cx + cw / 2, "y": cy + ch / 2, "button": "right"})
    delete = wait_for(lambda: control(send, "menu item", "Delete"))
    check("the chart's menu again", delete, [c["label"] for c in controls(send, "menu item")])
    if delete:
        click_control(send, delete)
    check("Delete removes the chart", wait_for(lambda: not send("ui.inspect")["objects"]), send("ui.inspect")["objects"])

    # The cell menu of a cell near the window's bottom opens above the pointer, inside the window.
    width, height, _ = screenshot(send)
    gx, gy, gw, gh = send("ui.inspect")["grid"]
    at = (gx + gw / 2, gy + gh - 10)
    send("ui.click", {"x": at[0], "y": at[1], "button": "right"})
    menu = wait_for(lambda: len(controls(send, "menu item")) >= 16 and controls(send, "menu item"))
    check("the cell menu opened", menu, controls(send, "menu item"))
    if menu:
        bottom = max(c["rect"][1] + c["rect"][3] for c in menu)
        check("the cell menu lies inside the window", all(c["rect"][1] >= 0 for c in menu) and bottom <= height - 2,
              (bottom, height))
        check("the cell menu opens above the pointer", bottom <= at[1] + 0.5, (bottom, at))
    if KEEP_SHOT:
        screenshot(send, KEEP_SHOT)
    send("ui.key", {"key": "Escape"})

finish()
print("object menus: all checks passed")
