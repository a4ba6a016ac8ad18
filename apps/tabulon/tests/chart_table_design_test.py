#!/usr/bin/env python3
"""The contextual tabs and the Format pane in the real window, on the sales sample: the
"Revenue by Region" chart is clicked, Chart Design → Change Chart Type → Pie makes it a pie
(the record's kind, and in the screenshot the middle of its first wedge, from the probe's
laid-out scene, has the wedge's colour); in the Format pane the title "Regions" is typed and the
legend put on the right; then the cell moved into the Sales table and Table Design → Total Row
switches the table's totals row off and on, in the grid. Arguments: the tabulon executable,
the tabulon-cli executable, the chart scene probe and where to keep the screenshots."""
import json
import subprocess
import sys

from window_session import check, drawn, finish, near, screenshot, typing_into_field, wait_for, window_session

EXE, CLI, PROBE = sys.argv[1:4]
KEEP_SHOT = sys.argv[4] if len(sys.argv) > 4 else None
TITLE = "Revenue by Region"


def shot_path(suffix):
    return KEEP_SHOT.replace(".png", suffix + ".png") if KEEP_SHOT else None


with window_session(EXE, CLI, None, ["--sample", "sales"]) as send:
    def controls(role):
        return [c for c in send("ui.controls") if c["role"] == role]

    def control(role, label):
        found = [c for c in controls(role) if c["label"] == label]
        return found[0] if found else None

    def click(role, label, count=1):
        c = wait_for(lambda: control(role, label))
        check(f"{role} {label} shown", c, json.dumps([x["label"] for x in controls(role)]))
        if not c:
            return False
        x, y, w, h = c["rect"]
        send("ui.click", {"x": x + w / 2, "y": y + h / 2, "count": count})
        drawn(send)  # what the click opened or moved is in the controls read next
        return True

    def chart_frame():
        return next((o for o in send("ui.inspect").get("objects") or []
                     if o["type"] == "chart" and o["name"] in (TITLE, "Regions")), None)

    def all_charts():
        book = send("document.inspect")
        sheets = book.get("sheets") or []
        active = book.get("activeSheet", 0)
        return sheets[active].get("charts") or [] if active < len(sheets) else []

    def chart_record():
        charts = all_charts()
        return charts[chart_index] if chart_index is not None and chart_index < len(charts) else None

    frame = wait_for(chart_frame, 30)
    check("chart shown", frame, json.dumps(send("ui.inspect").get("objects")))
    x, y, w, h = frame["rect"]

    # The chart is clicked, its tab chosen, and Pie picked from Change Chart Type.
    send("ui.click", {"x": x + w * 0.5, "y": y + h * 0.5})
    # Where the selected chart stands in the sheet's list of charts.
    wait_for(lambda: send("ui.inspect")["selectedChart"] is not None)
    chart_index = send("ui.inspect")["selectedChart"]
    check("chart selected", chart_index is not None, json.dumps(chart_index))
    click("tab", "Chart Design")
    check("Chart Design chosen", wait_for(lambda: send("ui.inspect")["ui"]["ribbonTab"] == "Chart Design"))
    click("button", "Change Chart Type")
    click("button", "Pie")
    check("kind Pie", wait_for(lambda: (chart_record() or {}).get("kind") == "Pie"), json.dumps([chart_index, all_charts()]))

    probe = json.loads(subprocess.run([PROBE, str(w / 460.0), "pie"], capture_output=True, text=True,
                                      check=True).stdout)
    scale = w / probe["anchor"][0]
    wedge = (x + probe["wedge"][0] * scale, y + probe["wedge"][1] * scale)
    print("probe:", json.dumps(probe), "wedge at", wedge)
    width, height, pixel = screenshot(send, shot_path("_pie"))
    k = width / send("ui.inspect")["window"][0]
    got = pixel(int(wedge[0] * k), int(wedge[1] * k))
    check("first wedge in its colour", near(got, probe["color"], 3), f"{got} vs {probe['color']}")

    # The Format pane: the title typed and left with Enter, the legend put on the right.
    click("button", "Format Pane")
    check("pane open", wait_for(lambda: control("heading", "Format Chart Area")),
          json.dumps([c["label"] for c in controls("heading")]))
    click("section", "Chart Title")
    click("text field", "Chart Title")
    check("the title field takes the keyboard", typing_into_field(send), send("ui.inspect").get("textField"))
    send("ui.key", {"key": "a", "ctrl": True})
    send("ui.text", {"text": "Regions"})
    send("ui.key", {"key": "Enter"})
    check("title stored", wait_for(lambda: (chart_record() or {}).get("title") == "Regions"), json.dumps([chart_index, all_charts()]))
    click("section", "Legend")
    click("option", "Bottom")
    click("option", "Right")
    check("legend right", wait_for(lambda: (control("option", "Right") or {}).get("checked") is True),
          json.dumps(control("option", "Right")))
    check("title kept", (chart_record() or {}).get("title") == "Regions", json.dumps([chart_index, all_charts()]))
    screenshot(send, shot_path("_pane"))

    # The cell moved into the Sales table; Total Row switches its totals row off and on, and
    # the row of the grid where the totals stand changes with it.
    left = send("ui.cell.click", {"cell": "B11"})
    right = send("ui.cell.click", {"cell": "G11"})
    send("ui.cell.click", {"cell": "C6"})
    check("Table Design offered", wait_for(lambda: control("tab", "Table Design")),
          json.dumps([c["label"] for c in controls("tab")]))
    click("tab", "Table Design")
    check("Total Row ticked", (control("check box", "Total Row") or {}).get("checked") is True,
          json.dumps(control("check box", "Total Row")))

    def totals_strip():
        width, height, pixel = screenshot(send)
        k = width / send("ui.inspect")["window"][0]
        y_mid = int(left["y"] * k)
        return [pixel(int(px), y_mid + dy) for px in range(int(left["x"] * k) - 40, int(right["x"] * k) + 30, 2)
                for dy in (-3, 0, 3)]

    click("check box", "Total Row")
    check("totals row gone", wait_for(lambda: send("cell.get", {"cell": "B11"}).get("value") in (None, "")),
          json.dumps(send("cell.get", {"cell": "B11"})))
    without = totals_strip()
    click("check box", "Total Row")
    check("totals row back", wait_for(lambda: send("cell.get", {"cell": "B11"}).get("value") == "Total"),
          json.dumps(send("cell.get", {"cell": "B11"})))
    back = totals_strip()
    changed = sum(1 for a, b in zip(without, back) if not near(a, b, 8))
    check("totals row drawn", changed > 20, f"{changed} pixels of the row changed")
    screenshot(send, KEEP_SHOT)

finish()
