#!/usr/bin/env python3
"""Right-to-left text in the formula bar and the cell editor, in the real window: a Hebrew entry
that ends in digits reads right to left, so the digits are drawn first from the left, as the grid
draws them; the formula bar and the editor then begin with the same ink as they do for the
digits alone. Typed into the cell editor, a mixed text's caret moves as it is drawn: Right
rightwards across the Hebrew word too, Left back, Shift+Right selecting towards the right; Left in
the formula bar likewise. A click on the formula bar over a long Chinese text opens it with the caret where
the click fell, so the text is still shown from its start. Arguments: the tabulon and tabulon-cli executables, a workbook to start on, and a
path where a screenshot is kept for a person to look at."""
import sys

from window_session import check, drawn, finish, frame_count, screenshot, wait_for, window_session

EXE, CLI, BOOK = sys.argv[1:4]
KEEP_SHOT = sys.argv[4] if len(sys.argv) > 4 else None
DIGITS_WIDTH = 12  # points: the two digits at the bar's size, short of the space after them


with window_session(EXE, CLI, BOOK) as send:
    wait_for(lambda: send("ui.inspect").get("grid"), 30)
    send("command", {"command": "file.new"})
    send("command", {"command": "range.setValues",
                     "params": {"range": "B2:B3", "values": [["\u05d0\u05d1 12"], ["12"]]}})
    drawn(send)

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
        box = send("ui.inspect")["formulaBox"]
        return ink_columns(box[0] + 6, box[1] + 2, box[3] - 4)

    def editor_ink(cell):
        centre = send("ui.cell.click", {"cell": cell})
        wait_for(lambda: send("cell.get", {}).get("cell") == cell)
        send("ui.key", {"key": "F2"})
        wait_for(lambda: send("ui.inspect").get("editor"))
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

    # Typed for real into the cell editor: Right moves the caret rightwards as the text is
    # drawn, across the Hebrew word too, and Left back; Shift+Right selects towards the right.
    send("ui.cell.click", {"cell": "D2"})
    wait_for(lambda: send("cell.get", {}).get("cell") == "D2")
    send("ui.key", {"key": "F2"})
    wait_for(lambda: send("ui.inspect").get("editor"))
    send("ui.text", {"text": "abc \u05e9\u05dc\u05d5\u05dd 123"})
    wait_for(lambda: (send("ui.inspect").get("editor") or {}).get("caret") == 12)

    def caret_walk(key, steps, shift=False):
        """The caret's drawn x before and after each press, each read from a frame drawn after it
        (a press at a direction's boundary may move the caret as drawn, not in the text)."""
        xs = [(send("ui.inspect").get("editor") or {}).get("caretX")]
        for _ in range(steps):
            send("ui.key", {"key": key, "shift": shift})
            # Answered in the frame that takes the key or a later one; the frames after a key
            # come by themselves, and the next drawn one shows where the press put the caret.
            count = frame_count(send)
            wait_for(lambda: frame_count(send) > count)
            xs.append((send("ui.inspect").get("editor") or {}).get("caretX"))
        return xs

    send("ui.key", {"key": "Home"})
    wait_for(lambda: (send("ui.inspect").get("editor") or {}).get("caret") == 0)
    rightwards = caret_walk("Right", 12)
    numbers = all(isinstance(x, (int, float)) for x in rightwards)
    check("every caret drawn", numbers, rightwards)
    if numbers:
        right_end = max(rightwards)
        climb = rightwards[:rightwards.index(right_end) + 1]
        check("Right moves the caret rightwards as drawn, across the Hebrew word",
              all(b > a for a, b in zip(climb, climb[1:])) and len(climb) >= 7, rightwards)
    leftwards = caret_walk("Left", 3)
    if all(isinstance(x, (int, float)) for x in leftwards):
        check("Left moves it back leftwards", leftwards[0] > leftwards[1] > leftwards[2] > leftwards[3], leftwards)
    send("ui.key", {"key": "Home"})
    wait_for(lambda: (send("ui.inspect").get("editor") or {}).get("caret") == 0)
    start = caret_walk("Right", 4)[-1]
    caret_walk("Right", 6, shift=True)
    drawn(send)
    pieces = (send("ui.inspect").get("editor") or {}).get("selectionDrawn") or []
    check("Shift+Right selects towards the right of where it began",
          pieces and all(p[0] >= start - 0.5 for p in pieces), (start, pieces))
    screenshot(send, KEEP_SHOT and KEEP_SHOT.replace(".png", "_caret.png"))
    send("ui.key", {"key": "Escape"})
    wait_for(lambda: send("ui.inspect").get("editor") is None)

    # In the formula bar, left open by a click in it, Left from the end moves the caret leftwards.
    send("command", {"command": "cell.set", "params": {"cell": "G9", "input": "abc \u05e9\u05dc\u05d5\u05dd 123"}})
    send("ui.cell.click", {"cell": "G9"})
    wait_for(lambda: send("cell.get", {}).get("cell") == "G9")
    drawn(send)  # the bar shows G9's entry before it is clicked
    box = send("ui.inspect")["formulaBox"]
    send("ui.click", {"x": box[0] + box[2] - 20, "y": box[1] + box[3] / 2})
    bar = wait_for(lambda: (lambda e: e if e and e.get("formulaBar") else None)(send("ui.inspect").get("editor")))
    check("the formula bar took the entry", bar, send("ui.inspect").get("editor"))
    if bar:
        send("ui.key", {"key": "End"})
        wait_for(lambda: (send("ui.inspect").get("editor") or {}).get("caret") == 12)
        end_x = (send("ui.inspect").get("editor") or {}).get("caretX")
        bar_walk = caret_walk("Left", 11)
        if all(isinstance(x, (int, float)) for x in bar_walk):
            low = min(bar_walk)
            fall = bar_walk[:bar_walk.index(low) + 1]
            check("Left in the formula bar moves the caret leftwards as drawn",
                  all(b < a for a, b in zip(fall, fall[1:])) and len(fall) >= 7, (end_x, bar_walk))
        send("ui.key", {"key": "Escape"})
        wait_for(lambda: send("ui.inspect").get("editor") is None)

    long_text = "\u958b\u59cb" + "\u6f22\u5b57\u8868\u793a\u8a66\u9a13" * 40
    send("command", {"command": "cell.set", "params": {"cell": "B5", "input": long_text}})
    send("ui.cell.click", {"cell": "B5"})
    wait_for(lambda: send("cell.get", {}).get("cell") == "B5")
    drawn(send)  # the bar shows B5's entry, where the click falls
    box = send("ui.inspect")["formulaBox"]
    send("ui.click", {"x": box[0] + 6 + 13 * 2, "y": box[1] + box[3] / 2})  # after the second character
    editor = wait_for(lambda: send("ui.inspect").get("editor"))
    check("the click puts the caret near the start", editor and editor.get("formulaBar") and editor.get("caret") == 2,
          editor and {k: editor.get(k) for k in ("caret", "formulaBar")})
    send("ui.key", {"key": "Escape"})

finish()
print("right-to-left text: all checks passed")
