#!/usr/bin/env python3
"""Plays the web build in headless Chromium on a phone's screen and checks it against the desktop.

1. The desktop program plays the README's scripted road headless (seed 11, 3720 frames) and reports.
2. The page (build/web, served on 127.0.0.1) opens in Debian's Chromium, driven through the DevTools
   protocol, with a 390 x 844 screen at pixel ratio 3 and touch emulation, in test-drive mode (every frame
   1/60 s; the page runs a frame only when this driver lets it). Each tap of the script becomes a real
   touch on the object's place on the canvas, in the frame where the desktop's scripted input applies it.
3. The report the page prints must equal the desktop's (apart from the lines that name the drawing
   backend and the wall-clock time of the life recharge).
4. The page is loaded again: the saved lives and tickets must be those the first visit left.
A screenshot of the home menu is written to build/web-test/home.png.

Usage: tools/web/play_test.py --page build/web --desktop build/release/src/app/jollyport [--keep]
"""
import argparse
import base64
import fcntl
import functools
import http.server
import importlib.util
import json
import math
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SCRIPT = os.path.join(ROOT, "tests/app/fixture/road.script.json")
SEED, FRAMES = 11, 6000
PHONE = {"width": 390, "height": 844, "deviceScaleFactor": 3, "mobile": True}
OUT = os.path.join(ROOT, "build/web-test")


def fail(msg):
    print(f"test-web: FAILED: {msg}", flush=True)
    sys.exit(1)


class DevTools:
    """The DevTools protocol over a pipe (--remote-debugging-pipe): NUL-terminated JSON messages."""

    def __init__(self, chromium, profile):
        r_in, w_in = os.pipe()  # we write, Chromium reads on fd 3
        r_out, w_out = os.pipe()  # Chromium writes on fd 4, we read
        flags = ["--headless", "--no-sandbox", "--remote-debugging-pipe", f"--user-data-dir={profile}",
                 "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist",
                 "--autoplay-policy=no-user-gesture-required", "--no-first-run", "--no-default-browser-check",
                 "--disable-background-timer-throttling", "--disable-renderer-backgrounding",
                 "--window-size=390,844", "about:blank"]

        def fds():  # in the child: the pipe's ends on 3 and 4, by way of free numbers so neither clobbers
            a, b = fcntl.fcntl(r_in, fcntl.F_DUPFD, 10), fcntl.fcntl(w_out, fcntl.F_DUPFD, 10)
            os.dup2(a, 3)
            os.dup2(b, 4)

        self.proc = subprocess.Popen([chromium] + flags, preexec_fn=fds, close_fds=False, stdout=subprocess.DEVNULL,
                                     stderr=open(os.path.join(OUT, "chromium.log"), "w"))
        os.close(r_in)
        os.close(w_out)
        self.w = os.fdopen(w_in, "wb", buffering=0)
        self.r = os.fdopen(r_out, "rb", buffering=0)
        self.buf = b""
        self.next_id = 0
        self.events = []
        self.session = None

    def _read(self):
        while b"\0" not in self.buf:
            chunk = self.r.read(1 << 16)
            if not chunk:
                fail("Chromium closed the DevTools pipe (see build/web-test/chromium.log)")
            self.buf += chunk
        msg, self.buf = self.buf.split(b"\0", 1)
        return json.loads(msg)

    def call(self, method, params=None, session=True):
        self.next_id += 1
        msg = {"id": self.next_id, "method": method, "params": params or {}}
        if session and self.session:
            msg["sessionId"] = self.session
        self.w.write(json.dumps(msg).encode() + b"\0")
        while True:
            m = self._read()
            if m.get("id") == self.next_id:
                if "error" in m:
                    fail(f"{method}: {m['error']}")
                return m.get("result", {})
            if "method" in m:
                self.events.append(m)

    def pump(self):
        """Reads the events that have arrived (a cheap call answers after them)."""
        self.call("Runtime.evaluate", {"expression": "0"})

    def evaluate(self, expr):
        r = self.call("Runtime.evaluate", {"expression": expr, "returnByValue": True})
        if "exceptionDetails" in r:
            fail(f"page script {expr!r}: {r['exceptionDetails']}")
        return r["result"].get("value")

    def close(self):
        try:
            self.call("Browser.close", session=False)
        except SystemExit:
            pass
        try:
            self.proc.wait(10)
        except subprocess.TimeoutExpired:
            self.proc.kill()


