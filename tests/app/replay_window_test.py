#!/usr/bin/env python3
"""A scripted session in the game window (under a virtual X display) is recorded; its replay headless, and
again in a window, ends with the same report: scenes, scores, tickets, saved values, analytics, time. A
second session, at the same time on a second display, is played with that display's own pointer (X test
events, as a mouse would send them) and replayed headless to the same report.

What only a window has is left out of the comparison: its placement (the report's "window" and the saved
window_* values, written as the window closes) and the line naming the GL driver. Exits 77 (skipped)
when Xvfb is missing. Usage: replay_window_test.py PATH/TO/jollyport
"""
import json
import os
import shutil
import subprocess
import sys
import ctypes
import tempfile
import threading
import time

from virtual_display import start_display

SKIP = 77

# Whack-a-mole from its tutorial: taps over the holes, a drag across them and a key held.
SCRIPT = [{"at": 1.0, "tap": "#Hud/Tutorial/Ok"}]
HOLES = [(x, y) for y in (700, 1000, 1300) for x in (250, 560, 870)]
for i in range(24):
    x, y = HOLES[(i * 4) % 9]
    SCRIPT.append({"at": round(1.5 + 0.25 * i, 2), "tap": [x, y]})
SCRIPT.append({"at": 8.0, "drag": {"from": [250, 700], "to": [870, 1300], "seconds": 0.4}})
SCRIPT.append({"at": 9.0, "key": "Space", "hold": 0.5})
FRAMES = 240
SCREEN = (1024, 768)
WINDOW = (270, 585)


class Pointer:
    """The display's own pointer, moved and clicked through the XTest extension."""

    def __init__(self, display):
        self.x11 = ctypes.CDLL("libX11.so.6")
        self.xtst = ctypes.CDLL("libXtst.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XFlush.argtypes = [ctypes.c_void_p]
        self.x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                                   ctypes.c_ulong]
        self.xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.dpy = self.x11.XOpenDisplay(display.encode())
        if not self.dpy:
            raise RuntimeError(f"cannot open display {display}")

    def move(self, x, y):
        self.xtst.XTestFakeMotionEvent(self.dpy, -1, int(x), int(y), 0)
        self.x11.XFlush(self.dpy)

    def button(self, down):
        self.xtst.XTestFakeButtonEvent(self.dpy, 1, 1 if down else 0, 0)
        self.x11.XFlush(self.dpy)

    def close(self):
        self.x11.XCloseDisplay(self.dpy)


def window_point(reference):
    """A point in reference units (origin bottom-left) on the game window, centred on the screen as a new
    window without a window manager is."""
    left, top = (SCREEN[0] - WINDOW[0]) // 2, (SCREEN[1] - WINDOW[1]) // 2
    return left + reference[0] * WINDOW[0] / 1125, top + (2436 - reference[1]) * WINDOW[1] / 2436


def environment(display):
    env = dict(os.environ, SDL_AUDIODRIVER="dummy")
    env.pop("WAYLAND_DISPLAY", None)
    env.pop("DISPLAY", None)
    if display:
        env["DISPLAY"] = display
    env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + ":detect_leaks=0"  # the GL driver leaks a little at unload
    return env


def run(binary, args, display=None):
    done = subprocess.run([binary, *args], env=environment(display), capture_output=True, text=True, timeout=300)
    if done.returncode != 0:
        raise AssertionError(f"{' '.join([binary, *args])} exited {done.returncode}: {done.stderr[-2000:]}")


def comparable(report):
    report = dict(report)
    report.pop("window", None)
    report["log"] = [line for line in report["log"] if not line.startswith("Drawing with ")]
    saved = json.loads(json.dumps(report["saved"]))
    for key in ("window_x", "window_y", "window_width", "window_height"):
        saved["plain"].pop(key, None)
    report["saved"] = saved
    return report


def differences(a, b):
    out = []
    for key in sorted(set(a) | set(b)):
        if key == "objects":
            oa, ob = a.get(key, {}), b.get(key, {})
            out += [f"objects[{k}]: {oa.get(k)} != {ob.get(k)}" for k in sorted(set(oa) | set(ob)) if oa.get(k) != ob.get(k)]
        elif a.get(key) != b.get(key):
            out.append(f"{key}: {json.dumps(a.get(key))[:400]} != {json.dumps(b.get(key))[:400]}")
    return out


def load(path):
    with open(path) as f:
        return json.load(f)


