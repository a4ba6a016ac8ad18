#!/usr/bin/env python3
"""The Draw tab's tools in the real window: a pen taken up is put away by Escape, by another
ribbon tab and by a new book, so it is armed only where the Draw tab shows it, which a pen
taken up from elsewhere brings forward; with a pen or the
eraser armed a click on a cell selects it and what is typed next goes into that cell; a drag with
the pen still draws a stroke. Arguments: the tabulon and tabulon-cli executables, a workbook to
start on, and where the screenshot is kept."""
import sys

from window_session import active_cell, cell_value, check, choose, finish, screenshot, wait_for, window_session

EXE, CLI, BOOK = sys.argv[1:4]
KEEP_SHOT = sys.argv[4] if len(sys.argv) > 4 else None

with window_session(EXE, CLI, BOOK) as send:
    wait_for(lambda: send("ui.inspect").get("grid"), 30)
    send("command", {"command": "file.new"})

    def tool():
        return send("ui.inspect").get("inkTool")

    def take(label, name):
        if send("ui.inspect")["ui"]["ribbonTab"] != "Draw":
            choose(send, "tab", "Draw")
        choose(send, "button", label)
        return wait_for(lambda: tool() == name)

    # Escape, another tab and a new book each put the pen away.
    check("the blue pen is taken up", take("Pen Blue", "pen"), tool())
    send("ui.key", {"key": "Escape"})
    check("Escape puts the pen away", wait_for(lambda: tool() is None), tool())
    check("the highlighter is taken up", take("Highlighter", "pen"), tool())
    choose(send, "tab", "Home")
    check("another tab puts it away", wait_for(lambda: tool() is None), tool())
    check("the eraser is taken up", take("Eraser", "eraser"), tool())
    send("ui.key", {"key": "N", "ctrl": True})
    check("a new book puts it away", wait_for(lambda: tool() is None), tool())
    # Taken up by a command from another tab, the tool brings the Draw tab forward.
    choose(send, "tab", "Home")
    send("command", {"command": "draw.pen", "params": {"on": True}})
    check("a pen taken up elsewhere shows the Draw tab",
          wait_for(lambda: send("ui.inspect")["ui"]["ribbonTab"] == "Draw"), send("ui.inspect")["ui"]["ribbonTab"])
    check("and stays armed there", tool() == "pen", tool())
    send("ui.key", {"key": "Escape"})
    wait_for(lambda: tool() is None)

    # With a tool armed, a click on a cell selects it and the typing goes there.
    send("ui.cell.click", {"cell": "A1"})
    wait_for(lambda: active_cell(send) == "A1")
    for label, name, cell, formula in (("Pen Red", "pen", "B1", "=1+1"), ("Eraser", "eraser", "C3", "=2+3")):
        take(label, name)
        send("ui.cell.click", {"cell": cell})
        check(f"with the {name} armed a click selects {cell}", wait_for(lambda: active_cell(send) == cell),
              active_cell(send))
        send("ui.text", {"text": formula})
        send("ui.key", {"key": "Enter"})
        check(f"what is typed goes into {cell}", wait_for(lambda: cell_value(send, cell) == eval(formula[1:])),
              cell_value(send, cell))
        check(f"the {name} stays armed on its tab", tool() == name, tool())
    check("A2 is left empty", cell_value(send, "A2") is None, cell_value(send, "A2"))

    # A drag with the pen is a stroke, not a selection.
    take("Pen Blue", "pen")
    send("ui.cell.drag", {"from": "E6", "to": "H9"})
    drawn = wait_for(lambda: send("ui.inspect")["objects"])
    check("a drag with the pen draws a stroke", drawn, send("ui.inspect")["objects"])
    check("and selects no cells", active_cell(send) == "C4", active_cell(send))
    screenshot(send, KEEP_SHOT)

finish()
print("draw tools: all checks passed")
