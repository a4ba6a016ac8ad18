#!/usr/bin/env python3
"""A form dialog in the real window: opened by id with `ui.dialog`, read in `ui.inspect`, filled
with `ui.dialog.set`, refused through its OK button (the dialog stays, the message box says why)
and submitted with `ui.dialog.confirm`; the screenshot shows the dialog's window over the grid,
with no backdrop around it. Arguments: the tabulon executable, the tabulon-cli executable, a
workbook, and optionally a path where the screenshot is kept for a person."""
import base64
import sys

from png_read import png_pixels
from window_session import check, finish, near, wait_for, window_session

EXE, CLI, BOOK = sys.argv[1:4]
KEEP_SHOT = sys.argv[4] if len(sys.argv) > 4 else None
DIALOG_FILL = (0xFB, 0xFF, 0xFC)


def screenshot(send):
    png = base64.b64decode(send("ui.screenshot")["base64"])
    width, _, pixel = png_pixels(png)
    return png, width / send("ui.inspect")["window"][0], pixel


with window_session(EXE, CLI, BOOK) as send:
    def dialog_control():
        found = [c for c in send("ui.controls") if c["role"] == "dialog"]
        return found[0] if found else None

    wait_for(lambda: [c for c in send("ui.controls") if c["role"] == "tab"], 60)
    send("engine.execute", {"command": "selection.set", "params": {"range": "A1"}})
    _, _, before = screenshot(send)

    opened = send("ui.dialog", {"name": "rowHeight"})
    check("opened", opened == {"dialog": "rowHeight"}, opened)
    dialog = wait_for(lambda: send("ui.inspect")["dialog"])
    check("title", dialog and dialog["title"] == "Row Height", dialog)
    check("values", dialog and isinstance(dialog["values"].get("height"), (int, float)), dialog)

    # A refused height: OK keeps the dialog and the typed value, and the message box says why.
    send("ui.dialog.set", {"field": "height", "value": 1000})
    buttons = wait_for(lambda: send("ui.inspect")["dialog"]["buttons"])
    ok = [b for b in buttons if b["label"].strip() == "OK"]
    check("OK button", ok, buttons)
    if ok:
        x, y, w, h = ok[0]["rect"] if "rect" in ok[0] else (ok[0]["x"], ok[0]["y"], ok[0]["width"], ok[0]["height"])
        send("ui.click", {"x": x + w / 2, "y": y + h / 2})
    message = wait_for(lambda: send("ui.inspect").get("message"))
    check("message", message and "409" in message.get("text", ""), message)
    state = send("ui.inspect")["dialog"]
    check("still open", state and state["values"]["height"] == 1000, state)
    send("ui.message.dismiss")

    send("ui.dialog.set", {"field": "height", "value": 30})
    send("ui.dialog.confirm")
    check("closed", wait_for(lambda: send("ui.inspect")["dialog"] is None), send("ui.inspect")["dialog"])
    send("ui.dialog", {"name": "rowHeight"})
    again = wait_for(lambda: send("ui.inspect")["dialog"])
    check("row 1 is 30", again and again["values"]["height"] == 30, again)

    # The dialog's window is drawn over the grid; around it the grid shows as it was.
    rect = wait_for(dialog_control)
    png, scale, pixel = screenshot(send)
    if KEEP_SHOT:
        with open(KEEP_SHOT, "wb") as out:
            out.write(png)
    check("dialog listed", rect is not None, send("ui.controls"))
    if rect:
        x, y, w, h = rect["rect"]
        inside = pixel(int((x + 6) * scale), int((y + h - 6) * scale))
        check("dialog fill", near(inside, DIALOG_FILL), inside)
        for px, py in ((x - 30, y + h / 2), (x + w + 30, y + h / 2), (x + w / 2, y + h + 30)):
            outside, was = pixel(int(px * scale), int(py * scale)), before(int(px * scale), int(py * scale))
            check(f"grid at {px:.0f},{py:.0f}", near(outside, was), (outside, was))
    send("ui.dialog.cancel")

finish()
print("dialog: all checks passed")