def played_by_hand(binary, display, tmp):
    """A session with the display's pointer: hovering, clicks over the holes and a held drag, while the
    game runs in its window. Returns the problems found."""
    try:
        pointer = Pointer(display)
    except OSError as e:
        print(f"no XTest here ({e}): the session by hand is not played")
        return []
    rec, played, headless = (os.path.join(tmp, n) for n in ("hand.replay.json", "hand.json", "hand_headless.json"))
    tutorial = os.path.join(tmp, "tutorial.script.json")
    with open(tutorial, "w") as f:
        json.dump(SCRIPT[:1], f)
    args = ["--window", f"{WINDOW[0]}x{WINDOW[1]}", "--scene", "WachAMole", "--seed", "9", "--frames", str(FRAMES),
            "--data-dir", os.path.join(tmp, "hand_data"), "--script", tutorial, "--record", rec, "--report", played]
    game = subprocess.Popen([binary, *args], env=environment(display), stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, text=True)
    try:
        # The analytics answer is logged once frames run (it comes at the next frame): clicks sent before
        # then would all land in the first frame, or on the bare screen.
        log = os.path.join(tmp, "hand_data", "jollyport.log")
        deadline = time.monotonic() + 120
        while game.poll() is None and time.monotonic() < deadline:
            if os.path.exists(log):
                with open(log, errors="replace") as f:
                    if "correctly initialized" in f.read():
                        break
            time.sleep(0.1)
        time.sleep(0.5)
        for i in range(16):
            if game.poll() is not None:
                break
            pointer.move(*window_point(HOLES[(i * 5) % 9]))
            time.sleep(0.08)
            pointer.button(True)
            if i % 4 == 3:
                # A held drag to the next hole.
                for k in range(1, 6):
                    a, b = HOLES[(i * 5) % 9], HOLES[(i * 5 + 1) % 9]
                    pointer.move(*window_point((a[0] + (b[0] - a[0]) * k / 5, a[1] + (b[1] - a[1]) * k / 5)))
                    time.sleep(0.03)
            time.sleep(0.06)
            pointer.button(False)
            time.sleep(0.2)
        _, err = game.communicate(timeout=300)
    finally:
        pointer.close()
        if game.poll() is None:
            game.kill()
    if game.returncode != 0:
        return [f"the session by hand exited {game.returncode}: {err[-2000:]}"]
    run(binary, ["--headless", "--replay", rec, "--report", headless])
    replay, a, b = load(rec), load(played), load(headless)
    problems = []
    if a.get("window", {}).get("width") != WINDOW[0]:
        problems.append(f"the window was not where the pointer clicked: {a.get('window')}")
    presses = sum(1 for e in replay["events"] if "press" in e)
    moves = sum(1 for e in replay["events"] if "move" in e)
    if presses < 2 or moves < 2:
        problems.append(f"the pointer's clicks did not reach the game: {presses} presses, {moves} moves recorded")
    problems += ["session by hand, headless replay: " + d for d in differences(comparable(a), comparable(b))]
    if not problems:
        points = a["objects"].get("Counter/ScoreBoard/Points", {}).get("text")
        print(f"by hand: {presses} presses and {moves} moves, {points} points: the same report replayed headless")
    return problems


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    binary = sys.argv[1]
    if not shutil.which("Xvfb"):
        print("Xvfb is not installed: skipped")
        return SKIP
    tmp = tempfile.mkdtemp(prefix="jp_replay_window_")
    xvfb, display = start_display(*SCREEN)
    # The session by hand moves its own display's pointer, so it plays at the same time as the scripted
    # one, on a second display.
    hand_xvfb, hand_display = start_display(*SCREEN)
    by_hand = {}

    def hand_session():
        try:
            by_hand["problems"] = played_by_hand(binary, hand_display, tmp)
        except Exception as e:  # reported with the rest
            by_hand["problems"] = [f"the session by hand failed: {e}"]

    hand = threading.Thread(target=hand_session)
    hand.start()
    try:
        script = os.path.join(tmp, "mole.script.json")
        with open(script, "w") as f:
            json.dump(SCRIPT, f)
        rec, played, headless, watched = (os.path.join(tmp, n) for n in ("s.replay.json", "played.json",
                                                                          "headless.json", "watched.json"))
        window = ["--window", f"{WINDOW[0]}x{WINDOW[1]}"]
        run(binary, [*window, "--scene", "WachAMole", "--seed", "4", "--frames", str(FRAMES), "--data-dir",
                     os.path.join(tmp, "data"), "--script", script, "--record", rec, "--report", played], display)
        run(binary, ["--headless", "--replay", rec, "--report", headless])
        run(binary, [*window, "--replay", rec, "--report", watched], display)

        replay, a, b, c = load(rec), load(played), load(headless), load(watched)
        failures = []
        # The window's own frame times, not the headless 1/60 s: the replay followed the recorded clock.
        steps = replay["steps"]
        if len(steps) != FRAMES or all(abs(s - 1 / 60) < 1e-12 for s in steps):
            failures.append(f"the recording's steps are not the window's own: {steps[:5]}...")
        if replay["services"] != "desktop" or replay["screen"] != list(WINDOW):
            failures.append(f"recorded as {replay['services']} on {replay['screen']}")
        if not any("press" in e for e in replay["events"]):
            failures.append("no press was recorded")
        if a["scene"] != "WachAMole" or a["frames"] != FRAMES:
            failures.append(f"the windowed session ended in {a['scene']} after {a['frames']} frames")
        failures += ["headless replay: " + d for d in differences(comparable(a), comparable(b))]
        failures += ["replay in a window: " + d for d in differences(comparable(a), comparable(c))]
        if not failures:
            points = a["objects"].get("Counter/ScoreBoard/Points", {}).get("text")
            print(f"{FRAMES} frames over {a['time']:.2f} s, {points} points: the same report replayed headless and in a window")
        hand.join()
        failures += by_hand["problems"]
        if failures:
            print("\n".join(failures))
            return 1
        return 0
    finally:
        hand.join()
        for x in (xvfb, hand_xvfb):
            x.kill()
            x.wait()
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
