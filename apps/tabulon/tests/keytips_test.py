#!/usr/bin/env python3
"""Key tips and the quick-access row in the real window. B2 is selected; Alt alone shows the
badges (one sits inside the Home tab, drawn in its badge fill); "h" then "1" make B2 bold and
end the mode. Ten edits later, the Undo list's fifth entry undoes five steps at once. Arguments:
the tabulon executable, the tabulon-cli executable, a workbook, and optionally a path where the
screenshot after Alt is kept for a person."""
import sys

from window_session import check, finish, near, screenshot, wait_for, window_session

EXE, CLI, BOOK = sys.argv[1:4]
KEEP_SHOT = sys.argv[4] if len(sys.argv) > 4 else None
BADGE_FILL = (0xFB, 0xFF, 0xFC)
EDITED = ["C%d" % n for n in range(1, 11)]


with window_session(EXE, CLI, BOOK) as send:
    def controls(role, label=None):
        return [c for c in send("ui.controls") if c["role"] == role and (label is None or c["label"] == label)]

    def key_tips():
        return send("ui.inspect").get("keyTips")

    def click(c):
        x, y, w, h = c["rect"]
        send("ui.click", {"x": x + w / 2, "y": y + h / 2})

    def inputs():
        return [send("cell.get", {"cell": cell}).get("input") for cell in EDITED]

    wait_for(lambda: controls("check box", "Bold"), 60)
    send("ui.cell.click", {"cell": "B2"})
    check("B2 active", wait_for(lambda: send("cell.get", {}).get("cell") == "B2"), send("cell.get", {}))
    check("B2 starts plain", not send("cell.get", {"cell": "B2"}).get("style", {}).get("font", {}).get("bold"))

    # Alt pressed and let go alone: the mode starts and the tabs show their letters.
    send("ui.move", {"x": 5, "y": 600})
    send("ui.key", {"key": "Alt"})
    check("Alt enters key-tip mode", wait_for(lambda: key_tips() == ""), send("ui.inspect").get("keyTips"))
    badge = wait_for(lambda: controls("key tip", "H"))
    home = controls("tab", "Home")
    check("Home tab badge listed", badge and home, send("ui.controls"))
    if badge and home:
        bx, by, bw, bh = badge[0]["rect"]
        tx, ty, tw, th = home[0]["rect"]
        cx, cy = bx + bw / 2, by + bh / 2
        check("badge inside the Home tab", tx <= cx <= tx + tw and ty <= cy <= ty + th, (badge, home))
        width, _, pixel = screenshot(send, KEEP_SHOT)
        scale = width / send("ui.inspect")["window"][0]
        # Inside the box, left of its letter and clear of its outline.
        inside = pixel(int((bx + 2.5) * scale), int(cy * scale))
        check("badge fill inside the Home tab", near(inside, BADGE_FILL, 4), inside)

    send("ui.key", {"key": "h"})
    check("H keeps the mode", wait_for(lambda: key_tips() == "H"), key_tips())
    check("Bold shows 1", wait_for(lambda: controls("key tip", "1")), send("ui.controls"))
    if KEEP_SHOT:
        screenshot(send, KEEP_SHOT.replace(".png", "_home.png"))  # the Home controls' badges
    send("ui.key", {"key": "1"})
    check("B2 bold", wait_for(lambda: send("cell.get", {"cell": "B2"}).get("style", {}).get("font", {}).get("bold")),
          send("cell.get", {"cell": "B2"}))
    check("the mode ended", wait_for(lambda: key_tips() is None), key_tips())
    check("nothing typed into B2", send("ui.inspect").get("editor") is None, send("ui.inspect").get("editor"))

    # Ten edits, each state kept; the fifth entry of the Undo list goes back five steps.
    states, inspected = [], []
    for n, cell in enumerate(EDITED):
        states.append(inputs())
        inspected.append(send("document.inspect"))
        send("cell.set", {"cell": cell, "input": str(n + 1)})
    opener = controls("button", "Undo list")
    check("Undo list button listed", opener, send("ui.controls"))
    if opener:
        click(opener[0])
        entries = wait_for(lambda: [c for c in controls("menu item") if c["label"].startswith("Undo ")])
        check("the list shows the ten edits and the bold", len(entries) == 11, [e["label"] for e in entries])
        if len(entries) >= 5:
            click(entries[4])
            wait_for(lambda: inputs() == states[5])
            check("the fifth entry restores the fifth-last state", inputs() == states[5], (inputs(), states[5]))
            # The workbook as it was before the sixth edit; only the redo list has grown.
            after = {k: v for k, v in send("document.inspect").items() if k != "redo"}
            before = {k: v for k, v in inspected[5].items() if k != "redo"}
            check("document.inspect shows the fifth-last state", after == before, (after, before))

finish()
