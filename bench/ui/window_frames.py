#!/usr/bin/env python3
"""Frame times in the real window, from the program's own frame history (`ui.inspect` with
"resetFrames" clears it, the next inspect's "perf"/"frames" covers what came between).

For each book, at 1440 x 900 in software GL:
  - idle frames: the selection moved up and down by key, as a person would;
  - paging frames: PageDown ten times, then PageUp ten times, the view moving each time;
  - typing frames: a text typed into a cell a character at a time, then Escape;
  - an edit that recalculates many formulas behind the window, typed into the cell and
    committed with Enter, while the selection keeps moving so frames are drawn; the value's
    arrival is when `ui.inspect` stops reporting "calculating".
The books (made with bench/files/make_books.py, in --books, deleted afterwards unless --keep):
  small.xlsx  91 rows of the big book's shape (1,001 cells), for the idle comparison
  big.xlsx    11 M cells; 1,000,000 formulas reading A1 are filled into column L first
              (typed and committed with Ctrl+Enter: the fill is timed too), then A1 is edited
  mix.xlsx    Rates!B1 is edited: all 100,000 VLOOKUPs read Rates!$A$1:$B$50, and the
              100,000 IFs and 150 summary formulas read them (200,150 formulas)

  window_frames.py [--exe build/apps/tabulon/tabulon] [--cli build/apps/tabulon-cli/tabulon-cli]
                   [--books /tmp/tabulon_frames] [--keep] [--shot /tmp/frames_calculating.png]
Runs itself under xvfb-run (screen 1440x900x24, LIBGL_ALWAYS_SOFTWARE=1) when no display is set.
Not a test: it prints figures for a person to read.
"""
import argparse
import base64
import os
import shutil
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "apps", "tabulon", "tests"))
sys.path.insert(0, os.path.join(ROOT, "bench", "files"))
from window_session import window_session  # noqa: E402
import make_books  # noqa: E402

WIDTH, HEIGHT = 1440, 900
MOVES = ["ArrowDown", "ArrowRight", "ArrowUp", "ArrowLeft"]


def make(folder):
    os.makedirs(folder, exist_ok=True)
    books = {
        "small": lambda p: make_books.write_book(p, [("Sheet1", make_books.sums_rows(91))], []),
        "big": lambda p: make_books.write_book(p, [("Sheet1", make_books.sums_rows(1_000_000))], []),
        "mix": make_books.mix_book,
    }
    paths = {}
    for name, build in books.items():
        path = os.path.join(folder, name + ".xlsx")
        if not os.path.exists(path):
            print(f"writing {path}", file=sys.stderr)
            build(path)
        paths[name] = path
    return paths


class Window:
    def __init__(self, send, name):
        self.send = send
        self.name = name

    def inspect(self, reset=False):
        return self.send("ui.inspect", {"resetFrames": True} if reset else {})

    def wait_open(self, timeout=600):
        end = time.time() + timeout
        while time.time() < end:
            state = self.inspect()
            docs = state.get("documents") or []
            active = state.get("activeDocument")
            if (isinstance(active, int) and active < len(docs) and docs[active]["title"] == self.name
                    and state.get("grid") and state.get("calculating") is None):
                return state
            time.sleep(0.2)
        raise SystemExit(f"{self.name} did not open")

    def settle(self):
        """Until the queued input has been drawn and no recalculation runs."""
        time.sleep(0.3)
        while self.inspect().get("calculating") is not None:
            time.sleep(0.05)

    def idle_frames(self, moves=40):
        self.inspect(reset=True)
        for i in range(moves):
            self.send("ui.key", {"key": MOVES[i % 2 * 2]})  # down, up: the view stays where it is
            time.sleep(0.03)
        time.sleep(0.3)
        return self.inspect()["perf"]["frames"]

    def paging_frames(self, presses=10):
        self.inspect(reset=True)
        for key in ["PageDown"] * presses + ["PageUp"] * presses:
            self.send("ui.key", {"key": key})
            time.sleep(0.05)
        time.sleep(0.3)
        return self.inspect()["perf"]["frames"]

    def typing_frames(self, text="Quarterly figures, checked twice"):
        self.inspect(reset=True)
        for ch in text:
            self.send("ui.text", {"text": ch})
            time.sleep(0.03)
        time.sleep(0.2)
        frames = self.inspect()["perf"]["frames"]
        self.send("ui.key", {"key": "Escape"})  # nothing is entered: the book stays as it was
        self.settle()
        return frames

    def while_calculating(self, commit, shot=None):
        """Commits an entry by the given keys, keeps moving the selection until the results are
        in; the frames' figures and the ms until the value arrived."""
        logged = len(self.send("engine.journal"))
        self.inspect(reset=True)
        started = time.time()
        commit()
        seen, committed, i, shot_taken = False, False, 0, False
        while True:
            self.send("ui.key", {"key": MOVES[i % 4]})
            i += 1
            # The typed keys reach the cell a few frames later: the entry is in once it is logged.
            if not committed:
                committed = any(entry["command"] in ("cell.set", "range.fill")
                                for entry in self.send("engine.journal")[logged:])
            state = self.inspect()
            calculating = state.get("calculating")
            if calculating is not None:
                seen = True
                if shot and not shot_taken:
                    shot_taken = True
                    data = self.send("ui.screenshot")
                    with open(shot, "wb") as out:
                        out.write(base64.b64decode(data["base64"]))
                    print(f"  screenshot while calculating ({calculating} %): {shot}", file=sys.stderr)
            elif seen or committed:
                break
            elif time.time() - started > 30.0:
                raise SystemExit("the entry was never committed")
        arrived_ms = (time.time() - started) * 1000.0
        time.sleep(0.1)
        return self.inspect()["perf"]["frames"], arrived_ms, seen

    def type_entry(self, text, ctrl=False):
        self.send("ui.text", {"text": text})
        self.send("ui.key", {"key": "Enter", "ctrl": ctrl})


