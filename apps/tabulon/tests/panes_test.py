#!/usr/bin/env python3
"""The right-hand panes in the real window: clicking inside a placed PivotTable shows the
PivotTable Fields pane, whose check boxes build the report; the title bar's Comments button
opens the Comments pane, where a reply is typed and sent. Arguments: the tabulon and tabulon-cli
executables, a workbook to start on, and a path where a screenshot is kept for a person."""
import sys

from window_session import check, finish, screenshot, wait_for, window_session

EXE, CLI, BOOK = sys.argv[1:4]
KEEP_SHOT = sys.argv[4] if len(sys.argv) > 4 else None
SALES = [["Region", "Sales", "Units"], ["East", 120, 3], ["West", 80, 2], ["East", 45, 1],
         ["North", 60, 4], ["West", 20, 1]]


with window_session(EXE, CLI, BOOK) as send:
    def command(id, params=None):
        return send("command", {"command": id, "params": params or {}})

    def controls():
        return send("ui.controls")

    def control(role, label, right_of=0.0):
        found = [c for c in controls() if c["role"] == role and c["label"] == label and c["rect"][0] >= right_of]
        return found[0] if found else None

    def click(c):
        x, y, w, h = c["rect"]
        send("ui.click", {"x": x + w / 2, "y": y + h / 2})

    wait_for(lambda: send("ui.inspect").get("grid"), 30)
    command("file.new")
    command("range.setValues", {"range": "A1", "values": SALES})
    command("insert.pivotTable", {"source": "A1:C6", "destination": "Sheet1!H3"})
    send("ui.cell.click", {"cell": "A1"})
    check("no pane outside the report", wait_for(lambda: control("pane", "pivot_pane") is None), controls())

    # An empty report's placed range is its anchor cell.
    send("ui.cell.click", {"cell": "H3"})
    pane = wait_for(lambda: control("pane", "pivot_pane"), 10)
    check("the PivotTable pane", pane is not None, controls())
    for field in ("Region", "Sales"):
        box = wait_for(lambda: control("check box", field), 10)
        check(f"{field}'s check box", box is not None, controls())
        if box:
            click(box)
            wait_for(lambda: control("check box", field) and control("check box", field)["checked"], 10)

    report = wait_for(lambda: (lambda r: r if r and r[0]["values"] else None)(command("pivot.list")), 10) or [{}]
    check("Region in rows", [f["field"] for f in report[0].get("rows", [])] == ["Region"], report)
    check("Sum of Sales in values", [v["name"] for v in report[0].get("values", [])] == ["Sum of Sales"], report)
    cells = command("sheet.read", {"range": "H3:I7"})["values"]
    sums = {row[0]: row[1] for row in cells if row and row[0] in ("East", "West", "North")}
    check("the report's sums", sums == {"East": 165, "West": 100, "North": 60}, cells)

    # The area boxes lie right of the grid.
    grid = send("ui.inspect")["grid"]
    areas = [c for c in controls() if c["role"] == "area"]
    check("four area boxes", [a["label"] for a in areas] == ["Filters", "Columns", "Rows", "Values"], areas)
    check("right of the grid", all(a["rect"][0] >= grid[0] + grid[2] for a in areas), (grid, areas))

    # The Comments pane from the title bar, to the left of the PivotTable pane.
    command("review.newComment", {"cell": "B2", "text": "Is West right?", "author": "Ann"})
    title_bar = [c for c in controls() if c["role"] == "button" and c["label"] == "Comments" and c["rect"][1] < 40]
    check("the title bar's Comments button", bool(title_bar), controls())
    if title_bar:
        click(title_bar[0])
    task = wait_for(lambda: control("pane", "task_pane"), 10)
    check("the Comments pane", task is not None and wait_for(lambda: control("heading", "Comments"), 5), controls())
    pivot = control("pane", "pivot_pane")
    check("the task pane left of the PivotTable pane", task and pivot and task["rect"][0] < pivot["rect"][0], (task, pivot))
    reply = wait_for(lambda: control("text field", "replyB2"), 5)
    check("the reply box", reply is not None, controls())
    if reply and task:
        click(reply)
        send("ui.text", {"text": "ok"})
        wait_for(lambda: False, 0.3)
        send_button = control("button", "Send", right_of=task["rect"][0])
        check("Send", send_button is not None, controls())
        if send_button:
            click(send_button)
    comment = wait_for(lambda: (lambda c: c if c and c["replies"] else None)(command("cell.get", {"cell": "B2"})["comment"]), 10)
    check("the reply stored", comment and comment["replies"][-1][1] == "ok", comment)
    check("the reply in the workbook's history", command("document.inspect")["undo"][:1] == ["Reply"],
          command("document.inspect")["undo"])
    check("nothing typed into the grid", send("ui.inspect").get("editing") in (None, False), send("ui.inspect"))
    wait_for(lambda: False, 0.3)
    screenshot(send, KEEP_SHOT)

finish()
print("panes: all checks passed")
