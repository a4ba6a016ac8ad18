#!/usr/bin/env python3
"""The Selection pane in the real window, on a new sheet of the sample holding a rectangle and a
chart over it: Home, Find & Select, Selection Pane… opens it, and so do the key tips Alt, H, F,
D, P; it lists the chart (the topmost object) first; a click on a name selects that object; the
eye of the chart's row hides the chart (the grid no longer draws it and a click where it was
selects nothing) and shows it again. Arguments: the tabulon executable, the tabulon-cli
executable, a workbook."""
import sys

from window_session import active_cell, check, choose, click_control, control, controls, finish, wait_for, window_session

EXE, CLI, BOOK = sys.argv[1:4]


with window_session(EXE, CLI, BOOK) as send:
    def rows():
        return [c for c in controls(send, "list item")]

    def on_screen():
        return [o["id"] for o in send("ui.inspect")["objects"]]

    def eye_of(row):
        """The Visible box on the row's line."""
        _, y, _, h = row["rect"]
        mid = y + h / 2
        found = [c for c in controls(send, "check box")
                 if c["label"] == "Visible" and c["rect"][1] <= mid <= c["rect"][1] + c["rect"][3]]
        return found[0] if found else None

    wait_for(lambda: control(send, "tab", "Home"), 60)
    send("home.insertSheet", {})
    for cell, value in (("A1", "3"), ("A2", "5"), ("A3", "4")):
        send("cell.set", {"cell": cell, "input": value})
    shape = send("insert.shape", {"kind": "rectangle", "at": "D3"})["shape"]
    chart = send("insert.chart", {"type": "column", "range": "A1:A3", "at": "D3"})["chart"]
    send("ui.cell.click", {"cell": "B12"})
    check("both drawn", wait_for(lambda: sorted(on_screen()) == sorted([shape, chart])), on_screen())

    # Home (the tab shown at the start; a click on it would fold the ribbon), Find & Select,
    # Selection Pane…
    check("on Home", send("ui.inspect")["ui"]["ribbonTab"] == "Home", send("ui.inspect")["ui"])
    choose(send, "button", "Find & Select")
    choose(send, "menu item", "Selection Pane\u2026")
    listed = wait_for(lambda: len(rows()) == 2 and rows())
    check("the pane lists both objects", listed, [c["label"] for c in controls(send, "text")])
    names = [r["label"] for r in listed or []]
    check("the topmost first", names and names[0].startswith("Chart") and names[1].startswith("Rectangle"), names)

    if listed:
        # A click on a name selects that object: the rectangle, then the chart.
        click_control(send, listed[1])
        check("the click selects the rectangle", wait_for(lambda: rows() and rows()[1]["checked"] is True), rows())
        click_control(send, listed[0])
        check("the click selects the chart", wait_for(lambda: send("ui.inspect").get("selectedChart") == 0),
              send("ui.inspect").get("selectedChart"))
        check("its row marked", rows() and rows()[0]["checked"] is True and rows()[1]["checked"] is False, rows())
        chart_row = listed[0]
        eye = wait_for(lambda: eye_of(chart_row))
        check("the chart's row has its eye", eye and eye["checked"] is True, [c for c in controls(send, "check box")])
        if eye:
            click_control(send, eye)
            check("hidden: no longer drawn", wait_for(lambda: on_screen() == [shape]), on_screen())
            pane = send("engine.execute", {"command": "arrange.selectionPane", "params": {}})
            check("listed as hidden", [r["hidden"] for r in pane] == [False, True], pane)
            check("still listed in the pane", len(rows()) == 2, [r["label"] for r in rows()])
            check("its eye shut", wait_for(lambda: eye_of(chart_row) and eye_of(chart_row)["checked"] is False),
                  eye_of(chart_row))
            click_control(send, eye_of(chart_row))
            check("shown again", wait_for(lambda: sorted(on_screen()) == sorted([shape, chart])), on_screen())
            send("edit.undo", {})
            check("undo hides it again", wait_for(lambda: on_screen() == [shape]), on_screen())

    # Closed, the pane opens again from the key tips Alt, H, F, D, P.
    choose(send, "button", "Close")
    check("closed", wait_for(lambda: not rows()), [r["label"] for r in rows()])
    send("ui.cell.click", {"cell": "C14"})
    wait_for(lambda: active_cell(send) == "C14")
    send("ui.key", {"key": "Alt"})
    typed = ""
    for key in "hfdp":
        # Each letter once the one before has landed, as a person reads the badges first.
        wait_for(lambda: send("ui.inspect").get("keyTips") == typed)
        send("ui.key", {"key": key})
        typed += key.upper()
    check("the key tips open it", wait_for(lambda: len(rows()) == 2), [c["label"] for c in controls(send, "text")])

finish()
print("selection_pane: all checks passed")
