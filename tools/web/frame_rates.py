#!/usr/bin/env python3
"""Frame rate of every scene: the page in headless Chromium (software WebGL, 390 x 844 at pixel ratio 3)
beside the desktop window under Xvfb (540 x 1170), and a screenshot of each scene on the phone's screen in
build/web-test/<scene>.png. Prints a Markdown table. Numbers depend on the machine and its load.

Usage: tools/web/frame_rates.py [--page build/web-testing] [--desktop build/release/src/app/jollyport] [--seconds 8]
(the page built for testing, which alone takes ?scene: tools/web/finish_page.py --testing build/web build/web-testing)
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import play_test as pt  # noqa: E402

SCENES = ["Jollyport", "Dardos", "Boxing", "Skeeball", "Disparos", "Tarros", "Portero", "camelRace01",
          "WachAMole", "Gancho"]


def page_rate(page, scene, seconds):
    page.open(f"scene={scene}&seed=1", gate=None)
    page.wait_frame(30, limit=120)  # loaded and past its first frames
    f0, t0 = page.frame(), time.time()
    time.sleep(seconds)
    f1, t1 = page.frame(), time.time()
    page.screenshot(os.path.join(pt.OUT, f"{scene}.png"))
    return (f1 - f0) / (t1 - t0)


def desktop_rate(binary, scene, seconds, work):
    """Frames a second of the window, from two runs of different length (start-up taken out)."""
    def run(frames):
        t = time.time()
        r = subprocess.run(["xvfb-run", "-a", "-s", "-screen 0 1080x2340x24", binary, "--scene", scene, "--seed", "1",
                            "--window", "540x1170", "--frames", str(frames), "--data-dir", work],
                           stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        if r.returncode != 0:
            raise RuntimeError(f"the desktop program failed on {scene}: {r.stderr.strip()[-300:]}")
        return time.time() - t
    short, long_ = 30, 30 + int(60 * seconds)
    d = run(long_) - run(short)
    return (long_ - short) / d if d > 0 else float("nan")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--page", default=os.path.join(pt.ROOT, "build/web-testing"))
    ap.add_argument("--desktop", default=os.path.join(pt.ROOT, "build/release/src/app/jollyport"))
    ap.add_argument("--chromium", default=shutil.which("chromium") or "/usr/bin/chromium")
    ap.add_argument("--seconds", type=float, default=8)
    a = ap.parse_args()
    os.makedirs(pt.OUT, exist_ok=True)
    work = tempfile.mkdtemp(prefix="jp-frame-rates-")
    dt = None
    try:
        server = pt.serve(a.page)
        dt = pt.DevTools(a.chromium, os.path.join(work, "profile"))
        targets = dt.call("Target.getTargets", session=False)["targetInfos"]
        page_id = next(t["targetId"] for t in targets if t["type"] == "page")
        dt.session = dt.call("Target.attachToTarget", {"targetId": page_id, "flatten": True}, session=False)["sessionId"]
        for m in ("Page.enable", "Runtime.enable"):
            dt.call(m)
        dt.call("Emulation.setDeviceMetricsOverride", pt.PHONE)
        dt.call("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})
        page = pt.Page(dt, f"http://127.0.0.1:{server.server_address[1]}/")
        print("| scene | page, headless Chromium (fps) | desktop window, Xvfb (fps) |")
        print("|---|---|---|")
        for scene in SCENES:
            web = page_rate(page, scene, a.seconds)
            try:
                desk = f"{desktop_rate(a.desktop, scene, a.seconds, os.path.join(work, 'desktop-data')):.1f}"
            except RuntimeError as e:
                print(e, file=sys.stderr)
                desk = "failed"
            print(f"| {scene} | {web:.1f} | {desk} |", flush=True)
    finally:
        if dt and dt.proc.poll() is None:
            dt.proc.kill()
            dt.proc.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
