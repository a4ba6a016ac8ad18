#!/usr/bin/env python3
"""The Formulas and Review tabs as a person uses them, on new sheets of the sample. Formulas: Use
in Formula with no names defined opens its menu holding "No names defined"; with a name Rate
defined, a formula being typed continues with the name picked there; Evaluate Formula on a
formula cell shows its steps (a name is none of its own), last operand first, and its result. Review: Previous and Next with
no comments say why in words; with comments on two sheets Next and Previous walk them in sheet,
row and column order, going round at either end. Arguments: the tabulon executable, the
tabulon-cli executable, a workbook."""
import json
import sys

from window_session import active_cell, cell_value, check, choose, control, controls, finish, wait_for, \
    window_session

EXE, CLI, BOOK = sys.argv[1:4]


with window_session(EXE, CLI, BOOK) as send:
    def tab(name):
        if send("ui.inspect")["ui"]["ribbonTab"] != name:  # a click on the tab shown folds the ribbon
            choose(send, "tab", name)
        wait_for(lambda: send("ui.inspect")["ui"]["ribbonTab"] == name)

    def where():
        book = send("document.inspect", {})
        return book["sheets"][book["activeSheet"]]["name"] + "!" + active_cell(send)

    wait_for(lambda: control(send, "tab", "Formulas"), 60)
    send("home.insertSheet", {})
    sheet = send("document.inspect", {})["sheets"][-1]["name"]

    # Use in Formula, no names: the menu opens with its one greyed entry.
    tab("Formulas")
    choose(send, "button", "Use in Formula")
    empty = wait_for(lambda: control(send, "menu item", "No names defined"))
    check("the empty entry", empty and empty["enabled"] is False, [c["label"] for c in controls(send, "menu item")])
    send("ui.key", {"key": "Escape"})
    wait_for(lambda: not control(send, "menu item", "No names defined"))

    # With a name: typing =A1+ in A3, then Use in Formula, Rate, Enter.
    send("cell.set", {"cell": "A1", "input": "2"})
    send("cell.set", {"cell": "B1", "input": "5"})
    send("formulas.defineName", {"name": "Rate", "refersTo": f"='{sheet}'!$B$1"})
    send("ui.cell.click", {"cell": "A3"})
    wait_for(lambda: active_cell(send) == "A3")
    send("ui.text", {"text": "=A1+"})
    wait_for(lambda: (send("ui.inspect").get("editor") or {}).get("text") == "=A1+")
    choose(send, "button", "Use in Formula")
    choose(send, "menu item", "Rate")
    check("the entry goes on with the name", wait_for(lambda: (send("ui.inspect").get("editor") or {}).get("text") == "=A1+Rate"),
          send("ui.inspect").get("editor"))
    send("ui.key", {"key": "Enter"})
    check("the formula entered", wait_for(lambda: cell_value(send, "A3") in (7, 7.0, "7")), send("cell.get", {"cell": "A3"}))

    # Evaluate Formula on a formula cell.
    send("cell.set", {"cell": "C1", "input": "=A1*2+Rate"})
    send("ui.cell.click", {"cell": "C1"})
    wait_for(lambda: active_cell(send) == "C1")
    choose(send, "button", "Evaluate Formula")
    dialog = wait_for(lambda: send("ui.inspect")["dialog"])
    check("the Evaluate Formula dialog", dialog and dialog["name"] == "evaluateFormula", dialog)
    shown = wait_for(lambda: [c["label"] for c in controls(send, "text") if c["label"].lstrip().startswith("{")])
    value = json.loads(shown[0]) if shown else {}
    check("its result", value.get("result") == 9, shown)
    check("its steps, last operand first", [s["expression"] for s in value.get("steps", [])] == ["A1", "A1*2", "A1*2+Rate"]
          and [s["value"] for s in value.get("steps", [])] == [2, 4, 9], value)
    send("ui.key", {"key": "Escape"})
    wait_for(lambda: not send("ui.inspect")["dialog"])

    # Review: no comments yet.
    tab("Review")
    for label in ("Previous", "Next"):
        choose(send, "button", label)
        tip = wait_for(lambda: [c["label"] for c in controls(send, "tip")], 5)
        check(f"{label} says why", tip and "no comments" in tip[0] and "review." not in tip[0] and "`" not in tip[0], tip)

    # Comments on both sheets; from A1 of the new sheet Next walks them in order and goes round.
    first = send("document.inspect", {})["sheets"][0]["name"]
    send("review.newComment", {"cell": "D3", "text": "first sheet", "sheet": first})
    send("review.newComment", {"cell": "C5", "text": "lower", "sheet": sheet})
    send("review.newComment", {"cell": "B2", "text": "upper", "sheet": sheet})
    send("ui.cell.click", {"cell": "A1"})
    wait_for(lambda: active_cell(send) == "A1")
    def steps(label, times):
        """Where each click of the button lands."""
        landed = []
        for _ in range(times):
            before = where()
            choose(send, "button", label)
            wait_for(lambda: where() != before)
            landed.append(where())
        return landed

    walk = steps("Next", 4)
    check("Next in order, round the end", walk == [f"{sheet}!B2", f"{sheet}!C5", f"{first}!D3", f"{sheet}!B2"], walk)
    back = steps("Previous", 3)
    check("Previous in order, round the start", back == [f"{first}!D3", f"{sheet}!C5", f"{sheet}!B2"], back)

finish()
print("formulas_review_tabs: all checks passed")
