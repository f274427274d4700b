#!/usr/bin/env python3
"""Plays the web build in headless Chromium on a phone's screen and checks it against the desktop.

The page is the copy built for testing (tools/web/finish_page.py --testing), served on 127.0.0.1 by
tools/web/serve.py and opened in Debian's Chromium, driven through the DevTools protocol, with a 390 x 844
screen at pixel ratio 3, touch only, and the browser's own autoplay policy.

1. What the page downloads: at most 2.4 MB compressed, and fonts that hold every character of the text file.
2. The desktop program plays the README's scripted road headless (seed 11, 3720 frames) and reports; the
   page plays it in test-drive mode (every frame 1/60 s; the page runs a frame only when this driver lets
   it), each tap of the script a real touch on the object's place in the frame where the desktop's
   scripted input applies it. The two reports must be equal (apart from the lines that name the drawing
   backend and the wall-clock time of the life recharge). The page is loaded again: the saved lives and
   tickets must be those the first visit left.
3. A phone's first visit, in a fresh browser, playing in real time: nothing on the console while it loads;
   no sound before the first tap and sound measured at the speakers after it; a tap on Play just after
   closing Settings goes to Play, never to the closing panel's link; hidden for 5 s inside a booth, the
   page is silent and the booth paused when it shows again; Chromium finds the page installable; a
   second visit downloads under 50 KB; with the server gone, a reload still plays.
4. The shipped page (build/web) passes none of the testing options in its address to the program.
A screenshot of the home menu is written to build/web-test/home.png.

Usage: tools/web/play_test.py --page build/web-testing --desktop build/release/src/app/jollyport
       [--pack build/web-build/pack] [--shipped build/web] [--only download|road|phone|shipped]
"""
import argparse
import base64
import fcntl
import functools
import glob
import gzip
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
        # The browser's own autoplay policy: sound may start only from a user activation, as on a phone.
        flags = ["--headless", "--remote-debugging-pipe", f"--user-data-dir={profile}",
                 "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist",
                 "--no-first-run", "--no-default-browser-check", "--disable-quic", "--disable-sync",
                 "--disable-background-networking", "--disable-component-update",
                 "--disable-background-timer-throttling", "--window-size=390,844", "about:blank"]
        if os.geteuid() == 0:
            flags.insert(1, "--no-sandbox")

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
        self.troubles = []  # warnings and errors the browser or the page logged
        self.script = None

    def open(self, query, gate):
        dt = self.dt
        dt.events.clear()
        self.console = []
        self.troubles = []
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
                if m["params"]["type"] in ("warning", "error", "assert"):
                    self.troubles.append(f"console {m['params']['type']}: {text[:300]}")
            elif m["method"] == "Runtime.exceptionThrown":
                self.console.append("EXCEPTION " + json.dumps(m["params"]["exceptionDetails"])[:2000])
            elif m["method"] == "Log.entryAdded" and m["params"]["entry"]["level"] in ("warning", "error"):
                e = m["params"]["entry"]
                self.troubles.append(f"browser {e['level']} ({e.get('source')}): {e.get('text', '')[:300]} {e.get('url', '')}")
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
    # Where objects show depends on the screen's shape: the phone's is not quite the desktop's.
    for o in r.get("objects", {}).values():
        if isinstance(o, dict):
            o.pop("screen", None)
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
    server.lock = threading.Lock()
    server.sent = 0  # bytes sent, headers included (serve.py counts them)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def browser(chromium, profile):
    """A fresh Chromium on a phone's screen, touch only, attached to its one tab."""
    dt = DevTools(chromium, profile)
    targets = dt.call("Target.getTargets", session=False)["targetInfos"]
    dt.tab = next(t["targetId"] for t in targets if t["type"] == "page")
    dt.session = dt.call("Target.attachToTarget", {"targetId": dt.tab, "flatten": True}, session=False)["sessionId"]
    for m in ("Page.enable", "Runtime.enable", "Log.enable"):
        dt.call(m)
    dt.call("Emulation.setDeviceMetricsOverride", PHONE)
    dt.call("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})
    return dt


def check_download(page_dir, pack_dir):
    """1. The page's files as the server sends them, and the fonts the page packs."""
    limit = 2_400_000
    total = 0
    for base, _, files in os.walk(page_dir):
        for f in files:
            with open(os.path.join(base, f), "rb") as fh:
                total += len(gzip.compress(fh.read(), 9))
    if total > limit:
        fail(f"the page downloads {total / 1e6:.2f} MB compressed, more than {limit / 1e6:.1f} MB")
    fonts = sorted(glob.glob(os.path.join(pack_dir, "assets/fonts/*.ttf")))
    if not fonts:
        fail(f"no fonts packed in {pack_dir}/assets/fonts")
    python = "python3"
    if subprocess.run([python, "-c", "import fontTools"], capture_output=True).returncode != 0:
        python = "/usr/bin/python3"
    r = subprocess.run([python, os.path.join(ROOT, "tools/web/subset_fonts.py"), "--check", ROOT] + fonts,
                       capture_output=True, text=True)
    if r.returncode != 0:
        fail(f"the packed fonts miss characters of the text file: {r.stdout}{r.stderr}")
    print(f"test-web: the page downloads {total / 1e6:.2f} MB compressed; its {len(fonts)} fonts hold every "
          f"character of the text file ({sum(os.path.getsize(f) for f in fonts) // 1024} KB)", flush=True)


def road(a, page_dir, work):
    """2. The desktop's road and the page's, touch by touch, then a reload that keeps the saves."""
    desk_report = os.path.join(work, "desktop.json")
    subprocess.run([a.desktop, "--headless", "--seed", str(SEED), "--frames", str(FRAMES), "--script", SCRIPT,
                    "--data-dir", os.path.join(work, "desktop-data"), "--report", desk_report],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with open(desk_report) as f:
        desktop = json.load(f)

    server = serve(page_dir)
    url = f"http://127.0.0.1:{server.server_address[1]}/"
    dt = browser(a.chromium, os.path.join(work, "profile"))
    try:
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

        # The saves are kept: wait for the page's last write to IndexedDB, then visit again.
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
    finally:
        dt.close()
        server.shutdown()
        server.server_close()


class Phone(Page):
    """The page playing in real time, as a player meets it."""

    def wait(self, what, expr, limit=60):
        start = time.time()
        while time.time() - start < limit:
            if self.dt.evaluate(expr):
                return time.time() - start
            time.sleep(0.05)
        self.read_console()
        fail(f"{what} did not happen in {limit} s (at frame {self.frame()}); console: {self.console[-15:]}")

    def running(self, limit=120):
        """Loaded and playing: the loading screen gone and frames coming."""
        self.wait("the page's start", "typeof jpRunning !== 'undefined' && jpRunning && !document.getElementById('loading')", limit)
        f = self.frame()
        self.wait("a frame after the start", f"window.jpFrame > {f}", limit)

    def on_screen(self, path, limit=60):
        p = json.dumps(path)
        self.wait(f"{path} on screen", f"!!Module.ccall('jp_object_page_point', 'string', ['string'], [{p}])", limit)

    def frames_pass(self, n, limit=60):
        f = self.frame()
        self.wait(f"{n} frames", f"window.jpFrame >= {f + n}", limit)

    def settle(self, path, seconds=0.8):
        """Waits for the object to be on screen and its panel's opening to be over (real time and frames)."""
        self.on_screen(path)
        time.sleep(seconds)
        self.frames_pass(3)

    def tap(self, path):
        """A real touch on the object: down for one frame, then up."""
        x, y = self.point(path)
        self.touch("touchStart", x, y)
        self.frames_pass(1)
        self.touch("touchEnd")

    def sound(self):
        return self.dt.evaluate("jpSound.ctx ? jpSound.ctx.state : 'none'")

    def loudness(self, seconds):
        """The loudest root-mean-square level at the speakers over the next `seconds`, read every 20 ms."""
        self.dt.evaluate("""(function () {
          window.jpLoudest = 0;
          var m = jpSound.meter, buf = new Float32Array(m.fftSize);
          clearInterval(window.jpListening);
          window.jpListening = setInterval(function () {
            m.getFloatTimeDomainData(buf);
            var sum = 0;
            for (var i = 0; i < buf.length; i++) sum += buf[i] * buf[i];
            window.jpLoudest = Math.max(window.jpLoudest, Math.sqrt(sum / buf.length));
          }, 20);
        })()""")
        time.sleep(seconds)
        return self.dt.evaluate("clearInterval(window.jpListening), window.jpLoudest")


def phone_visit(a, page_dir, work):
    """3. A phone's first visit, then hidden, installed, visited again and offline."""
    server = serve(page_dir)
    url = f"http://127.0.0.1:{server.server_address[1]}/"
    dt = browser(a.chromium, os.path.join(work, "phone-profile"))
    try:
        page = Phone(dt, url)
        page.open("lang=en", gate=None)
        page.running()
        page.on_screen("#Menu/SettingsButton")
        page.frames_pass(3)
        page.read_console()
        if page.troubles:
            fail("the page's load logged:\n  " + "\n  ".join(page.troubles[:20]))
        # Links opened from here on are written down instead of opening a tab.
        dt.evaluate("window.jpOpened = []; window.open = function (u) { window.jpOpened.push(String(u)); return null; }")

        # Sound: none before the first tap, heard after it.
        if page.sound() == "running":
            fail("the sound ran before any tap")
        page.tap("#Menu/SettingsButton")
        waited = page.wait("the sound's start after the first tap", "jpSound.ctx && jpSound.ctx.state === 'running'", 10)
        level = page.loudness(2.0)
        if level < 0.003:
            fail(f"the sound runs after the first tap but nothing is heard (loudest level {level:.5f})")
        print(f"test-web: the first tap started the sound in {waited:.1f} s; loudest level {level:.3f}", flush=True)

        # The ghost tap: Play, right after closing Settings, lands under the closing panel's Instagram link.
        page.settle("#Menu/Settings/Close")
        play = page.point("#Menu/Play")
        page.tap("#Menu/Settings/Close")
        page.frames_pass(1)
        if not page.dt.evaluate("!!Module.ccall('jp_object_page_point', 'string', ['string'], ['#Menu/Settings/Instagram'])"):
            fail("the settings panel closed before the tap that should land on it")
        page.touch("touchStart", *play)
        page.frames_pass(1)
        page.touch("touchEnd")
        page.on_screen("#Menu/Booths/topos", limit=30)
        opened = dt.evaluate("window.jpOpened")
        if opened:
            fail(f"a tap on Play just after closing Settings opened {opened}")
        print("test-web: a tap on Play just after closing Settings went to Play and opened no link", flush=True)

        # Hidden inside a booth: silent at once and for as long as it is hidden, paused when it shows.
        page.settle("#Menu/Booths/topos")
        page.tap("#Menu/Booths/topos")
        page.settle("#Hud/Tutorial/Ok", seconds=1.5)
        page.tap("#Hud/Tutorial/Ok")
        page.wait("the tutorial's close", "!Module.ccall('jp_object_page_point', 'string', ['string'], ['#Hud/Tutorial/Ok'])", 10)
        page.frames_pass(6)
        if dt.evaluate("!!Module.ccall('jp_object_page_point', 'string', ['string'], ['#Hud/Pause'])"):
            fail("the booth shows its pause panel before the page was hidden")
        other = dt.call("Target.createTarget", {"url": "about:blank"}, session=False)["targetId"]
        dt.call("Target.activateTarget", {"targetId": other}, session=False)
        page.wait("the page hidden behind another tab", "document.visibilityState === 'hidden'", 10)
        page.wait("the sound's pause", "jpSound.ctx.state !== 'running'", 2)
        clock = dt.evaluate("jpSound.ctx.currentTime")
        time.sleep(5)
        if dt.evaluate("jpSound.ctx.state") == "running" or dt.evaluate("jpSound.ctx.currentTime") != clock:
            fail("the sound went on while the page was hidden")
        dt.call("Target.activateTarget", {"targetId": dt.tab}, session=False)
        dt.call("Target.closeTarget", {"targetId": other}, session=False)
        page.wait("the page shown again", "document.visibilityState === 'visible'", 10)
        page.frames_pass(3)
        page.on_screen("#Hud/Pause", limit=5)
        page.wait("the sound back once the page shows", "jpSound.ctx.state === 'running'", 5)
        print("test-web: hidden for 5 s in a booth the page was silent, and the booth was paused on return",
              flush=True)

        # Installable, and kept by its service worker.
        errors = dt.call("Page.getInstallabilityErrors").get("installabilityErrors", [])
        if errors:
            fail(f"Chromium does not find the page installable: {errors}")
        r = dt.call("Runtime.evaluate", {"expression": "navigator.serviceWorker.ready.then(function () { return 1; })",
                                         "awaitPromise": True, "returnByValue": True, "timeout": 60000})
        if r.get("result", {}).get("value") != 1:
            fail(f"the service worker did not become active: {r}")
        first = server.sent
        with server.lock:
            server.sent = 0
        page.open("lang=en", gate=None)
        page.running()
        page.on_screen("#Menu/SettingsButton")
        second = server.sent
        if second >= 50_000:
            fail(f"a second visit downloaded {second} bytes")
        print(f"test-web: Chromium finds the page installable; the first visit downloaded {first / 1e6:.2f} MB, "
              f"the second {second / 1000:.1f} KB", flush=True)

        server.shutdown()
        server.server_close()
        server = None
        page.open("lang=en", gate=None)
        page.running()
        page.on_screen("#Menu/SettingsButton")
        page.frames_pass(5)
        page.read_console()
        print("test-web: with the server gone, a reload still plays", flush=True)
    finally:
        dt.close()
        if server:
            server.shutdown()
            server.server_close()


def shipped_page(a, work):
    """4. The shipped page takes no testing option from its address."""
    server = serve(a.shipped)
    dt = browser(a.chromium, os.path.join(work, "shipped-profile"))
    try:
        page = Phone(dt, f"http://127.0.0.1:{server.server_address[1]}/")
        page.open("frames=20&test-drive&wall-clock-offset=3600&seed=3&scene=Dardos&lang=es", gate=None)
        page.running()
        page.on_screen("#Menu/SettingsButton")
        args = dt.evaluate("Module.arguments.join(' ')")
        if args != "--lang es":
            fail(f"the shipped page passed the program {args!r} from its address")
        page.frames_pass(30)
        if dt.evaluate("Module.jpExitCode !== undefined"):
            fail("the shipped page ended after the address's ?frames")
        print("test-web: the shipped page ignores the testing options of its address", flush=True)
    finally:
        dt.close()
        server.shutdown()
        server.server_close()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--page", default=os.path.join(ROOT, "build/web-testing"))
    ap.add_argument("--pack", default=os.path.join(ROOT, "build/web-build/pack"))
    ap.add_argument("--desktop", default=os.path.join(ROOT, "build/release/src/app/jollyport"))
    ap.add_argument("--chromium", default=shutil.which("chromium") or "/usr/bin/chromium")
    ap.add_argument("--shipped", default=os.path.join(ROOT, "build/web"), help="the page as shipped")
    ap.add_argument("--only", choices=["download", "road", "phone", "shipped"], help="run one part of the test")
    a = ap.parse_args()
    os.makedirs(OUT, exist_ok=True)
    work = tempfile.mkdtemp(prefix="jp-web-test-")
    parts = [("download", lambda: check_download(a.page, a.pack)), ("road", lambda: road(a, a.page, work)),
             ("phone", lambda: phone_visit(a, a.page, work)), ("shipped", lambda: shipped_page(a, work))]
    try:
        ran = 0
        for name, run in parts:
            if a.only in (None, name):
                run()
                ran += 1
        print(f"test-web: {ran} passed, 0 failed", flush=True)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
