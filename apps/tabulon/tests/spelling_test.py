#!/usr/bin/env python3
"""Review > Spelling in the real window over the system word list: "teh plan" in D2 and
"Kurtosis" in T9. The list for teh offers the, its swapped letters; the suggestion tea
clicked and Change write "tea plan" into D2; the dialog then shows Kurtosis with
"(No suggestions)", no pick carried over and only Ignore Once and Add to Dictionary, so T9
keeps its word. Arguments: the tabulon executable, the tabulon-cli executable, a workbook,
and optionally a path where the screenshot is kept."""
import os
import sys

from window_session import (cell_value, check, choose, control, controls, finish,
                            screenshot, wait_for, window_session)

EXE, CLI, BOOK = sys.argv[1:4]
KEEP_SHOT = sys.argv[4] if len(sys.argv) > 4 else None

if not any(os.path.exists(p) for p in
           ("/usr/share/dict/words", "/usr/share/dict/american-english", "/usr/share/dict/british-english")):
    print("spelling: no system word list on this machine; nothing to check")
    sys.exit(0)


with window_session(EXE, CLI, BOOK) as send:
    wait_for(lambda: control(send, "tab", "Review"), 60)
    send("home.insertSheet", {})
    send("cell.set", {"cell": "D2", "input": "teh plan"})
    send("cell.set", {"cell": "T9", "input": "Kurtosis"})

    choose(send, "tab", "Review")
    wait_for(lambda: send("ui.inspect")["ui"]["ribbonTab"] == "Review")
    choose(send, "button", "Spelling")
    check("the dialog", wait_for(lambda: (send("ui.inspect")["dialog"] or {}).get("name") == "spelling"),
          send("ui.inspect")["dialog"])
    wait_for(lambda: control(send, "list item", "tea"))
    offered = [c["label"] for c in controls(send, "list item")]
    check("teh: the offered", "the" in offered, offered)
    check("teh: tea offered", "tea" in offered, offered)
    check("the grid follows to D2", wait_for(lambda: send("cell.get", {}).get("cell") == "D2"), send("cell.get", {}))

    choose(send, "list item", "tea")
    check("Change offered once picked", wait_for(lambda: control(send, "button", "Change")),
          [c["label"] for c in controls(send, "button")])
    choose(send, "button", "Change")
    check("D2 changed", wait_for(lambda: cell_value(send, "D2") == "tea plan"), cell_value(send, "D2"))

    # The next word: its own suggestions (none), no pick from the last word.
    check("on to T9", wait_for(lambda: send("cell.get", {}).get("cell") == "T9"), send("cell.get", {}))
    wait_for(lambda: control(send, "button", "Ignore Once"))
    if KEEP_SHOT:
        screenshot(send, KEEP_SHOT)
    buttons = [c["label"].strip() for c in controls(send, "button")]
    check("no Change for a word without suggestions", "Change" not in buttons and "Change All" not in buttons, buttons)
    check("Ignore Once and Add to Dictionary", "Ignore Once" in buttons and "Add to Dictionary" in buttons, buttons)
    check("no list items", not controls(send, "list item"), controls(send, "list item"))
    fields = (send("ui.inspect")["dialog"] or {}).get("values", {})
    check("the pick is cleared", not fields.get("pick"), fields)
    choose(send, "button", "Ignore Once")
    check("complete", wait_for(lambda: control(send, "button", "OK")), [c["label"] for c in controls(send, "button")])
    check("T9 keeps its word", cell_value(send, "T9") == "Kurtosis", cell_value(send, "T9"))
    choose(send, "button", "OK")
    check("closed", wait_for(lambda: send("ui.inspect")["dialog"] is None), send("ui.inspect")["dialog"])

finish()
print("spelling: all checks passed")