class Page:
    def __init__(self, dt, url):
        self.dt = dt
        self.url = url
        self.console = []
        self.script = None

    def open(self, query, gate):
        dt = self.dt
        dt.events.clear()
        self.console = []
        # The gate is in place before the program's first frame (-1: open).
        if self.script:
            dt.call("Page.removeScriptToEvaluateOnNewDocument", {"identifier": self.script})
        src = f"window.jpGate = {-1 if gate is None else gate};"
        self.script = dt.call("Page.addScriptToEvaluateOnNewDocument", {"source": src})["identifier"]
        dt.call("Page.navigate", {"url": f"{self.url}?{query}"})

    def read_console(self):
        self.dt.pump()
        for m in self.dt.events:
            if m["method"] == "Runtime.consoleAPICalled":
                text = " ".join(str(a.get("value", "")) for a in m["params"]["args"])
                self.console.append(text)
            elif m["method"] == "Runtime.exceptionThrown":
                self.console.append("EXCEPTION " + json.dumps(m["params"]["exceptionDetails"])[:2000])
        self.dt.events.clear()
        for line in self.console:
            if line.startswith("EXCEPTION"):
                fail(f"the page threw: {line}")

    def frame(self):
        return self.dt.evaluate("typeof window.jpFrame === 'number' ? window.jpFrame : -1")

    def wait_frame(self, n, limit=600):
        start = time.time()
        while True:
            f = self.frame()
            if f >= n:
                return f
            if time.time() - start > limit:
                self.read_console()
                fail(f"the page did not reach frame {n} in {limit} s (at {f}); console: {self.console[-20:]}")
            time.sleep(0.02)

    def gate(self, n):
        self.dt.evaluate(f"window.jpGate = {n}")

    def point(self, path):
        v = self.dt.evaluate(f"Module.ccall('jp_object_page_point', 'string', ['string'], [{json.dumps(path)}])")
        if not v:
            fail(f"{path} is not on the page's screen")
        x, y = map(float, v.split())
        return x, y

    def touch(self, kind, x=None, y=None):
        pts = [] if kind in ("touchEnd", "touchCancel") else [{"x": x, "y": y, "id": 1, "radiusX": 1, "radiusY": 1}]
        self.dt.call("Input.dispatchTouchEvent", {"type": kind, "touchPoints": pts})

    def report(self, limit=600):
        start = time.time()
        while time.time() - start < limit:
            self.read_console()
            for line in self.console:
                if line.startswith("JOLLYPORT-REPORT "):
                    return json.loads(line[len("JOLLYPORT-REPORT "):])
            time.sleep(0.1)
        fail(f"no report from the page in {limit} s (at frame {self.frame()}); console: {self.console[-20:]}")

    def screenshot(self, file):
        r = self.dt.call("Page.captureScreenshot", {"format": "png"})
        with open(file, "wb") as f:
            f.write(base64.b64decode(r["data"]))


def first_frame_at(at):
    """The frame (engine frame count) whose start time reaches `at`, as the scripted input applies it."""
    return math.ceil(at * 60 - 1e-4) + 1


def normalised(report):
    r = json.loads(json.dumps(report))
    r.pop("window", None)
    # Lines that name the platform the run drew on (the headless desktop draws nothing).
    r["log"] = [l for l in r["log"] if not l.startswith("Drawing with")]
    # The life recharge clock is the wall clock at the moment a life was taken.
    r.get("saved", {}).get("protected", {}).pop("tUltimaRecarga", None)
    return r


def diff(a, b, path=""):
    if type(a) != type(b):
        return [f"{path}: {json.dumps(a)[:200]} != {json.dumps(b)[:200]}"]
    if isinstance(a, dict):
        out = []
        for k in sorted(set(a) | set(b)):
            if k not in a or k not in b:
                out.append(f"{path}/{k}: only in {'desktop' if k in a else 'page'}: {json.dumps(a.get(k, b.get(k)))[:200]}")
            else:
                out += diff(a[k], b[k], f"{path}/{k}")
        return out
    if isinstance(a, list):
        if len(a) != len(b):
            extra = [x for x in b if x not in a][:5], [x for x in a if x not in b][:5]
            return [f"{path}: {len(a)} items != {len(b)}; page only {extra[0]}, desktop only {extra[1]}"]
        out = []
        for i, (x, y) in enumerate(zip(a, b)):
            out += diff(x, y, f"{path}[{i}]")
        return out
    return [] if a == b else [f"{path}: {json.dumps(a)[:200]} != {json.dumps(b)[:200]}"]


