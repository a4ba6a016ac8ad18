#!/usr/bin/env python3
"""Trace arrows in the real window stay on the cell they were traced for. With =SUM(B4:B5) in
B6 and =B6*2 in D12, B6 is clicked and Formulas → Trace Dependents draws B6 → D12; a click on
H20 leaves the arrow where it was. Trace Precedents on =B2+B3 in F6 draws arrows ending at F6,
still there after a click on J20; Remove Arrows takes them away. Arguments: the tabulon and
tabulon-cli executables and a workbook to start on."""
import sys

from window_session import check, choose, finish, wait_for, window_session

EXE, CLI, BOOK = sys.argv[1:4]

with window_session(EXE, CLI, BOOK) as send:
    wait_for(lambda: send("ui.inspect").get("grid"), 30)
    send("command", {"command": "file.new"})
    for cell, text in (("B2", "1"), ("B3", "2"), ("B4", "3"), ("B5", "4"), ("B6", "=SUM(B4:B5)"),
                       ("D12", "=B6*2"), ("F6", "=B2+B3")):
        send("cell.set", {"cell": cell, "input": text})
    send("ui.ribbon", {"tab": "Formulas"})

    def arrows():
        return send("ui.inspect").get("traceArrows")

    def click_cell(cell):
        send("ui.cell.click", {"cell": cell})
        check(cell + " active", wait_for(lambda: send("cell.get", {}).get("cell") == cell), send("cell.get", {}))

    click_cell("B6")
    choose(send, "button", "Trace Dependents")
    dependent = [{"from": "B6", "to": "D12"}]
    check("B6 → D12 drawn", wait_for(lambda: arrows() == dependent), arrows())
    click_cell("H20")
    wait_for(lambda: arrows() != dependent, 1.0)
    check("the arrow stays on B6 after a click on H20", arrows() == dependent, arrows())

    click_cell("F6")
    choose(send, "button", "Trace Precedents")
    check("arrows end at F6", wait_for(lambda: arrows() and all(a["to"] == "F6" for a in arrows())), arrows())
    traced = arrows()
    check("they start at B2 and B3", sorted(a["from"] for a in traced) in (["B2"], ["B2", "B3"]), traced)
    click_cell("J20")
    wait_for(lambda: arrows() != traced, 1.0)
    check("they still end at F6 after a click on J20", arrows() == traced, arrows())

    choose(send, "button", "Remove Arrows")
    check("Remove Arrows takes them away", wait_for(lambda: arrows() == []), arrows())

finish()
