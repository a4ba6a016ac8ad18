#!/usr/bin/env python3
"""Data > Solver driven by mouse and keyboard alone: each constraint's relation chosen from the
operator combo's list, Simplex LP chosen from the method combo's list, Solve, and Solver Results'
OK keep the optimum of a small linear model. Arguments: the tabulon executable, the tabulon-cli
executable, a workbook, and optionally a path where the screenshot is kept."""
import sys

from window_session import (cell_value, check, choose, click_control, control, finish, screenshot, wait_for,
                            window_session)

EXE, CLI, BOOK = sys.argv[1:4]
KEEP_SHOT = sys.argv[4] if len(sys.argv) > 4 else None

# Maximise 3x + 2y with x + y <= 4, x + 3y <= 6, x <= 3 and y >= 0.5: the optimum is 11, at
# x = 3 and y = 1.
MODEL = {"A1": "x", "B1": "y", "A2": "0", "B2": "0", "D1": "profit", "D2": "=3*A2+2*B2",
         "E1": "lhs", "E2": "=A2+B2", "E3": "=A2+3*B2"}
CONSTRAINTS = [("E2", "<=", "4"), ("E3", "<=", "6"), ("A2", "<=", "3"), ("B2", ">=", "0.5")]


def dialog(send):
    return send("ui.inspect")["dialog"]


def values(send):
    return (dialog(send) or {}).get("values", {})


def type_into(send, field, text):
    choose(send, "text field", field)
    send("ui.key", {"key": "a", "ctrl": True})
    send("ui.text", {"text": text})
    check(f"{field} typed", wait_for(lambda: values(send).get(field) == text), values(send))


def pick(send, combo, entry):
    """Opens a combo by a click and clicks an entry of its list."""
    choose(send, "combo box", combo)
    item = wait_for(lambda: control(send, "list item", entry))
    check(f"{combo}'s list shows {entry}", item, [c["label"] for c in send("ui.controls") if c["role"] == "list item"])
    if item:
        click_control(send, item)
        wait_for(lambda: control(send, "list item", entry) is None)


with window_session(EXE, CLI, BOOK) as send:
    wait_for(lambda: control(send, "tab", "Data"), 60)
    send("file.new")
    for cell, text in MODEL.items():
        send("cell.set", {"cell": cell, "input": text})
    send("ui.cell.click", {"cell": "D2"})

    choose(send, "tab", "Data")
    choose(send, "button", "Solver")
    check("Solver open", wait_for(lambda: (dialog(send) or {}).get("name") == "solver"), dialog(send))
    check("objective D2", values(send).get("objective") == "D2", values(send))
    type_into(send, "variables", "A2:B2")
    for lhs, op, rhs in CONSTRAINTS:
        type_into(send, "newLhs", lhs)
        pick(send, "Operator", op)
        check(f"relation {op}", wait_for(lambda: values(send).get("newOp") == op), values(send))
        type_into(send, "newRhs", rhs)
        choose(send, "button", "Add")
        wait_for(lambda: f"{lhs} {op} {rhs}" in values(send).get("constraints", []))
    check("constraints", values(send).get("constraints") == [" ".join(c) for c in CONSTRAINTS], values(send))

    pick(send, "GRG Nonlinear", "Simplex LP")
    check("Simplex LP chosen", wait_for(lambda: values(send).get("method") == "simplex"), values(send))
    check("the combo shows it", wait_for(lambda: control(send, "combo box", "Simplex LP")),
          [c["label"] for c in send("ui.controls") if c["role"] == "combo box"])
    screenshot(send, KEEP_SHOT)
    choose(send, "button", "Solve")
    results = wait_for(lambda: (dialog(send) or {}).get("name") == "solverResults", 30)
    check("Solver Results", results, send("ui.inspect").get("message") or dialog(send))
    if results:
        choose(send, "button", "OK")
        check("closed", wait_for(lambda: dialog(send) is None), dialog(send))
    check("x = 3", cell_value(send, "A2") == 3, cell_value(send, "A2"))
    check("y = 1", cell_value(send, "B2") == 1, cell_value(send, "B2"))
    check("profit 11", cell_value(send, "D2") == 11, cell_value(send, "D2"))

finish()
print("solver lists: all checks passed")
