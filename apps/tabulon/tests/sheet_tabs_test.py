#!/usr/bin/env python3
"""The sheet tab row and the status bar in the real window, on a workbook of three sheets whose
second is hidden: the tabs and the view and zoom buttons are listed in `ui.controls`; a double
click on the second tab, typing and Enter rename its sheet; dragging that tab two tabs to the
left moves its sheet first; "Zoom In" zooms the sheet to 110 %; a dragged selection shows the
statistics that `selection.stats` gives. The screenshot shows the active tab in the active-tab
fill and the others in the strip's. Arguments: the tabulon executable, the tabulon-cli
executable, the workbook, and optionally a path where the screenshot is kept for a person."""
import sys

from window_session import check, finish, near, screenshot, typing_into_field, wait_for, window_session

EXE, CLI, BOOK = sys.argv[1:4]
KEEP_SHOT = sys.argv[4] if len(sys.argv) > 4 else None
ACTIVE_FILL = (0xFB, 0xFF, 0xFC)
STRIP_FILL = (0xEA, 0xFF, 0xF2)


with window_session(EXE, CLI, BOOK) as send:
    def controls(role):
        return [c for c in send("ui.controls") if c["role"] == role]

    def control(role, label):
        found = [c for c in controls(role) if c["label"] == label]
        return found[0] if found else None

    def centre(c):
        x, y, w, h = c["rect"]
        return x + w / 2, y + h / 2

    def click(c, count=1):
        x, y = centre(c)
        send("ui.click", {"x": x, "y": y, "count": count})

    def sheet_names():
        return [s["name"] for s in send("document.inspect")["sheets"]]

    tabs = wait_for(lambda: [c["label"] for c in controls("sheet tab")] == ["Q1", "Q2"] and controls("sheet tab"), 60)
    check("two tabs", [c["label"] for c in tabs or []] == ["Q1", "Q2"], [c["label"] for c in tabs or []])
    for role, label in (("button", "Normal"), ("button", "Page Layout"), ("button", "Page Break Preview"),
                        ("button", "Zoom In"), ("button", "Zoom Out"), ("button", "Zoom")):
        check(f"{label} listed", control(role, label) is not None, label)

    # Rename in place: a double click opens the box, the typed name is sent on Enter.
    click(control("sheet tab", "Q2"), 2)
    check("rename box", wait_for(lambda: control("text box", "Rename sheet")), controls("text box"))
    check("the rename box takes the keyboard", typing_into_field(send), send("ui.inspect").get("textField"))
    for _ in range(2):
        send("ui.key", {"key": "Backspace"})
    send("ui.text", {"text": "Q3"})
    send("ui.key", {"key": "Enter"})
    check("renamed", wait_for(lambda: "Q3" in sheet_names()), sheet_names())

    # Dragging the tab two tabs to the left moves its sheet to the workbook's front.
    q3 = wait_for(lambda: control("sheet tab", "Q3"))
    x, y = centre(q3)
    send("ui.drag", {"x": x, "y": y, "toX": x - 2 * q3["rect"][2], "toY": y, "steps": 8})
    check("moved first", wait_for(lambda: sheet_names()[0] == "Q3"), sheet_names())

    zoom_in = control("button", "Zoom In")
    click(zoom_in)
    check("zoom 110", wait_for(lambda: send("document.inspect")["sheets"][0].get("zoom") == 110),
          send("document.inspect")["sheets"][0])

    # Back on Q1, whose numbers the statistics add up.
    click(wait_for(lambda: control("sheet tab", "Q1")))
    wait_for(lambda: control("sheet tab", "Q1")["checked"])
    send("ui.cell.drag", {"from": "B2", "to": "C3"})
    stats = wait_for(lambda: send("selection.stats") if send("selection.stats")["count"] == 4 else None)
    check("four cells", stats and stats["count"] == 4, stats)
    if stats:
        total = f"Sum: {stats['sum']:g}"
        check("sum shown", wait_for(lambda: control("label", total)), [c["label"] for c in controls("label")])
        check("count shown", control("label", f"Count: {stats['count']}") is not None, controls("label"))
        check("average shown", control("label", f"Average: {stats['average']:g}") is not None, controls("label"))

    width, _, pixel = screenshot(send, KEEP_SHOT)
    scale = width / send("ui.inspect")["window"][0]
    tabs = controls("sheet tab")
    active = [t for t in tabs if t["checked"]]
    others = [t for t in tabs if not t["checked"]]
    check("one active tab", len(active) == 1, tabs)

    def tab_centre_pixel(tab):
        # Above the label, which is drawn across the tab's centre.
        x, y = centre(tab)
        return pixel(int(x * scale), int((y - 11) * scale))

    if active:
        check("active tab fill", near(tab_centre_pixel(active[0]), ACTIVE_FILL, 3), tab_centre_pixel(active[0]))
    for tab in others:
        check(f"{tab['label']} in the strip's fill", near(tab_centre_pixel(tab), STRIP_FILL, 3), tab_centre_pixel(tab))

finish()
print("sheet tabs: all checks passed")
