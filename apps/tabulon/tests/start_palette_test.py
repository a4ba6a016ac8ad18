#!/usr/bin/env python3
"""The Start dialog and the command palette in the real window, started without a file: Start
opens the Sales sample by its button (the documents and the window's title name it), then the
palette finds "freeze" as it is typed and Enter freezes the panes. The screenshot shows the
palette's window over the grid. Arguments: the tabulon executable, the tabulon-cli executable,
and optionally a path where the screenshot is kept for a person."""
import subprocess
import sys

from window_session import check, finish, screenshot, settled, wait_for, window_session

EXE, CLI = sys.argv[1:3]
KEEP_SHOT = sys.argv[3] if len(sys.argv) > 3 else None


def window_names():
    tree = subprocess.run(["xwininfo", "-root", "-tree"], capture_output=True, text=True).stdout
    return [line for line in tree.splitlines() if '"' in line]


def centre(button):
    x, y, w, h = button["rect"]
    return {"x": x + w / 2, "y": y + h / 2}


with window_session(EXE, CLI, None) as send:
    wait_for(lambda: send("ui.inspect").get("grid"), 60)
    opened = send("ui.dialog", {"name": "start"})
    check("start opened", opened == {"dialog": "start"}, opened)
    # The window settles where it is centred before a click aims at a button.
    buttons = settled(send, lambda: (send("ui.inspect")["dialog"] or {}).get("buttons")) or []
    sales = [b for b in buttons if b["label"] == "Quarterly Sales Dashboard"]
    check("sales button", sales, buttons)
    if sales:
        send("ui.click", centre(sales[0]))
    check("start closed", wait_for(lambda: send("ui.inspect")["dialog"] is None), send("ui.inspect")["dialog"])
    documents = wait_for(lambda: [d for d in send("ui.inspect")["documents"] if "Sales" in d["title"]])
    check("the sample is open", documents, send("ui.inspect")["documents"])
    title = documents[0]["title"] if documents else "Sales"
    named = wait_for(lambda: [n for n in window_names() if title in n])
    check("the title bar names it", named, window_names())

    # Panes freeze above and left of the active cell: one inside the sheet.
    send("ui.cell.click", {"cell": "C5"})
    wait_for(lambda: send("cell.get", {}).get("cell") == "C5")
    send("ui.dialog", {"name": "commandSearch"})
    check("palette opened", wait_for(lambda: (send("ui.inspect")["dialog"] or {}).get("name") == "commandSearch"),
          send("ui.inspect")["dialog"])
    send("ui.text", {"text": "freeze"})
    items = wait_for(lambda: [c for c in send("ui.controls") if c["role"] == "list item" and "Freeze" in c["label"]])
    check("freeze matches", items, [c for c in send("ui.controls") if c["role"] == "list item"])
    palette = settled(send, lambda: [c for c in send("ui.controls") if c["role"] == "dialog"]) or []
    grid = send("ui.inspect")["grid"]
    check("palette listed", palette, send("ui.controls"))
    if palette and grid:
        x, y, w, h = palette[0]["rect"]
        gx, gy, gw, gh = grid
        check("palette over the grid", gx <= x and x + w <= gx + gw and gy <= y and y + h <= gy + gh,
              (palette[0]["rect"], grid))
        _, _, pixel = screenshot(send, KEEP_SHOT)
    send("ui.key", {"key": "Enter"})
    check("palette closed", wait_for(lambda: send("ui.inspect")["dialog"] is None), send("ui.inspect")["dialog"])
    inspected = wait_for(lambda: [s for s in send("document.inspect")["sheets"] if s.get("freeze")])
    check("frozen panes", inspected, send("document.inspect"))

finish()
print("start and palette: all checks passed")
