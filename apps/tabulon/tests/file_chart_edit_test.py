#!/usr/bin/env python3
"""A chart another program saved, edited as a person edits it: on file_chart.xlsx the bar chart
is clicked, Chart Design → Select Data shows the chart's own data range and category labels and
lists its two series; Cancel, then Chart Design → Chart Title shows its title and axis titles.
Arguments: the tabulon and tabulon-cli executables, the workbook and where the screenshot is
kept."""
import json
import sys

from window_session import check, click_control, control, finish, screenshot, wait_for, window_session

EXE, CLI, BOOK = sys.argv[1:4]
KEEP_SHOT = sys.argv[4] if len(sys.argv) > 4 else None

with window_session(EXE, CLI, BOOK) as send:
    def dialog():
        return send("ui.inspect").get("dialog")

    def press(role, label):
        c = wait_for(lambda: control(send, role, label))
        check(f"{role} {label} shown", c)
        if c:
            click_control(send, c)
        return c

    frame = wait_for(lambda: next((o for o in send("ui.inspect").get("objects") or [] if o["type"] == "chart"), None), 30)
    check("the chart is drawn", frame, json.dumps(send("ui.inspect").get("objects")))
    x, y, w, h = frame["rect"]
    send("ui.click", {"x": x + w / 2, "y": y + h / 2})
    check("the chart is selected", wait_for(lambda: send("ui.inspect")["selectedChart"] is not None))
    press("tab", "Chart Design")
    check("on Chart Design", wait_for(lambda: send("ui.inspect")["ui"]["ribbonTab"] == "Chart Design"))

    press("button", "Select Data")
    opened = wait_for(lambda: (dialog() or {}).get("values", {}).get("names") is not None and dialog())
    values = (opened or {}).get("values", {})
    check("Select Data shows the chart's data range", values.get("range") == "=Sales!$A$1:$C$5", json.dumps(values))
    check("and its category labels", values.get("categories") == "=Sales!$A$2:$A$5", json.dumps(values))
    check("and lists both series", values.get("names") == ["North", "South"], json.dumps(values))
    if KEEP_SHOT:
        screenshot(send, KEEP_SHOT.replace(".png", "_select_data.png"))
    press("button", "Cancel")
    check("the dialog closes", wait_for(lambda: dialog() is None))

    press("button", "Chart Title")
    opened = wait_for(lambda: (dialog() or {}).get("values", {}).get("chart") is not None and dialog())
    values = (opened or {}).get("values", {})
    check("Chart Title shows the chart's title", values.get("title") == "Sales by quarter", json.dumps(values))
    check("and its axis titles", (values.get("xTitle"), values.get("yTitle")) == ("Quarter", "Units"), json.dumps(values))
    if KEEP_SHOT:
        screenshot(send, KEEP_SHOT)
    press("button", "Cancel")
    check("the dialog closes", wait_for(lambda: dialog() is None))
finish()
