#!/usr/bin/env python3
"""Notices read whole in the real window. A legacy workbook with two import warnings opens with
a notice naming the first; Show All lists both in full under the bar, and Show Less folds them
away. A binary workbook without a macro part opens with its own import warning, never the macro
notice, though that warning speaks of macros; a workbook that keeps a macro project shows the
macro notice, and Show All still gives its other warnings. A sample that does not exist is said at the start,
as a missing file is. Arguments: the tabulon and tabulon-cli executables, the legacy workbook,
the binary workbook, a workbook with macros, and a path where a screenshot is kept for a person
to look at."""
import sys
import time

from window_session import check, click_control, finish, screenshot, wait_for, window_session

EXE, CLI, LEGACY, BINARY, MACROS = sys.argv[1:6]
KEEP_SHOT = sys.argv[6] if len(sys.argv) > 6 else None


def notice(send):
    return send("command", {"command": "ui.notice"})


def labels(send):
    return [c for c in send("ui.controls") if c["role"] == "label"]


def button(send, label):
    found = [c for c in send("ui.controls") if c["role"] == "button" and c["label"] == label]
    return found[0] if found else None


with window_session(EXE, CLI, LEGACY) as send:
    shown = wait_for(lambda: notice(send), 30)
    check("the legacy workbook's notice", shown and shown["text"].startswith("2 items in this file"), shown)
    items = (shown or {}).get("items") or []
    check("it stands for both warnings", len(items) == 2, items)
    more = wait_for(lambda: button(send, "Show All"))
    check("the bar offers Show All", more, [c["label"] for c in send("ui.controls") if c["role"] == "button"][:20])
    if more and len(items) == 2:
        click_control(send, more)
        shown = wait_for(lambda: (lambda seen: seen if all(i in seen for i in items) else None)(
            [c["label"] for c in labels(send)]))
        check("each warning is listed whole", shown, [c["label"] for c in labels(send)][:12])
        screenshot(send, KEEP_SHOT)
        less = wait_for(lambda: button(send, "Show Less"))
        check("the list folds away again", less, "no Show Less")
        if less:
            click_control(send, less)
            folded = wait_for(lambda: not notice(send)["expanded"] and button(send, "Show All"))
            check("folded", folded, notice(send))

    send("app.open", {"path": BINARY})
    binary = wait_for(lambda: (lambda n: n if n and n["text"].startswith("XLSB") else None)(notice(send)))
    check("the binary workbook shows its own warning", binary, notice(send))
    check("not the macro notice", binary and binary["kind"] == "info" and binary["action"] is None, binary)
    if binary:
        more = wait_for(lambda: button(send, "Show All"))
        check("its cut text can be read whole", more, "no Show All")
        if more:
            click_control(send, more)
            whole = wait_for(lambda: [c for c in labels(send) if c["label"] == binary["text"]])
            check("the whole warning is shown", whole, [c["label"] for c in labels(send)][:12])

    send("app.open", {"path": MACROS})
    macro = wait_for(lambda: (lambda n: n if n and n["action"] == "macros" else None)(notice(send)))
    check("the workbook with macros shows the macro notice", macro and macro["kind"] == "warning", notice(send))
    others = [w for w in (macro or {}).get("items") or [] if "embedded objects" in w]
    check("its other warnings are kept", len(others) == 2, macro)
    more = wait_for(lambda: button(send, "Show All"))
    check("and offered", more, "no Show All")
    if more and others:
        click_control(send, more)
        listed = wait_for(lambda: all(any(c["label"] == w for c in labels(send)) for w in others))
        check("and listed whole", listed, [c["label"] for c in labels(send)][:12])

with window_session(EXE, CLI, None, ["--sample", "nosuch"]) as send:
    message = wait_for(lambda: send("ui.inspect").get("message"), 30)
    check("a missing sample is said", message and 'unknown sample "nosuch"' in message["text"], message)

finish()
print("notice list: all checks passed")
