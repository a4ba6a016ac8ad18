#!/usr/bin/env python3
"""The Page Layout view in the real window: a new workbook with cells on two pages switches
to the view; in the screenshot a point inside page 1's paper is white and a point in the gap
left of it has the desk's colour; a click on page 1's header band, typed text and a click on
the cells store the header in code form; dragging the left margin line one inch along the ruler
stores a margin one inch wider; a short and a 60,000-character field inserted into the open
section are taken whole and typing goes on after them; every preset of the Header & Footer tab's Header and Footer menus,
chosen while page 1's header is edited, stores its codes and shows them when the band is opened
again. Arguments: the tabulon executable, the tabulon-cli executable,
and optionally a path where the screenshot is kept."""
import sys

from window_session import check, choose, finish, near, screenshot, wait_for, window_session

EXE, CLI = sys.argv[1:3]
KEEP_SHOT = sys.argv[3] if len(sys.argv) > 3 else None
DESK = (196, 223, 211)


def command(send, name, params=None):
    return send("command", {"command": name, "params": params or {}})


def page_layout(send, wanted=lambda view: True):
    return wait_for(lambda: (v := send("ui.inspect").get("pageLayout")) and v["pages"] and wanted(v) and v) \
        or send("ui.inspect").get("pageLayout")


def first_page(view):
    return next(p for p in view["pages"] if p["row"] == 0 and p["col"] == 0)


