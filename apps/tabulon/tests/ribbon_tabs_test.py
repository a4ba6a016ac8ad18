#!/usr/bin/env python3
"""The Insert, Page Layout, Data and Draw tabs in the real window, on a small table of fruit and
two quarters: Insert, Column or Bar, Clustered Column over A1:C5 makes a chart whose bars are
painted in the first series colour; Page Layout, Orientation, Landscape turns the page; Data,
Sort A to Z puts the fruit in order; Draw, Pen Blue and a drag over the grid store one ink
shape. Every control is found in `ui.controls` by role and label and clicked at its centre.
Arguments: the tabulon executable, the tabulon-cli executable, the workbook, and where to keep
the screenshot (beside it, the Page Layout tab's and the ink's)."""
import json
import sys

from window_session import check, drawn, finish, near, screenshot, wait_for, window_session

EXE, CLI, BOOK = sys.argv[1:4]
KEEP_SHOT = sys.argv[4] if len(sys.argv) > 4 else None
# The first series of a chart in the workbook's default theme: accent 1.
SERIES = (0x15, 0x60, 0x82)


def first_sheet(send):
    return (send("document.inspect").get("sheets") or [{}])[0]


with window_session(EXE, CLI, BOOK) as send:
    def control(role, label):
        found = [c for c in send("ui.controls") if c["role"] == role and c["label"] == label]
        return found[0] if found else None

    def click(role, label):
        c = wait_for(lambda: control(role, label))
        check(f"{role} {label} shown", c is not None, [x["label"] for x in send("ui.controls")])
        if c:
            x, y, w, h = c["rect"]
            send("ui.click", {"x": x + w / 2, "y": y + h / 2})
            drawn(send)  # what the click opened is in the controls read next
        return c

    check("book open", wait_for(lambda: send("cell.get", {"cell": "A2"}).get("value") == "Pear", 60),
          send("cell.get", {"cell": "A2"}))

    # Insert: a clustered column chart over the table.
    send("selection.set", {"range": "A1:C5"})
    click("tab", "Insert")
    click("button", "Column or Bar")
    click("menu item", "Clustered Column")
    charts = wait_for(lambda: first_sheet(send).get("charts"))
    check("one chart", charts and len(charts) == 1 and charts[0]["kind"] == "ColumnClustered", json.dumps(charts))
    frame = wait_for(lambda: next((o for o in send("ui.inspect").get("objects") or [] if o["type"] == "chart"), None))
    check("chart on screen", frame, json.dumps(send("ui.inspect").get("objects")))
    send("selection.set", {"range": "E8"})
    width, height, pixel = screenshot(send, KEEP_SHOT)
    if frame:
        k = width / send("ui.inspect")["window"][0]
        x, y, w, h = frame["rect"]
        bar_seen = any(near(pixel(int((x + w * fx / 40) * k), int((y + h * fy / 40) * k)), SERIES, 6)
                       for fx in range(1, 40) for fy in range(1, 40))
        check("bars in the series colour", bar_seen, f"chart at {frame['rect']}")

    # Page Layout: the page turned to landscape.
    click("tab", "Page Layout")
    click("button", "Orientation")
    click("menu item", "Landscape")
    setup = wait_for(lambda: (lambda s: s if str(s.get("orientation")).lower() == "landscape" else None)(
        send("command", {"id": "pageLayout.pageSetup", "params": {}})))
    check("landscape", setup, json.dumps(send("command", {"id": "pageLayout.pageSetup", "params": {}})))
    if KEEP_SHOT:
        screenshot(send, KEEP_SHOT.replace(".png", "_page_layout.png"))

    # Data: the fruit sorted A to Z, their quarters with them.
    send("selection.set", {"range": "A2:C5"})
    click("tab", "Data")
    click("button", "Sort A to Z")
    names = lambda: [send("cell.get", {"cell": f"A{r}"}).get("value") for r in range(2, 6)]
    check("sorted", wait_for(lambda: names() == ["Apple", "Date", "Fig", "Pear"]), names())
    check("rows kept together", send("cell.get", {"cell": "B2"}).get("value") == 9, send("cell.get", {"cell": "B2"}))

    # Draw: the blue pen, one stroke dragged over empty cells.
    click("tab", "Draw")
    click("button", "Pen Blue")
    check("pen in use", wait_for(lambda: control("outline", "Pen Blue")), [c for c in send("ui.controls") if c["role"] == "outline"])
    shapes_before = first_sheet(send).get("shapes", 0)
    window_w, window_h = send("ui.inspect")["window"][:2]
    x0, y0 = window_w * 0.55, window_h * 0.6
    send("ui.drag", {"x": x0, "y": y0, "toX": x0 + 160, "toY": y0 + 50, "steps": 12})
    check("one ink shape", wait_for(lambda: first_sheet(send).get("shapes", 0) == shapes_before + 1),
          first_sheet(send).get("shapes"))
    if KEEP_SHOT:
        screenshot(send, KEEP_SHOT.replace(".png", "_ink.png"))

finish()
