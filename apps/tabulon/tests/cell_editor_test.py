#!/usr/bin/env python3
"""The cell editor in the real window: typing =SUM( in B5, pointing at B2:B4 with a drag and
Enter store the formula; a word typed in the name box defines a name for the selection.
Runs on a virtual X server (tests/xvfb.py); arguments: the tabulon and tabulon-cli executables, a workbook to start
on, and a path where a screenshot of the open formula (coloured reference, argument hint) is
kept for a person."""
import sys

from window_session import check, drawn, finish, near, screenshot, typing_into_field, wait_for, window_session

EXE, CLI, BOOK = sys.argv[1:4]
KEEP_SHOT = sys.argv[4] if len(sys.argv) > 4 else None


with window_session(EXE, CLI, BOOK) as send:
    wait_for(lambda: send("ui.inspect").get("grid"), 30)
    send("command", {"command": "file.new"})
    send("command", {"command": "range.setValues", "params": {"range": "B2:B4", "values": [[1], [2], [3]]}})
    drawn(send)

    def editor():
        return send("ui.inspect").get("editor") or {}

    # Where B2's top-left corner is, for the reference box drawn there later.
    b2 = send("ui.cell.click", {"cell": "B2"})
    c3 = send("ui.cell.click", {"cell": "C3"})
    corner = (b2["x"] - (c3["x"] - b2["x"]) / 2, b2["y"] - (c3["y"] - b2["y"]) / 2)
    send("ui.cell.click", {"cell": "B5"})
    wait_for(lambda: send("cell.get", {}).get("cell") == "B5")
    send("ui.text", {"text": "=SUM("})
    check("typing opens the editor", wait_for(lambda: editor().get("text") == "=SUM("), editor())
    check("pointing allowed", editor().get("point") is True, editor())
    send("ui.cell.drag", {"from": "B2", "to": "B4"})
    check("drag points at the range", wait_for(lambda: editor().get("text") == "=SUM(B2:B4"), editor())
    width, _, pixel = screenshot(send, KEEP_SHOT)
    scale = width / send("ui.inspect")["window"][0]
    # The range's box is drawn in the first reference colour, with a square on each corner.
    at = pixel(int((corner[0] + 1) * scale), int((corner[1] + 1) * scale))
    check("the reference is boxed in its colour", near(at, (46, 111, 216), 8), at)
    send("ui.key", {"key": "Enter"})
    check("editor closed", wait_for(lambda: send("ui.inspect").get("editor") is None), editor())
    got = send("cell.get", {"cell": "B5"})
    check("formula stored", got.get("formula") == "=SUM(B2:B4)", got)
    check("its value", got.get("value") == 6, got)

    # A new word in the name box names the selection.
    box = wait_for(lambda: send("ui.inspect").get("nameBox"))
    check("name box drawn", box, box)
    if box:
        send("ui.click", {"x": box[0] + 30, "y": box[1] + box[3] / 2})
        check("the name box takes the keyboard", typing_into_field(send), send("ui.inspect").get("textField"))
        send("ui.text", {"text": "Total"})
        send("ui.key", {"key": "Enter"})

        def names():
            listed = send("document.inspect").get("names") or []
            return [n.get("name") if isinstance(n, dict) else n for n in listed]

        check("name defined", wait_for(lambda: "Total" in names()), names())

finish()
print("cell editor: all checks passed")
