#!/usr/bin/env python3
"""The game window opens whole on screens of ordinary desktop sizes, under a virtual X display.

For each screen size: a fresh start fits the largest portrait window of the game's aspect on the screen;
a placement saved on a large screen is dropped on a smaller one it no longer fits; one that fits is kept.
Exits 77 (skipped) when Xvfb is missing. Usage: window_fit_test.py PATH/TO/jollyport
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

from virtual_display import start_display

SKIP = 77
SCREENS = [(1920, 1080), (1366, 768), (800, 600)]
ASPECT = 1125 / 2436


def run_window(binary, display, data, report, extra=()):
    env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy")
    env.pop("WAYLAND_DISPLAY", None)
    env.setdefault("ASAN_OPTIONS", "")
    env["ASAN_OPTIONS"] = env["ASAN_OPTIONS"] + ":detect_leaks=0"  # the GL driver leaks a little at unload
    cmd = [binary, "--scene", "demo.scene.json", "--frames", "5", "--data-dir", data, "--report", report, *extra]
    done = subprocess.run(cmd, env=env, capture_output=True, text=True, timeout=120)
    if done.returncode != 0:
        raise AssertionError(f"{' '.join(cmd)} exited {done.returncode}: {done.stderr}")
    with open(report) as f:
        return json.load(f)["window"]


def check_fits(win, w, h, label):
    x, y, ww, wh = win["x"], win["y"], win["width"], win["height"]
    assert x >= 0 and y >= 0 and x + ww <= w and y + wh <= h, f"{label}: window {win} leaves the {w}x{h} screen"
    assert abs(ww / wh - ASPECT) < 0.01, f"{label}: window {win} is not of the game's aspect"
    # The largest that fits: it touches the screen's height or width (less a title bar).
    assert wh >= h - 40 or ww >= w - 2, f"{label}: window {win} is smaller than the {w}x{h} screen allows"


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    binary = sys.argv[1]
    if not shutil.which("Xvfb"):
        print("Xvfb is not installed: skipped")
        return SKIP
    work = tempfile.mkdtemp(prefix="jp-window-")
    try:
        big_data = None
        for w, h in SCREENS:
            proc, display = start_display(w, h)
            try:
                data = os.path.join(work, f"{w}x{h}")
                report = os.path.join(work, f"{w}x{h}.json")
                first = run_window(binary, display, data, report)
                check_fits(first, w, h, f"{w}x{h} first start")
                if big_data is None:
                    big_data = data
                elif (w, h) == SCREENS[1]:
                    # The placement was saved: the next start opens the same.
                    again = run_window(binary, display, data, report)
                    assert again == first, f"{w}x{h}: saved placement {first} came back as {again}"
                else:
                    # A placement saved on the big screen does not fit this one: fitted afresh.
                    refit = run_window(binary, display, big_data, report)
                    check_fits(refit, w, h, f"{w}x{h} after a bigger screen")
                    # --window overrides the fit.
                    given = run_window(binary, display, os.path.join(work, "given"), report, ["--window", "270x585"])
                    assert (given["width"], given["height"]) == (270, 585), f"--window 270x585 gave {given}"
                print(f"{w}x{h}: window {first} fits")
            finally:
                proc.terminate()
                proc.wait(timeout=10)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
