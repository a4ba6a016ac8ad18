#!/usr/bin/env python3
"""Pick From List from the keyboard in the real window: under a column typed as Item, a, b, c,
Alt+Down in the first empty cell opens the list of the column's values, and a click on one
enters it in the cell; in a cell with nothing above it, Alt+Down opens nothing. Arguments: the tabulon executable, the tabulon-cli executable, a
workbook, and optionally a path where the screenshot is kept."""
import sys

from window_session import cell_value, check, choose, control, controls, finish, screenshot, wait_for, window_session

EXE, CLI, BOOK = sys.argv[1:4]
KEEP_SHOT = sys.argv[4] if len(sys.argv) > 4 else None


def dialog(send):
    return send("ui.inspect")["dialog"]


with window_session(EXE, CLI, BOOK) as send:
    wait_for(lambda: control(send, "tab", "Home"), 60)
    send("file.new")
    wait_for(lambda: send("ui.inspect")["windowTitle"].startswith("Book"))
    send("ui.cell.click", {"cell": "A1"})
    for text in ("Item", "a", "b", "c"):
        send("ui.text", {"text": text})
        send("ui.key", {"key": "Enter"})
    check("the column typed", wait_for(lambda: cell_value(send, "A4") == "c"), [cell_value(send, f"A{r}") for r in range(1, 5)])
    check("A5 active", wait_for(lambda: send("cell.get", {}).get("cell") == "A5"), send("cell.get", {}))

    send("ui.key", {"key": "Down", "alt": True})
    opened = wait_for(lambda: (dialog(send) or {}).get("name") == "pickList")
    check("Pick From List opens", opened, dialog(send))
    labels = [c["label"] for c in controls(send, "button")]
    check("the column's values", all(v in labels for v in ("Item", "a", "b", "c")), labels)
    screenshot(send, KEEP_SHOT)
    choose(send, "button", "b")
    check("closed", wait_for(lambda: dialog(send) is None), dialog(send))
    check("b entered in A5", wait_for(lambda: cell_value(send, "A5") == "b"), cell_value(send, "A5"))

    # With nothing above the cell there is nothing to pick: nothing opens.
    send("ui.cell.click", {"cell": "C1"})
    wait_for(lambda: send("cell.get", {}).get("cell") == "C1")
    send("ui.key", {"key": "Down", "alt": True})
    check("nothing to pick", not wait_for(lambda: dialog(send), 1), dialog(send))

finish()
print("pick from list: all checks passed")
