#!/usr/bin/env python3
"""Key tips that open a drop-down in the real window: Alt, H, B opens the Borders menu with a
badge on each entry, and A then sets All Borders on the selected B2; Alt, H, F, I opens the Fill
menu and D fills C2 down over C2:C4; on the Formulas tab Alt, M, X opens Calculation Options and
M switches to manual calculation. Each letter ends the menu it ran. Alt, H, L opens Conditional
Formatting with a badge on each entry the letters reach: H opens Highlight Cells Rules, C the Clear
Rules list whose E clears the sheet's rules, R the Manage Rules dialog. Alt, P, O and Alt, P, S, Z
open the Orientation and Size lists. Arguments: the tabulon and
tabulon-cli executables and a workbook to start on."""
import sys

from window_session import check, control, controls, finish, wait_for, window_session

EXE, CLI, BOOK = sys.argv[1:4]

with window_session(EXE, CLI, BOOK) as send:
    wait_for(lambda: send("ui.inspect").get("grid"), 30)
    send("command", {"command": "file.new"})
    send("ui.ribbon", {"tab": "Home"})
    wait_for(lambda: control(send, "check box", "Bold"), 60)

    def key_tips():
        return send("ui.inspect").get("keyTips")

    def badges():
        return sorted(c["label"] for c in controls(send, "key tip"))

    def keys(*letters):
        for letter in letters:
            before = key_tips()
            send("ui.key", {"key": letter})
            wait_for(lambda: key_tips() != before, 2.0)

    def entry_badge(label, roles=("menu item",)):
        """The badge drawn on a menu entry: the key tip whose centre lies inside the entry."""
        item = next(filter(None, (control(send, role, label) for role in roles)), None)
        if not item:
            return None
        x, y, w, h = item["rect"]
        for tip in controls(send, "key tip"):
            tx, ty, tw, th = tip["rect"]
            if x <= tx + tw / 2 <= x + w and y <= ty + th / 2 <= y + h:
                return tip["label"]
        return None

    send("ui.cell.click", {"cell": "B2"})
    check("B2 active", wait_for(lambda: send("cell.get", {}).get("cell") == "B2"), send("cell.get", {}))
    send("ui.move", {"x": 5, "y": 700})

    # Alt, H, B: the Borders menu with its badges; A sets All Borders.
    send("ui.key", {"key": "Alt"})
    check("key-tip mode", wait_for(lambda: key_tips() == ""), key_tips())
    keys("h", "b")
    check("HB typed", key_tips() == "HB", key_tips())
    check("the Borders menu open", wait_for(lambda: control(send, "menu item", "All Borders")),
          [c["label"] for c in controls(send, "menu item")])
    check("All Borders shows A", wait_for(lambda: entry_badge("All Borders") == "A"), entry_badge("All Borders"))
    check("Bottom Border shows O", entry_badge("Bottom Border") == "O", entry_badge("Bottom Border"))
    check("one badge per entry", len(badges()) == len(set(badges())), badges())
    keys("a")
    edges = lambda: {k: v.get("style") for k, v in send("cell.get", {"cell": "B2"}).get("style", {}).get("borders", {}).items()
                     if k in ("left", "right", "top", "bottom")}
    check("B2 has all borders", wait_for(lambda: set(edges().values()) == {"Thin"}), edges())
    check("the mode ended", wait_for(lambda: key_tips() is None), key_tips())
    check("the menu closed", wait_for(lambda: not control(send, "menu item", "All Borders")), "still open")

    # Alt, H, F, I: the Fill menu; D fills down.
    send("cell.set", {"cell": "C2", "input": "x"})
    send("selection.set", {"range": "C2:C4"})
    send("ui.key", {"key": "Alt"})
    wait_for(lambda: key_tips() == "")
    keys("h", "f", "i")
    check("the Fill menu open", wait_for(lambda: control(send, "menu item", "Down")),
          [c["label"] for c in controls(send, "menu item")])
    check("Down shows D", wait_for(lambda: entry_badge("Down") == "D"), entry_badge("Down"))
    keys("d")
    check("C2 filled down", wait_for(lambda: [send("cell.get", {"cell": c}).get("input") for c in ("C3", "C4")] == ["x", "x"]),
          [send("cell.get", {"cell": c}).get("input") for c in ("C3", "C4")])

    # Another tab: Alt, M, X opens Calculation Options; M is Manual.
    check("automatic at first", send("document.inspect").get("calcMode") == "Automatic", send("document.inspect").get("calcMode"))
    send("ui.key", {"key": "Alt"})
    wait_for(lambda: key_tips() == "")
    keys("m", "x")
    check("the Calculation Options menu open", wait_for(lambda: control(send, "menu item", "Manual")),
          [c["label"] for c in controls(send, "menu item")])
    check("Manual shows M", wait_for(lambda: entry_badge("Manual") == "M"), entry_badge("Manual"))
    keys("m")
    check("manual calculation", wait_for(lambda: send("document.inspect").get("calcMode") == "Manual"),
          send("document.inspect").get("calcMode"))

    # Alt, H, L: Conditional Formatting with its entries' badges.
    send("ui.key", {"key": "Escape"})
    send("ui.ribbon", {"tab": "Home"})
    send("selection.set", {"range": "B2:B4"})
    send("command", {"command": "home.conditionalFormat", "params": {"rule": {"type": "duplicate"}}})
    rules = lambda: send("home.manageRules", {}).get("rules", [])
    check("one rule to clear", len(rules()) == 1, rules())

    def submenu_badge(label):
        return entry_badge(label, ("menu", "menu item"))

    def alt(*letters):
        send("ui.key", {"key": "Alt"})
        check("key-tip mode again", wait_for(lambda: key_tips() == ""), key_tips())
        keys(*letters)

    alt("h", "l")
    check("the Conditional Formatting menu open", wait_for(lambda: control(send, "menu", "Highlight Cells Rules")),
          [c["label"] for c in controls(send, "menu") + controls(send, "menu item")])
    expected = {"Highlight Cells Rules": "H", "Top/Bottom Rules": "T", "Data Bars": "D", "New Rule\u2026": "N",
                "Clear Rules": "C", "Manage Rules\u2026": "R"}
    check("each entry shows its letter", wait_for(lambda: {k: submenu_badge(k) for k in expected} == expected),
          {k: submenu_badge(k) for k in expected})
    keys("h")
    check("H opens Highlight Cells Rules", wait_for(lambda: control(send, "menu item", "Greater Than\u2026")),
          [c["label"] for c in controls(send, "menu item")])
    send("ui.key", {"key": "Escape"})
    send("ui.key", {"key": "Escape"})
    check("the menus closed", wait_for(lambda: not control(send, "menu", "Highlight Cells Rules")), "still open")

    alt("h", "l", "c")
    check("C opens Clear Rules", wait_for(lambda: control(send, "menu item", "Clear Rules from Entire Sheet")),
          [c["label"] for c in controls(send, "menu item")])
    check("Entire Sheet shows E", wait_for(lambda: submenu_badge("Clear Rules from Entire Sheet") == "E"),
          submenu_badge("Clear Rules from Entire Sheet"))
    keys("e")
    check("the sheet's rules cleared", wait_for(lambda: rules() == []), rules())

    alt("h", "l", "r")
    dialog = lambda: (send("ui.inspect").get("dialog") or {}).get("name")
    check("R opens Manage Rules", wait_for(lambda: dialog() == "manageRules"), dialog())

    # Page Layout's Orientation and Size run nothing bare: their letters open their lists.
    send("ui.key", {"key": "Escape"})
    send("ui.key", {"key": "Escape"})
    check("the dialog closed", wait_for(lambda: dialog() is None), dialog())
    alt("p", "o")
    check("P, O opens Orientation", wait_for(lambda: control(send, "menu item", "Landscape")),
          [c["label"] for c in controls(send, "menu item")])
    send("ui.key", {"key": "Escape"})
    alt("p", "s", "z")
    check("P, S, Z opens Size", wait_for(lambda: control(send, "button", "Tabloid")),
          [c["label"] for c in controls(send, "button")][-8:])
    send("ui.key", {"key": "Escape"})

finish()