def serve(directory):
    found = importlib.util.spec_from_file_location("serve", os.path.join(ROOT, "tools/web/serve.py"))
    mod = importlib.util.module_from_spec(found)
    found.loader.exec_module(mod)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(mod.Handler, directory=directory))
    server.quiet = True
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--page", default=os.path.join(ROOT, "build/web"))
    ap.add_argument("--desktop", default=os.path.join(ROOT, "build/release/src/app/jollyport"))
    ap.add_argument("--chromium", default=shutil.which("chromium") or "/usr/bin/chromium")
    a = ap.parse_args()
    os.makedirs(OUT, exist_ok=True)
    work = tempfile.mkdtemp(prefix="jp-web-test-")
    dt = None
    try:
        # 1. The desktop's road.
        desk_report = os.path.join(work, "desktop.json")
        subprocess.run([a.desktop, "--headless", "--seed", str(SEED), "--frames", str(FRAMES), "--script", SCRIPT,
                        "--data-dir", os.path.join(work, "desktop-data"), "--report", desk_report],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with open(desk_report) as f:
            desktop = json.load(f)

        # 2. The page's road, touch by touch.
        server = serve(a.page)
        url = f"http://127.0.0.1:{server.server_address[1]}/"
        dt = DevTools(a.chromium, os.path.join(work, "profile"))
        targets = dt.call("Target.getTargets", session=False)["targetInfos"]
        page_id = next(t["targetId"] for t in targets if t["type"] == "page")
        dt.session = dt.call("Target.attachToTarget", {"targetId": page_id, "flatten": True}, session=False)["sessionId"]
        for m in ("Page.enable", "Runtime.enable"):
            dt.call(m)
        dt.call("Emulation.setDeviceMetricsOverride", PHONE)
        dt.call("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})
        page = Page(dt, url)
        page.open(f"test-drive&seed={SEED}&frames={FRAMES}", gate=0)

        with open(SCRIPT) as f:
            script = json.load(f)
        started = time.time()
        shot_taken = False
        for e in script:
            if set(e) != {"at", "tap"} or not isinstance(e["tap"], str):
                fail(f"the road has an event this driver does not play: {e}")
            k = first_frame_at(e["at"])
            page.gate(k - 1)
            page.wait_frame(k - 1)
            if not shot_taken:
                page.screenshot(os.path.join(OUT, "home.png"))
                shot_taken = True
            print(f"test-web: frame {k - 1} ({time.time() - started:.0f} s): touching {e['tap']}", flush=True)
            x, y = page.point(e["tap"])
            page.touch("touchStart", x, y)
            page.gate(k)
            page.wait_frame(k)
            page.touch("touchEnd")
        page.gate(-1)  # the run ends itself after its frames
        web = page.report(limit=300)
        elapsed = time.time() - started
        differences = diff(normalised(desktop), normalised(web))
        with open(os.path.join(OUT, "page-report.json"), "w") as f:
            json.dump(web, f, indent=2)
        with open(os.path.join(OUT, "desktop-report.json"), "w") as f:
            json.dump(desktop, f, indent=2)
        if differences:
            fail("the page's report differs from the desktop's:\n  " + "\n  ".join(differences[:30]))
        print(f"test-web: the page played the road by touch in {elapsed:.0f} s; its report equals the desktop's",
              flush=True)

        # 3. The saves are kept: wait for the page's last write to IndexedDB, then visit again.
        deadline = time.time() + 30
        while dt.evaluate("jpSave.busy || jpSave.again") and time.time() < deadline:
            time.sleep(0.1)
        page.open(f"test-drive&seed={SEED}&frames=30", gate=None)
        again = page.report()
        before, after = web["saved"]["protected"], again["saved"]["protected"]
        recharge_due = time.time() >= before.get("tUltimaRecarga", 0) + 300
        for key in ("numTickets", "tuto_topos"):
            if after.get(key) != before.get(key):
                fail(f"after a reload the saved {key} is {after.get(key)}, not {before.get(key)}")
        if not recharge_due and after.get("numVidas") != before.get("numVidas"):
            fail(f"after a reload the saved lives are {after.get('numVidas')}, not {before.get('numVidas')}")
        record = web["saved"]["plain"].get("record_topos")
        if again["saved"]["plain"].get("record_topos") != record:
            fail(f"after a reload the whack-a-mole record is {again['saved']['plain'].get('record_topos')}, not {record}")
        print(f"test-web: after a reload the page keeps {after.get('numVidas')} lives and {after.get('numTickets')} "
              f"tickets", flush=True)
        dt.close()
        dt = None
        print("test-web: 2 passed, 0 failed", flush=True)
    finally:
        if dt and dt.proc.poll() is None:
            dt.proc.kill()
            dt.proc.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
