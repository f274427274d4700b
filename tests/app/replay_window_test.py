#!/usr/bin/env python3
"""A scripted session in the game window (under a virtual X display) is recorded; its replay headless, and
again in a window, ends with the same report: scenes, scores, tickets, saved values, analytics, time.

What only a window has is left out of the comparison: its placement (the report's "window" and the saved
window_* values, written as the window closes) and the line naming the GL driver. Exits 77 (skipped)
when Xvfb is missing. Usage: replay_window_test.py PATH/TO/jollyport
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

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


def run(binary, args, display=None):
    env = dict(os.environ, SDL_AUDIODRIVER="dummy")
    env.pop("WAYLAND_DISPLAY", None)
    env.pop("DISPLAY", None)
    if display:
        env["DISPLAY"] = display
    env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + ":detect_leaks=0"  # the GL driver leaks a little at unload
    done = subprocess.run([binary, *args], env=env, capture_output=True, text=True, timeout=300)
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


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    binary = sys.argv[1]
    if not shutil.which("Xvfb"):
        print("Xvfb is not installed: skipped")
        return SKIP
    tmp = tempfile.mkdtemp(prefix="jp_replay_window_")
    xvfb, display = start_display(1024, 768)
    try:
        script = os.path.join(tmp, "mole.script.json")
        with open(script, "w") as f:
            json.dump(SCRIPT, f)
        rec, played, headless, watched = (os.path.join(tmp, n) for n in ("s.replay.json", "played.json",
                                                                          "headless.json", "watched.json"))
        window = ["--window", "270x585"]
        run(binary, [*window, "--scene", "WachAMole", "--seed", "4", "--frames", str(FRAMES), "--data-dir",
                     os.path.join(tmp, "data"), "--script", script, "--record", rec, "--report", played], display)
        run(binary, ["--headless", "--replay", rec, "--report", headless])
        run(binary, [*window, "--replay", rec, "--report", watched], display)

        with open(rec) as f:
            replay = json.load(f)
        with open(played) as f:
            a = json.load(f)
        with open(headless) as f:
            b = json.load(f)
        with open(watched) as f:
            c = json.load(f)
        failures = []
        # The window's own frame times, not the headless 1/60 s: the replay followed the recorded clock.
        steps = replay["steps"]
        if len(steps) != FRAMES or all(abs(s - 1 / 60) < 1e-12 for s in steps):
            failures.append(f"the recording's steps are not the window's own: {steps[:5]}...")
        if replay["services"] != "desktop" or replay["screen"] != [270, 585]:
            failures.append(f"recorded as {replay['services']} on {replay['screen']}")
        if not any("press" in e for e in replay["events"]):
            failures.append("no press was recorded")
        if a["scene"] != "WachAMole" or a["frames"] != FRAMES:
            failures.append(f"the windowed session ended in {a['scene']} after {a['frames']} frames")
        failures += ["headless replay: " + d for d in differences(comparable(a), comparable(b))]
        failures += ["replay in a window: " + d for d in differences(comparable(a), comparable(c))]
        if failures:
            print("\n".join(failures))
            return 1
        points = a["objects"].get("Counter/ScoreBoard/Points", {}).get("text")
        print(f"{FRAMES} frames over {a['time']:.2f} s, {points} points: the same report replayed headless and in a window")
        return 0
    finally:
        xvfb.kill()
        xvfb.wait()
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
