#!/usr/bin/env python3
"""View > Zoom in the real window, as a person uses it: the 200% choice clicked and OK sets the
sheet's zoom to 200; opened again, 150 typed into Custom and OK sets it to 150; the status bar's
percentage shows it. Arguments: the tabulon executable, the tabulon-cli executable, a workbook,
and optionally a path where the screenshot is kept."""
import sys

from window_session import check, choose, click_control, control, finish, screenshot, wait_for, window_session

EXE, CLI, BOOK = sys.argv[1:4]
KEEP_SHOT = sys.argv[4] if len(sys.argv) > 4 else None


def zoom(send):
    book = send("document.inspect", {})
    return book["sheets"][book["activeSheet"]]["zoom"]


def dialog(send):
    return send("ui.inspect")["dialog"]


with window_session(EXE, CLI, BOOK) as send:
    wait_for(lambda: control(send, "tab", "View"), 60)
    check("starts at 100", zoom(send) == 100, zoom(send))
    choose(send, "tab", "View")
    wait_for(lambda: send("ui.inspect")["ui"]["ribbonTab"] == "View")

    choose(send, "button", "Zoom")
    check("the Zoom dialog", wait_for(lambda: (dialog(send) or {}).get("name") == "zoom"), dialog(send))
    choose(send, "radio button", "200%")
    wait_for(lambda: (control(send, "radio button", "200%") or {}).get("checked"))
    choose(send, "button", "OK")
    check("closed by OK", wait_for(lambda: dialog(send) is None), send("ui.inspect").get("message") or dialog(send))
    check("zoom 200", wait_for(lambda: zoom(send) == 200), zoom(send))
    check("the status bar shows 200%", wait_for(lambda: control(send, "label", "200%")),
          [c["label"] for c in send("ui.controls") if c["role"] == "label"])

    choose(send, "button", "Zoom")
    check("open again", wait_for(lambda: (dialog(send) or {}).get("name") == "zoom"), dialog(send))
    field = wait_for(lambda: [c for c in send("ui.controls") if c["role"] == "number field"])
    check("the Custom field", field, [c["role"] for c in send("ui.controls")])
    if field:
        click_control(send, field[0])
        send("ui.key", {"key": "a", "ctrl": True})
        send("ui.text", {"text": "150"})
        wait_for(lambda: (dialog(send) or {}).get("values", {}).get("percent") == 150)
        screenshot(send, KEEP_SHOT)
        choose(send, "button", "OK")
        check("closed by OK", wait_for(lambda: dialog(send) is None), send("ui.inspect").get("message") or dialog(send))
        check("zoom 150", wait_for(lambda: zoom(send) == 150), zoom(send))

finish()
print("zoom dialog: all checks passed")
