#!/usr/bin/env python3
"""The Format Painter in the real window. B2 is made bold on a yellow fill; a click on Format
Painter arms it, a click on B14 paints B14 as one undo step and disarms it; armed again, a drag
over F2:F4 paints the three cells as one step; a double click keeps it armed over two clicks
until Escape, after which a click only selects. Arguments: the tabulon executable, the
tabulon-cli executable and a workbook."""
import sys

from window_session import check, click_control, control, controls, finish, wait_for, window_session

EXE, CLI, BOOK = sys.argv[1:4]


with window_session(EXE, CLI, BOOK) as send:
    def style(cell):
        return send("cell.get", {"cell": cell}).get("style", {})

    def painted(cell):
        s = style(cell)
        return s.get("font", {}).get("bold") is True and s.get("fill", {}).get("fg") == {"Rgb": 0xFFFF00}

    def undo():
        return send("document.inspect").get("undo", [])

    def painter():
        return control(send, "button", "Format Painter")

    def armed():
        # The armed painter is drawn outlined over its button.
        return control(send, "outline", "Format Painter") is not None

    send("ui.ribbon", {"tab": "Home"})
    check("Format Painter listed", wait_for(painter, 60) is not None, send("ui.controls"))
    send("ui.cell.click", {"cell": "B2"})
    check("B2 active", wait_for(lambda: send("cell.get", {}).get("cell") == "B2"), send("cell.get", {}))
    send("home.bold", {})
    send("home.fillColor", {"color": "#FFFF00"})
    check("B2 bold on yellow", painted("B2"), style("B2"))
    for cell in ("B14", "F2", "F3", "F4", "C20", "C21", "C22"):
        check(cell + " starts plain", not painted(cell), style(cell))

    # One click arms it; a click on a cell paints that cell once.
    steps = len(undo())
    click_control(send, painter())
    check("the button is drawn armed", wait_for(armed), controls(send, "outline"))
    send("ui.cell.click", {"cell": "B14"})
    check("B14 painted", wait_for(lambda: painted("B14")), style("B14"))
    check("one undo step", len(undo()) == steps + 1, undo()[:3])
    check("the step is the painter's", undo()[:1] == ["Format Painter"], undo()[:3])
    check("disarmed after one paint", wait_for(lambda: not armed()), painter())

    # A drag paints the range it covers, as one step.
    send("ui.cell.click", {"cell": "B2"})
    wait_for(lambda: send("cell.get", {}).get("cell") == "B2")
    steps = len(undo())
    click_control(send, painter())
    wait_for(armed)
    send("ui.cell.drag", {"from": "F2", "to": "F4"})
    check("F2:F4 painted", wait_for(lambda: all(painted(c) for c in ("F2", "F3", "F4"))),
          [style(c) for c in ("F2", "F3", "F4")])
    check("the drag is one undo step", len(undo()) == steps + 1, undo()[:3])

    # A double click keeps it on until Escape.
    send("ui.cell.click", {"cell": "B2"})
    wait_for(lambda: send("cell.get", {}).get("cell") == "B2")
    found = painter()
    x, y, w, h = found["rect"]
    send("ui.click", {"x": x + w / 2, "y": y + h / 2, "count": 2})
    check("armed by the double click", wait_for(armed), painter())
    send("ui.cell.click", {"cell": "C20"})
    check("C20 painted", wait_for(lambda: painted("C20")), style("C20"))
    send("ui.cell.click", {"cell": "C21"})
    check("C21 painted", wait_for(lambda: painted("C21")), style("C21"))
    check("still armed", armed(), painter())
    send("ui.key", {"key": "Escape"})
    check("Escape disarms it", wait_for(lambda: not armed()), painter())
    send("ui.cell.click", {"cell": "C22"})
    check("C22 selected", wait_for(lambda: send("cell.get", {}).get("cell") == "C22"), send("cell.get", {}))
    check("C22 not painted", not painted("C22"), style("C22"))

finish()
