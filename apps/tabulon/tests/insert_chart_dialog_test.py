#!/usr/bin/env python3
"""Insert Chart reached every way a person reaches it, over a small table of months and sales:
Insert > Recommended Charts, the key tips Alt, N, R, and the command palette's "Insert Chart"
and "Chart Recommendations" each open the dialog with the table's recommendations and a live
preview, inserting nothing; Pie clicked in the list and OK insert a pie chart. Arguments: the
tabulon executable, the tabulon-cli executable, a workbook, and optionally a path where the
screenshot is kept."""
import sys

from window_session import check, choose, control, controls, finish, screenshot, wait_for, window_session

EXE, CLI, BOOK = sys.argv[1:4]
KEEP_SHOT = sys.argv[4] if len(sys.argv) > 4 else None


def dialog(send):
    return send("ui.inspect")["dialog"]


def charts(send):
    book = send("document.inspect", {})
    return book["sheets"][book["activeSheet"]].get("charts", [])


def closes(send):
    choose(send, "button", "Cancel")
    check("cancelled", wait_for(lambda: dialog(send) is None), dialog(send))


def shows_the_dialog(send, path):
    shown = wait_for(lambda: (dialog(send) or {}).get("name") == "recommendedCharts")
    check(f"{path}: Insert Chart", shown, send("ui.inspect").get("message") or dialog(send))
    if not shown:
        return False
    check(f"{path}: titled", dialog(send)["title"] == "Insert Chart", dialog(send))
    items = [c["label"] for c in controls(send, "list item")]
    check(f"{path}: the recommendations", items[:2] == ["Clustered Column", "Clustered Bar"], items)
    check(f"{path}: a preview", wait_for(lambda: controls(send, "chart preview")), [c["role"] for c in send("ui.controls")])
    check(f"{path}: nothing inserted", charts(send) == [], charts(send))
    return True


def from_palette(send, query, entry):
    choose(send, "button", "Search commands")
    check("the palette", wait_for(lambda: (dialog(send) or {}).get("name") == "commandSearch"), dialog(send))
    send("ui.text", {"text": query})
    # The entry highlighted, then Enter, as a person types a command and runs it. (A click's
    # target moves while the palette shrinks to its matches over its next frames.)
    item = wait_for(lambda: [c for c in controls(send, "list item") if c["label"].startswith(entry) and c.get("checked")])
    check(f"the palette highlights {entry}", item, [c["label"] for c in controls(send, "list item")])
    if item:
        send("ui.key", {"key": "Enter"})


with window_session(EXE, CLI, BOOK) as send:
    wait_for(lambda: control(send, "tab", "Insert"), 60)
    send("file.new")
    for row, (month, sales) in enumerate((("Month", "Sales"), ("Jan", "12"), ("Feb", "18"), ("Mar", "9")), start=1):
        send("cell.set", {"cell": f"A{row}", "input": month})
        send("cell.set", {"cell": f"B{row}", "input": sales})
    send("ui.cell.click", {"cell": "A2"})
    check("no chart yet", charts(send) == [], charts(send))

    choose(send, "tab", "Insert")
    choose(send, "button", "Recommended Charts")
    if shows_the_dialog(send, "the ribbon"):
        closes(send)

    send("ui.key", {"key": "Alt"})
    for key in ("n", "r"):
        send("ui.key", {"key": key})
    if shows_the_dialog(send, "key tips N, R"):
        closes(send)

    from_palette(send, "insert chart", "Insert Chart")
    if shows_the_dialog(send, "the palette's Insert Chart"):
        closes(send)

    from_palette(send, "chart recommendations", "Chart Recommendations")
    if shows_the_dialog(send, "the palette's Chart Recommendations"):
        choose(send, "list item", "Pie")
        check("Pie chosen", wait_for(lambda: dialog(send)["values"].get("type") == "pie"), dialog(send))
        check("its preview", wait_for(lambda: [c for c in controls(send, "chart preview") if c["label"] == "Pie"]),
              controls(send, "chart preview"))
        screenshot(send, KEEP_SHOT)
        choose(send, "button", "OK")
        check("closed by OK", wait_for(lambda: dialog(send) is None), send("ui.inspect").get("message") or dialog(send))
        check("a pie chart inserted", wait_for(lambda: [c["kind"] for c in charts(send)] == ["Pie"]), charts(send))

finish()
print("insert chart dialog: all checks passed")
