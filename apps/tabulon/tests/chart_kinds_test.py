#!/usr/bin/env python3
"""Every chart kind the painter draws, in the real window: the program opens a workbook with
one chart per sheet (column, bar, line, pie and doughnut with slices pulled out, area, scatter,
radar, stock, combo), and for each a person clicks the sheet's tab. In the screenshot the
chart's largest mark (as the probe lays the chart out at the window's scale) shows its colour;
where a pie's or doughnut's furthest pulled-out slice would lie unpulled, near the centre,
shows the chart's white; the title
is drawn at its stored size (20 points on the column chart) or the default 14 points, times
the zoom (inspected text sizes), and its letters are that tall on the screen; legends and axis
labels take the default 10 points. The Styled sheet's chart stores its looks: its title is
drawn bold, dark red and in a serif face at 16 points, the value axis's title bold and blue, the
category labels at 8 points, the value labels at 12 and the data labels at 11. Arguments: the
tabulon and tabulon-cli executables, the chart scene probe, the workbook, and where to keep
the screenshots."""
import json
import subprocess
import sys

from window_session import check, click_control, finish, near, screenshot, wait_for, window_session

EXE, CLI, PROBE, BOOK = sys.argv[1:5]
KEEP_SHOT = sys.argv[5] if len(sys.argv) > 5 else None
ZOOM = 0.8  # screen points per sheet unit at 100 %
TITLE_GREY = (0x59, 0x59, 0x59)
STYLED_RED = (0xC0, 0x00, 0x00)


def chart_frame(state):
    charts = [o for o in state.get("objects") or [] if o["type"] == "chart"]
    return charts[0] if charts else None


def active_sheet(state):
    tabs = [t for t in state.get("sheetTabs") or [] if t["active"]]
    return tabs[0]["name"] if tabs else None


def ink_rows(pixel, k, left, right, top, bottom, ink=TITLE_GREY):
    """The rows of the band holding the title's ink: how tall its letters are on the screen."""
    rows = [y for y in range(int(top * k), int(bottom * k))
            if any(near(pixel(x, y), ink, 40) for x in range(int(left * k), int(right * k)))]
    return (rows[-1] - rows[0] + 1) / k if rows else 0


probes = json.loads(subprocess.run([PROBE, str(ZOOM), "--book", BOOK], capture_output=True, text=True,
                                   check=True).stdout)
with window_session(EXE, CLI, BOOK) as send:
    wait_for(lambda: send("ui.inspect").get("sheetTabs"), 30)
    for probe in probes:
        name = probe["sheet"]
        state = send("ui.inspect")
        tab = [t for t in state["sheetTabs"] if t["name"] == name]
        check(f"{name}: its tab is shown", tab, [t["name"] for t in state["sheetTabs"]])
        if not tab:
            continue
        click_control(send, tab[0])
        state = wait_for(lambda: (lambda s: s if active_sheet(s) == name and chart_frame(s) else None)(send("ui.inspect")))
        check(f"{name}: the chart is shown", state, json.dumps((state or {}).get("objects")))
        if not state:
            continue
        send("selection.set", {"range": "A8"})  # nothing of the chart selected
        frame = chart_frame(send("ui.inspect"))
        x, y, w, h = frame["rect"]
        scale = w / probe["anchor"][0]
        width, _, pixel = screenshot(send, KEEP_SHOT and KEEP_SHOT.replace(".png", f"_{name.lower()}.png"))
        k = width / send("ui.inspect")["window"][0]

        mx, my = x + probe["mark"][0] * scale, y + probe["mark"][1] * scale
        reach = 3 if probe["line"] else 0  # a line is a point or two wide, smoothed at its edges
        seen = any(near(pixel(int((mx + dx) * k), int((my + dy) * k)), probe["color"], 30 if probe["line"] else 3)
                   for dx in range(-reach, reach + 1) for dy in range(-reach, reach + 1))
        check(f"{name}: its largest mark in its colour", seen,
              f"{pixel(int(mx * k), int(my * k))} vs {probe['color']} at {mx:.1f},{my:.1f}")
        if "hub" in probe:
            hx, hy = x + probe["hub"][0] * scale, y + probe["hub"][1] * scale
            hub = pixel(int(hx * k), int(hy * k))
            check(f"{name}: the slice is pulled away from the centre", near(hub, (255, 255, 255), 3), hub)

        texts = frame.get("texts") or []
        title = [t for t in texts if t["text"] == f"{name} chart"]
        points = {"Column": 20, "Styled": 16}.get(name, 14)
        want = points * 96 / 72 * ZOOM
        check(f"{name}: the title drawn at {points} points", title and abs(title[0]["size"] - want) < 0.05,
              f"{title} vs {want:.2f}")
        at = lambda t, p: abs(t["size"] - p * 96 / 72 * ZOOM) < 0.05
        if name == "Styled":
            check("Styled: the title bold, dark red, in a serif face",
                  title and title[0]["color"] == "C00000" and title[0]["family"] == "serif-bold", title)
            units = [t for t in texts if t["text"] == "Units"]
            check("Styled: the value axis's title bold and blue",
                  units and units[0]["color"] == "0070C0" and units[0]["family"] == "ui-bold", units)
            quarters = [t for t in texts if t["text"] in ("Q1", "Q2", "Q3", "Q4")]
            check("Styled: category labels at 8 points", len(quarters) == 4 and all(at(t, 8) for t in quarters), quarters)
            # 26 is a value, never a tick of this axis; 0 is a tick, never a value.
            values = [t for t in texts if t["text"] == "26"]
            check("Styled: data labels at 11 points", len(values) == 1 and at(values[0], 11), values)
            zero = [t for t in texts if t["text"] == "0"]
            check("Styled: value labels at 12 points", len(zero) == 1 and at(zero[0], 12), zero)
        else:
            body = 10 * 96 / 72 * ZOOM
            others = [t for t in texts if t["text"] != f"{name} chart"]
            at_body = [t for t in others if abs(t["size"] - body) < 0.05]
            larger = [t for t in others if t["size"] > body + 0.05]
            check(f"{name}: its legend and axis labels at 10 points", at_body and not larger, (larger or others)[:4])
        ink = STYLED_RED if name == "Styled" else TITLE_GREY
        tall = ink_rows(pixel, k, x + w * 0.2, x + w * 0.8, y + 2, y + 2 + want * 1.5, ink)
        check(f"{name}: the title's letters are as tall", 0.6 * want <= tall <= 1.05 * want, f"{tall:.1f} for {want:.2f}")

finish()
print("chart kinds: all checks passed")