with window_session(EXE, CLI, None) as send:
    command(send, "file.new")
    command(send, "cell.set", {"cell": "A1", "value": "first page"})
    command(send, "cell.set", {"cell": "A60", "value": "second page"})
    command(send, "view.pageLayout")
    view = page_layout(send)
    check("the view shows pages", view is not None and len(view["pages"]) >= 2, f"{view}")
    page = first_page(view)
    check("page 1 is numbered 1", page["number"] == 1, f"{page}")

    width, height, pixel = screenshot(send, KEEP_SHOT)
    k = width / send("ui.inspect")["window"][0]
    x, y, w, h = page["rect"]
    inside = pixel(int((x + w * 0.5) * k), int((y + h * 0.4) * k))
    check("page 1's paper is white", near(inside, (255, 255, 255)), f"{inside}")
    gap = pixel(int((x - 4) * k), int((y + h * 0.5) * k))
    check("the gap shows the desk", near(gap, DESK), f"{gap}")

    # The header: a click on the band, the text, a click on the cells.
    hx, hy, hw, hh = page["centreHeader"]
    send("ui.click", {"x": hx + hw / 2, "y": hy + hh / 2})
    view = page_layout(send, lambda v: v["editing"] is not None)
    check("the header band opens", view["editing"] is not None and not view["editing"]["footer"], f"{view['editing']}")
    check("the Header & Footer tab shows", send("ui.inspect")["ui"]["ribbonTab"] == "Header & Footer")
    send("ui.text", {"text": "Page &[Page]"})
    page_layout(send, lambda v: v["editing"] and v["editing"]["text"] == "Page &[Page]")
    screenshot(send, KEEP_SHOT and KEEP_SHOT.replace(".png", "_editing.png"))
    send("ui.click", {"x": x + w * 0.3, "y": y + h * 0.3})
    page_layout(send, lambda v: v["editing"] is None)
    setup = command(send, "pageLayout.pageSetup")
    check("the header is stored in codes", setup.get("header") == "&CPage &P", f"{setup}")

    # The left margin dragged one inch along the ruler: 96 sheet pixels at the grid's zoom.
    before = setup["margins"][0]
    view = page_layout(send)
    page = first_page(view)
    ruler_y = send("ui.inspect")["grid"][1] - 9
    line = page["leftMarginX"]
    send("ui.drag", {"x": line, "y": ruler_y, "toX": line + 96 * view["zoom"], "toY": ruler_y, "steps": 8})
    after = wait_for(lambda: (m := command(send, "pageLayout.pageSetup")["margins"][0]) != before and m) or before
    check("the left margin grew by an inch", abs(after - before - 1) <= 0.02, f"{before} -> {after}")
    # The header rendered with its page number and the wider margin, for a person to look at.
    page_layout(send)
    screenshot(send, KEEP_SHOT and KEEP_SHOT.replace(".png", "_after.png"))

    # Fields inserted from the ribbon into the open section: a short one, then one far longer
    # than the editor's buffer held; the editor takes the whole text and typing goes on after it.
    hx, hy, hw, hh = first_page(page_layout(send))["centreHeader"]
    send("ui.click", {"x": hx + hw / 2, "y": hy + hh / 2})
    view = page_layout(send, lambda v: v["editing"] is not None)
    start = view["editing"]["text"]
    command(send, "ui.headerFooter.field", {"field": "&&"})
    page_layout(send, lambda v: v["editing"] and v["editing"]["text"] == start + "&&")
    long_field = "x" * 60000
    command(send, "ui.headerFooter.field", {"field": long_field})
    view = page_layout(send, lambda v: v["editing"] and v["editing"]["text"] == start + "&&" + long_field)
    check("a long field goes in whole", view["editing"]["text"] == start + "&&" + long_field,
          f"{len(view['editing']['text'])} characters")
    page_layout(send, lambda v: v["editing"] and v["editing"]["typing"])
    send("ui.text", {"text": "!"})
    view = page_layout(send, lambda v: v["editing"] and v["editing"]["text"].endswith("!"))
    check("typing goes on after the long field", view["editing"]["text"] == start + "&&" + long_field + "!",
          f"{len(view['editing']['text'])} characters, ending {view['editing']['text'][-8:]!r}")
    # Another section, then back: each shows its own text.
    lx, ly, lw, lh = first_page(page_layout(send))["centreHeader"]
    send("ui.click", {"x": lx - lw / 2, "y": ly + lh / 2})
    view = page_layout(send, lambda v: v["editing"] and v["editing"]["section"] == 0)
    command(send, "ui.headerFooter.field", {"field": long_field})
    view = page_layout(send, lambda v: v["editing"] and v["editing"]["text"] == long_field)
    check("the left section takes the long field", view["editing"]["text"] == long_field,
          f"{len(view['editing']['text'])} characters")
    send("ui.key", {"key": "Escape"})
    page_layout(send, lambda v: v["editing"] is None)
    check("the window lives", send("ui.inspect") is not None)

    # The presets: page 1's header band opened (the footer through Go to Footer), the tab's
    # Header or Footer menu, a preset clicked; the band opened again shows its fields.
    book = send("ui.inspect")["documents"][-1]["title"]
    PRESETS = [
        ("(none)", "", ""),
        ("Page 1", "&CPage &P", "Page &[Page]"),
        ("Page 1 of ?", "&CPage &P of &N", "Page &[Page] of &[Pages]"),
        ("Sheet1", "&C&A", "&[Tab]"),
        (book, "&C&F", "&[File]"),
        ("Sheet1, Page 1", "&C&A, Page &P", "&[Tab], Page &[Page]"),
        (book + ", Page 1", "&C&F, Page &P", "&[File], Page &[Page]"),
    ]

    def open_band(footer):
        hx, hy, hw, hh = first_page(page_layout(send))["centreHeader"]
        send("ui.click", {"x": hx + hw / 2, "y": hy + hh / 2})
        view = page_layout(send, lambda v: v["editing"] is not None)
        if footer:
            choose(send, "button", "Go to Footer")
            view = page_layout(send, lambda v: v["editing"] is not None and v["editing"]["footer"])
        return view

    for footer in (False, True):
        part = "footer" if footer else "header"
        for label, code, shown in PRESETS:
            open_band(footer)
            choose(send, "button", "Footer" if footer else "Header")
            choose(send, "button", label)
            page_layout(send, lambda v: v["editing"] is None)
            stored = wait_for(lambda: command(send, "pageLayout.pageSetup").get(part) == code)
            check(f"{part} preset {label} stores {code!r}", stored,
                  f"{command(send, 'pageLayout.pageSetup').get(part)!r}")
            view = open_band(footer)
            text = view["editing"]["text"] if view and view["editing"] else None
            check(f"{part} preset {label} shows {shown!r}", text == shown, f"{text!r}")
            send("ui.key", {"key": "Escape"})
            page_layout(send, lambda v: v["editing"] is None)

finish()
print("page layout: all checks passed")
