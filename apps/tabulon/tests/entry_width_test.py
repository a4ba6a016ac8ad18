#!/usr/bin/env python3
"""Typed entries that do not fit their column, in the real window: a date and a long number typed
into default-width columns widen them to show the entry; the same typed into a column the user
sized leaves it as it was. Arguments: the tabulon and tabulon-cli executables, a workbook to start
on, and a path where a screenshot of the widened columns is kept for a person to look at."""
import sys

from window_session import check, drawn, finish, screenshot, wait_for, window_session

EXE, CLI, BOOK = sys.argv[1:4]
KEEP_SHOT = sys.argv[4] if len(sys.argv) > 4 else None


with window_session(EXE, CLI, BOOK) as send:
    wait_for(lambda: send("ui.inspect").get("grid"), 30)
    send("command", {"command": "file.new"})
    send("command", {"command": "home.columnWidth", "params": {"cols": "H:H", "width": 40}})
    drawn(send)

    def width(col):
        """A column's width on the screen, from the centres of its cell and the next two (which keep
        the default width)."""
        here = send("ui.cell.click", {"cell": f"{col}1"})["x"]
        nxt = send("ui.cell.click", {"cell": f"{chr(ord(col) + 1)}1"})["x"]
        after = send("ui.cell.click", {"cell": f"{chr(ord(col) + 2)}1"})["x"]
        return 2 * (nxt - here) - (after - nxt)

    before = {col: width(col) for col in "BEH"}
    for cell, text in (("B3", "2024-03-15"), ("E3", "12345678901"), ("H3", "2024-03-15")):
        send("ui.cell.click", {"cell": cell})
        wait_for(lambda: send("cell.get", {}).get("cell") == cell)
        send("ui.text", {"text": text})
        send("ui.key", {"key": "Enter"})
        wait_for(lambda: send("cell.get", {"cell": cell}).get("value") is not None)
    drawn(send)  # the grid laid out at the widths the entries gave
    after = {col: width(col) for col in "BEH"}
    check("a typed date widens its column", after["B"] > before["B"], f"{before['B']} -> {after['B']}")
    check("a long typed number widens its column", after["E"] > before["E"], f"{before['E']} -> {after['E']}")
    check("a sized column keeps its width", abs(after["H"] - before["H"]) < 0.5, f"{before['H']} -> {after['H']}")
    send("ui.cell.click", {"cell": "A6"})
    screenshot(send, KEEP_SHOT)

finish()
print("entry width: all checks passed")
