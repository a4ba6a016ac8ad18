#!/usr/bin/env python3
"""Pop-ups at the window's edge and Escape, as a person meets them: column A's filter drop-down
opens inside the window and a value is chosen from it by mouse; the Home tab's Format menu
closes on Escape, and typing while it is open goes into the active cell. Arguments: the tabulon
and tabulon-cli executables, a workbook to start on, and where the screenshot is kept."""
import sys

from window_session import cell_value, check, click_control, control, controls, finish, screenshot, wait_for, window_session

EXE, CLI, BOOK = sys.argv[1:4]
KEEP_SHOT = sys.argv[4] if len(sys.argv) > 4 else None

with window_session(EXE, CLI, BOOK) as send:
    wait_for(lambda: send("ui.inspect").get("grid"), 30)
    send("command", {"command": "file.new"})
    rows = [["Name", "Qty"]] + [[f"n{i}", i] for i in range(1, 6)]
    send("command", {"command": "range.setValues", "params": {"range": "A1:B6", "values": rows}})
    send("command", {"command": "data.filter", "params": {"range": "A1:B6"}})
    send("ui.cell.click", {"cell": "E5"})
    width, height, _ = screenshot(send)

    def inside(c):
        x, y, w, h = c["rect"]
        return x >= -0.5 and y >= -0.5 and x + w <= width + 0.5 and y + h <= height + 0.5

    def sheet():
        return send("document.inspect")["sheets"][0]

    # Column A's drop-down, though its Part's place lies left of the window.
    button = wait_for(lambda: control(send, "filter button", "A1"))
    check("column A's filter button", button, [c["label"] for c in controls(send, "filter button")])
    click_control(send, button)
    select_all = wait_for(lambda: control(send, "check box", "(Select All)"))
    check("the drop-down opened", select_all, [c["label"] for c in controls(send, "check box")])
    shown = [c for c in send("ui.controls") if c["role"] in ("check box", "button", "text box")]
    check("the drop-down lies inside the window", all(inside(c) for c in shown),
          [(c["label"], c["rect"]) for c in shown if not inside(c)])
    if KEEP_SHOT:
        screenshot(send, KEEP_SHOT.replace(".png", "_filter.png"))
    click_control(send, select_all)
    wait_for(lambda: [c for c in controls(send, "check box") if c["label"] == "n3" and c["checked"] is False])
    click_control(send, control(send, "check box", "n3"))
    wait_for(lambda: [c for c in controls(send, "check box") if c["label"] == "n3" and c["checked"] is True])
    apply = control(send, "button", "Apply")
    check("an Apply button", apply, [c["label"] for c in controls(send, "button")])
    if apply:
        click_control(send, apply)
    criteria = wait_for(lambda: sheet()["filterCriteria"])
    check("the criterion chosen by mouse",
          criteria == [{"column": "A", "kind": "values", "values": ["n3"], "blanks": False}], criteria)
    send("command", {"command": "data.filterBy", "params": {"column": "A", "clear": True}})

    # Home's Format menu: Escape closes it; typing while it is open goes into the cell.
    send("ui.cell.click", {"cell": "E5"})
    format_button = wait_for(lambda: control(send, "button", "Format"))
    check("Home's Format button", format_button, [c["label"] for c in controls(send, "button")])
    click_control(send, format_button)
    check("the Format menu opened", wait_for(lambda: controls(send, "menu item")), "no menu items")
    send("ui.key", {"key": "Escape"})
    check("Escape closes the Format menu", wait_for(lambda: not controls(send, "menu item")),
          [c["label"] for c in controls(send, "menu item")])
    click_control(send, format_button)
    check("the Format menu opened again", wait_for(lambda: controls(send, "menu item")), "no menu items")
    send("ui.text", {"text": "42"})
    send("ui.key", {"key": "Enter"})
    check("typing closes the menu", wait_for(lambda: not controls(send, "menu item")),
          [c["label"] for c in controls(send, "menu item")])
    e5 = wait_for(lambda: cell_value(send, "E5") == 42) and cell_value(send, "E5")
    check("the typing reached E5", e5 == 42, cell_value(send, "E5"))
    if KEEP_SHOT:
        screenshot(send, KEEP_SHOT)

finish()
print("pop-up edges: all checks passed")
