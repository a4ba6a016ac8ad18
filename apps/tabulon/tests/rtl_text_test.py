#!/usr/bin/env python3
"""Right-to-left text in the formula bar and the cell editor, in the real window: a Hebrew entry
that ends in digits reads right to left, so the digits are drawn first from the left, as the grid
draws them; the formula bar and the editor then begin with the same ink as they do for the
digits alone. Typed into the cell editor, a mixed text's caret is drawn where its stored
position's character is drawn, and a selection as its visual pieces. A click on the formula bar over a long Chinese text opens it with the caret where
the click fell, so the text is still shown from its start. Arguments: the tabulon and tabulon-cli executables, a workbook to start on, and a
path where a screenshot is kept for a person to look at."""
import sys
import time

from window_session import check, finish, screenshot, wait_for, window_session

EXE, CLI, BOOK = sys.argv[1:4]
KEEP_SHOT = sys.argv[4] if len(sys.argv) > 4 else None
DIGITS_WIDTH = 12  # points: the two digits at the bar's size, short of the space after them


with window_session(EXE, CLI, BOOK) as send:
    wait_for(lambda: send("ui.inspect").get("grid"), 30)
    send("command", {"command": "file.new"})
    send("command", {"command": "range.setValues",
                     "params": {"range": "B2:B3", "values": [["\u05d0\u05d1 12"], ["12"]]}})
    time.sleep(0.3)

    def ink_columns(left, top, height, keep=None):
        """Which screen columns from `left` hold dark ink, in the band `top` to `top + height`."""
        width, _, pixel = screenshot(send, keep)
        scale = width / send("ui.inspect")["window"][0]
        columns = []
        for x in range(int(left * scale), int((left + DIGITS_WIDTH) * scale)):
            columns.append(sum(1 for y in range(int(top * scale), int((top + height) * scale))
                               if sum(pixel(x, y)[:3]) < 400))
        return columns

    def bar_ink(cell):
        send("ui.cell.click", {"cell": cell})
        wait_for(lambda: send("cell.get", {}).get("cell") == cell)
        time.sleep(0.3)
        box = send("ui.inspect")["formulaBox"]
        return ink_columns(box[0] + 6, box[1] + 2, box[3] - 4)

    def editor_ink(cell):
        centre = send("ui.cell.click", {"cell": cell})
        wait_for(lambda: send("cell.get", {}).get("cell") == cell)
        send("ui.key", {"key": "F2"})
        wait_for(lambda: send("ui.inspect").get("editor"))
        time.sleep(0.3)
        grid = send("ui.inspect")["grid"]
        left = grid[0] + (centre["x"] - grid[0]) * 2 / 3  # B's left edge, A and B of one width
        ink = ink_columns(left + 2, centre["y"] - 7, 14, KEEP_SHOT if cell == "B2" else None)
        send("ui.key", {"key": "Escape"})
        wait_for(lambda: send("ui.inspect").get("editor") is None)
        return ink

    digits, mixed = bar_ink("B3"), bar_ink("B2")
    check("the formula bar draws the digits first", any(digits) and mixed == digits, f"{digits} vs {mixed}")
    digits, mixed = editor_ink("B3"), editor_ink("B2")
    check("the cell editor draws the digits first", any(digits) and mixed == digits, f"{digits} vs {mixed}")

    # Typed for real into the cell editor: the arrows go through the stored order, so in the
    # Hebrew word the caret is drawn moving leftwards, and a selection of the word and the
    # digits after it is drawn as two pieces ("abc 123 " then the word: the digits join its run).
    send("ui.cell.click", {"cell": "D2"})
    wait_for(lambda: send("cell.get", {}).get("cell") == "D2")
    send("ui.key", {"key": "F2"})
    wait_for(lambda: send("ui.inspect").get("editor"))
    send("ui.text", {"text": "abc \u05e9\u05dc\u05d5\u05dd 123"})
    wait_for(lambda: (send("ui.inspect").get("editor") or {}).get("caret") == 12)
    send("ui.key", {"key": "Home"})
    xs = []
    for index in range(13):
        editor = wait_for(lambda: (lambda e: e if e and e.get("caret") == index else None)(send("ui.inspect").get("editor")))
        xs.append(editor and editor.get("caretX"))
        if index < 12:
            send("ui.key", {"key": "Right"})
    check("every caret drawn", all(isinstance(x, (int, float)) for x in xs), xs)
    if all(isinstance(x, (int, float)) for x in xs):
        check("the caret crosses the Hebrew word right to left", xs[5] > xs[6] > xs[7] > xs[8] > xs[4], xs)
        check("the word is drawn after the digits", xs[5] > xs[12] and xs[10] < xs[11] < xs[12], xs)
    send("ui.key", {"key": "Home"})
    for _ in range(4):
        send("ui.key", {"key": "Right"})
    for _ in range(6):
        send("ui.key", {"key": "Right", "shift": True})
    editor = wait_for(lambda: (lambda e: e if e and e.get("caret") == 10 else None)(send("ui.inspect").get("editor")))
    pieces = (editor or {}).get("selectionDrawn") or []
    check("the selection is drawn as its two visual pieces", len(pieces) == 2, pieces)
    time.sleep(0.3)
    screenshot(send, KEEP_SHOT and KEEP_SHOT.replace(".png", "_caret.png"))
    send("ui.key", {"key": "Escape"})
    wait_for(lambda: send("ui.inspect").get("editor") is None)

    long_text = "\u958b\u59cb" + "\u6f22\u5b57\u8868\u793a\u8a66\u9a13" * 40
    send("command", {"command": "cell.set", "params": {"cell": "B5", "input": long_text}})
    send("ui.cell.click", {"cell": "B5"})
    wait_for(lambda: send("cell.get", {}).get("cell") == "B5")
    time.sleep(0.5)
    box = send("ui.inspect")["formulaBox"]
    send("ui.click", {"x": box[0] + 6 + 13 * 2, "y": box[1] + box[3] / 2})  # after the second character
    editor = wait_for(lambda: send("ui.inspect").get("editor"))
    check("the click puts the caret near the start", editor and editor.get("formulaBar") and editor.get("caret") == 2,
          editor and {k: editor.get(k) for k in ("caret", "formulaBar")})
    send("ui.key", {"key": "Escape"})

finish()
print("right-to-left text: all checks passed")