def show(label, frames, extra=""):
    print(f"{label:34} frames {frames['count']:5}  median {frames['medianMs']:7.2f} ms  p95 {frames['p95Ms']:7.2f} ms  "
          f"max {frames['maxMs']:7.2f} ms  cpu median {frames['cpuMedianMs']:6.2f} ms  p95 {frames['cpuP95Ms']:6.2f} ms{extra}")


def loadavg():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


def run_book(exe, cli, name, path, plan, shot):
    with window_session(exe, cli, path) as send:
        w = Window(send, os.path.basename(path))
        send("ui.resize", {"width": WIDTH, "height": HEIGHT})
        opened = time.time()
        state = w.wait_open()
        # The book named on the command line may open before the control port is announced:
        # this is only the wait after it.
        print(f"{name}: open and calculated {time.time() - opened:.1f} s after the first request "
              f"(window {state['window']}), load {loadavg()}")
        w.settle()
        show(f"{name} idle", w.idle_frames())
        show(f"{name} PageDown and PageUp", w.paging_frames())
        show(f"{name} typing into a cell", w.typing_frames())
        if plan:
            plan(w, name, shot)


def plan_big(w, name, shot):
    w.send("selection.set", {"range": "L1:L1000000"})
    w.settle()
    frames, arrived, seen = w.while_calculating(lambda: w.type_entry("=$A$1+ROW()", ctrl=True))
    show(f"{name} fill 1,000,000 formulas", frames, f"  values after {arrived:.0f} ms{'' if seen else ' (no wait seen)'}")
    check = w.send("cell.get", {"cell": "L1000000"})
    print(f"  L1000000 = {check.get('value')}")
    edit(w, f"{name} edit read by 1,000,001 formulas", "A1", "1000", ("L1000000", 1000 + 1_000_000), shot)


def edit(w, label, cell, entry, expect, shot):
    """The edit measured, then once more with a screenshot taken while it is calculating (the
    screenshot's own frame, read back and encoded, is left out of the first figures)."""
    for again, shot_now in ((False, None), (True, shot)):
        w.send("selection.set", {"range": cell})
        w.settle()
        frames, arrived, seen = w.while_calculating(lambda: w.type_entry(entry if not again else entry + "1"), shot_now)
        show(label + (" (with a screenshot)" if again else ""), frames,
             f"  value after {arrived:.0f} ms{'' if seen else ' (no wait seen)'}")
        if not again:
            sheet, _, ref = expect[0].rpartition("!")
            check = w.send("cell.get", {"cell": ref, **({"sheet": sheet} if sheet else {})})
            print(f"  {expect[0]} = {check.get('value')} (expected {expect[1]})")


def plan_mix(w, name, shot):
    w.send("sheet.activate", {"sheet": "Rates"})
    edit(w, f"{name} edit read by 200,150 formulas", "B1", "2", ("Data!E1", 2), shot)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--exe", default=os.path.join(ROOT, "build", "apps", "tabulon", "tabulon"))
    ap.add_argument("--cli", default=os.path.join(ROOT, "build", "apps", "tabulon-cli", "tabulon-cli"))
    ap.add_argument("--books", default="/tmp/tabulon_frames")
    ap.add_argument("--keep", action="store_true", help="keep the books for another run")
    ap.add_argument("--shot", default="/tmp/frames_calculating.png", help="screenshot taken while calculating")
    ap.add_argument("--only", nargs="*", choices=["small", "big", "mix"])
    args = ap.parse_args()
    if not os.environ.get("DISPLAY"):
        env = dict(os.environ, LIBGL_ALWAYS_SOFTWARE="1", GSETTINGS_BACKEND="memory")
        sys.exit(subprocess.call(["xvfb-run", "-a", "-s", f"-screen 0 {WIDTH}x{HEIGHT}x24", sys.executable,
                                  *sys.argv], env=env))
    made = not os.path.isdir(args.books)
    paths = make(args.books)
    print(f"load average before: {loadavg()}")
    try:
        plans = {"small": None, "big": plan_big, "mix": plan_mix}
        for name in args.only or plans:
            shot = args.shot.replace(".png", f"_{name}.png")
            run_book(args.exe, args.cli, name, paths[name], plans[name], shot)
    finally:
        if made and not args.keep:
            shutil.rmtree(args.books, ignore_errors=True)
    print(f"load average after: {loadavg()}")


if __name__ == "__main__":
    main()
