#!/usr/bin/env python3
"""Dialogs reached and filled as a person does in the real window: Home, Format, Column Width…,
a click in the field, Ctrl+A, "20" and OK set the width; Insert, Recommended Charts opens the
Insert Chart dialog with its recommendations instead of inserting a chart. Arguments: the
tabulon executable, the tabulon-cli executable, a workbook, and optionally a path where the
screenshot of the Insert Chart dialog is kept for a person."""
import sys

from window_session import check, choose, control, finish, screenshot, wait_for, window_session

EXE, CLI, BOOK = sys.argv[1:4]
KEEP_SHOT = sys.argv[4] if len(sys.argv) > 4 else None

with window_session(EXE, CLI, BOOK) as send:
    wait_for(lambda: control(send, "tab", "Home"), 60)
    send("engine.execute", {"command": "selection.set", "params": {"range": "B2"}})

    check("on Home", send("ui.inspect")["ui"]["ribbonTab"] == "Home", send("ui.inspect")["ui"])
    choose(send, "button", "Format")
    choose(send, "menu item", "Column Width\u2026")
    dialog = wait_for(lambda: send("ui.inspect")["dialog"])
    check("Column Width open", dialog and dialog["name"] == "columnWidth", dialog)
    choose(send, "number field", "chars")
    send("ui.key", {"key": "a", "ctrl": True})
    send("ui.text", {"text": "20"})
    choose(send, "button", "OK")
    check("closed", wait_for(lambda: send("ui.inspect")["dialog"] is None), send("ui.inspect")["dialog"])
    send("ui.dialog", {"name": "columnWidth"})
    again = wait_for(lambda: send("ui.inspect")["dialog"])
    chars = again and again["values"].get("chars")
    check("column B is 20 wide", isinstance(chars, (int, float)) and abs(chars - 20) < 0.01, again)
    send("ui.dialog.cancel")
    wait_for(lambda: send("ui.inspect")["dialog"] is None)

    send("engine.execute", {"command": "selection.set", "params": {"range": "A1:C4"}})
    charts_before = len(send("engine.execute", {"command": "arrange.selectionPane", "params": {}}) or [])
    choose(send, "tab", "Insert")
    choose(send, "button", "Recommended Charts")
    dialog = wait_for(lambda: send("ui.inspect")["dialog"])
    check("Insert Chart open", dialog and dialog["name"] == "recommendedCharts", dialog)
    check("its title", dialog and dialog["title"] == "Insert Chart", dialog)
    preview = wait_for(lambda: [c for c in send("ui.controls") if c["role"] == "chart preview"])
    check("a live preview", preview, [c["role"] for c in send("ui.controls")])
    charts_now = len(send("engine.execute", {"command": "arrange.selectionPane", "params": {}}) or [])
    check("nothing inserted before OK", charts_now == charts_before, charts_now)
    screenshot(send, KEEP_SHOT)

finish()
