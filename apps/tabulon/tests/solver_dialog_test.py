#!/usr/bin/env python3
"""The Solver in the real window: a small production model on a new workbook, its parameters
set with `ui.dialog.set`, Solve and then Solver Results' OK clicked at their rectangles with the
Answer box ticked; the variable cells hold the optimum the reference table gives and the answer
report's sheet exists. Then Insert Chart over a small table: its preview box shows the first
series' colour. Arguments: the tabulon executable, the tabulon-cli executable, a workbook, and
optionally a path where the screenshots are kept for a person (the chart's beside it)."""
import sys

from window_session import check, finish, near, screenshot, settled, wait_for, window_session

EXE, CLI, BOOK = sys.argv[1:4]
KEEP_SHOT = sys.argv[4] if len(sys.argv) > 4 else None
CHART_SHOT = KEEP_SHOT.replace(".png", "_chart.png") if KEEP_SHOT else None
# The default theme's first accent: the first series of a new chart.
FIRST_SERIES = (0x15, 0x60, 0x82)

# Make x and y whole, at most 12 and 3, with 5y <= 15.5, 2y - x <= 24.5 and 6x + 6y >= 26.5;
# minimise 4x - y. The reference table's optimum is 5, at x = 2 and y = 3.
MODEL = {
    "A1": "x", "B1": "y", "A2": "0", "B2": "0",
    "D1": "cost", "D2": "=4*A2-B2",
    "E1": "lhs", "E2": "=5*B2", "E3": "=-A2+2*B2", "E4": "=6*A2+6*B2",
}
CONSTRAINTS = ["E2 <= 15.5", "E3 <= 24.5", "E4 >= 26.5", "A2 <= 12", "B2 <= 3", "A2:B2 int"]


def control(send, role, label):
    found = [c for c in send("ui.controls") if c.get("role") == role and c.get("label") == label]
    return found[0] if found else None


def click_control(send, role, label):
    found = wait_for(lambda: control(send, role, label))
    check(f"{role} {label!r} shown", found, [c.get("label") for c in send("ui.controls")])
    if found:
        x, y, w, h = found["rect"]
        send("ui.click", {"x": x + w / 2, "y": y + h / 2})
    return found


def value(send, cell):
    return send("cell.get", {"cell": cell}).get("value")


with window_session(EXE, CLI, BOOK) as send:
    wait_for(lambda: [c for c in send("ui.controls") if c["role"] == "tab"], 60)
    send("file.new")
    for cell, text in MODEL.items():
        send("cell.set", {"cell": cell, "input": text})
    send("selection.set", {"range": "D2"})

    send("ui.dialog", {"name": "solver"})
    dialog = wait_for(lambda: send("ui.inspect")["dialog"])
    check("solver open", dialog and dialog["name"] == "solver", dialog)
    for field, v in (("objective", "D2"), ("goal", "min"), ("variables", "A2:B2"),
                     ("constraints", CONSTRAINTS), ("method", "simplex")):
        send("ui.dialog.set", {"field": field, "value": v})
    # The constraint being written is left half typed: Solve must not send it.
    send("ui.dialog.set", {"field": "newLhs", "value": "E9"})
    wait_for(lambda: send("ui.inspect")["dialog"]["values"].get("method") == "simplex")
    click_control(send, "button", "Solve")

    results = wait_for(lambda: (lambda d: d if d and d["name"] == "solverResults" else None)(
        send("ui.inspect")["dialog"]), 30)
    check("results open", results, send("ui.inspect").get("message") or send("ui.inspect")["dialog"])
    click_control(send, "checkbox", "Answer")
    wait_for(lambda: (control(send, "checkbox", "Answer") or {}).get("checked"))
    check("answer ticked", (control(send, "checkbox", "Answer") or {}).get("checked"), control(send, "checkbox", "Answer"))
    screenshot(send, KEEP_SHOT)
    click_control(send, "button", "OK")
    check("results closed", wait_for(lambda: send("ui.inspect")["dialog"] is None), send("ui.inspect")["dialog"])

    tabs = wait_for(lambda: (lambda t: t if "Answer Report 1" in t else None)(
        [c.get("label") for c in send("ui.controls") if c.get("role") == "sheet tab"]))
    check("answer report sheet", tabs, [c.get("label") for c in send("ui.controls") if "sheet" in c.get("role", "")])
    send("sheet.activate", {"sheet": "Sheet1"})
    check("x at the optimum", value(send, "A2") == 2, value(send, "A2"))
    check("y at the optimum", value(send, "B2") == 3, value(send, "B2"))
    check("optimum", value(send, "D2") == 5, value(send, "D2"))

    # Insert Chart over a table of months and sales: the preview shows the first series.
    for row, (month, sales) in enumerate((("Jan", 12), ("Feb", 18), ("Mar", 9), ("Apr", 15)), start=8):
        send("cell.set", {"cell": f"A{row}", "input": month})
        send("cell.set", {"cell": f"B{row}", "input": str(sales)})
    send("cell.set", {"cell": "A7", "input": "Month"})
    send("cell.set", {"cell": "B7", "input": "Sales"})
    send("selection.set", {"range": "A7:B11"})
    send("ui.dialog", {"name": "recommendedCharts"})
    def preview():
        return next((c for c in send("ui.controls") if c.get("role") == "chart preview"), None)

    # The first frame lays the window out; the box is where it stays once two reads agree.
    box = settled(send, preview)
    check("preview listed", box, [c.get("role") for c in send("ui.controls")])
    chosen = send("ui.inspect")["dialog"]["values"]
    check("first recommendation chosen", chosen.get("type") == "column", chosen)
    if box:
        # The box is where it stays; a later shot is of later frames, should the first come early.
        seen = False
        for _ in range(3):
            width, _, pixel = screenshot(send, CHART_SHOT)
            k = width / send("ui.inspect")["window"][0]
            x, y, w, h = box["rect"]
            seen = any(near(pixel(int(px * k), int(py * k)), FIRST_SERIES, 6)
                       for px in range(int(x) + 2, int(x + w) - 2, 2) for py in range(int(y) + 2, int(y + h) - 2, 2))
            if seen:
                break
        check("preview in the first series colour", seen, box["rect"])
    send("ui.dialog.cancel")

finish()
print("solver dialog: all checks passed")
