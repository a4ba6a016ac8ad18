#!/usr/bin/env python3
"""The interface in other languages in the real window: for Japanese, German, Czech and
Portuguese in turn, "app.language.set" and the Page Layout tab, where the Orientation button
shows the language's text ("印刷の向き", "Seitenausrichtung", and for Czech and Portuguese the
text their tables hold), with a screenshot per language; then the program started again on the
same preference folder still shows the last language chosen. Arguments: the tabulon
executable, the tabulon-cli executable, the workbook, and where to keep the screenshot (one per
language beside it, named with the language's code)."""
import os
import sys
import tempfile

from window_session import check, finish, screenshot, wait_for, window_session

EXE, CLI, BOOK = sys.argv[1:4]
KEEP_SHOT = sys.argv[4] if len(sys.argv) > 4 else None
TABLES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "libs", "ui", "src", "i18n",
                      "tables")
KEY = "Page Layout|Orientation"


def table_text(code, key):
    """The language's table text for a key, as the table file writes it (tab-separated)."""
    with open(os.path.join(TABLES, f"{code}.txt"), encoding="utf-8") as table:
        for line in table:
            english, _, text = line.rstrip("\n").partition("\t")
            if english == key:
                return text
    return None


EXPECTED = {"de": "Seitenausrichtung", "cs": table_text("cs", KEY), "pt": table_text("pt", KEY),
            "ja": "\u5370\u5237\u306e\u5411\u304d"}


def orientation_shown(send, text):
    """The Orientation button of the Page Layout tab, found in the controls by its text."""
    return next((c for c in send("ui.controls") if c["role"] == "button" and c["label"] == text), None)


def language_of(send):
    return send("ui.inspect")["ui"].get("language")


with tempfile.TemporaryDirectory() as prefs:
    with window_session(EXE, CLI, BOOK, prefs=prefs) as send:
        check("the tables hold the Czech and Portuguese texts", EXPECTED["cs"] and EXPECTED["pt"], EXPECTED)
        send("ui.ribbon", {"tab": "Page Layout"})
        for code in ("de", "cs", "pt", "ja"):  # Japanese last: the restart below expects it
            result = send("command", {"command": "app.language.set", "params": {"language": code}})
            check(f"{code}: the command answers with the language", result.get("language") == code, result)
            button = wait_for(lambda: orientation_shown(send, EXPECTED[code]))
            check(f"{code}: Orientation reads {EXPECTED[code]}", button is not None,
                  [c["label"] for c in send("ui.controls") if c["role"] == "button"][:60])
            check(f"{code}: the tab stays Page Layout", send("ui.inspect")["ui"]["ribbonTab"] == "Page Layout")
            # A screenshot is of the third frame on at least, by when the atlas holds the new characters.
            screenshot(send, KEEP_SHOT and KEEP_SHOT.replace(".png", f"_{code}.png"))
        check("ja is the language in use", language_of(send) == "ja", language_of(send))

    ui_json = os.path.join(prefs, "Tabulon", "ui.json")
    check("ui.json is written", os.path.exists(ui_json), os.listdir(prefs))
    with window_session(EXE, CLI, BOOK, prefs=prefs) as send:
        check("after a restart the language is still ja", language_of(send) == "ja", language_of(send))
        send("ui.ribbon", {"tab": "Page Layout"})
        check("after a restart Orientation reads Japanese", wait_for(lambda: orientation_shown(send, EXPECTED["ja"])),
              [c["label"] for c in send("ui.controls") if c["role"] == "button"][:60])
        screenshot(send, KEEP_SHOT and KEEP_SHOT.replace(".png", "_restarted.png"))

finish()
