#!/usr/bin/env python3
"""Serves the web build (build/web) to a browser: gzip-compressed where the browser takes it, the .wasm
with its own type so it compiles while it downloads, and with validators (ETag, Last-Modified) and
no-cache, so a browser asks each time but a file it already holds comes back as a bodiless 304, and a
rebuilt file is fetched again. Once the page's service worker has kept a version, a visit asks for
nothing but the worker's script.

Usage: tools/web/serve.py [--dir build/web] [--port 8080] [--host 127.0.0.1]
Only this machine can reach 127.0.0.1; to play on a phone on the same network, give this machine's
address on that network with --host (a choice of yours: anyone on that network can then load the page).
A browser keeps the service worker (offline play, installing) only on https:// or on this machine.
"""
import argparse
import email.utils
import functools
import gzip
import hashlib
import http.server
import os
import sys
import threading

TYPES = {".wasm": "application/wasm", ".js": "text/javascript", ".data": "application/octet-stream",
         ".html": "text/html; charset=utf-8", ".webmanifest": "application/manifest+json",
         ".svg": "image/svg+xml", ".png": "image/png"}


class Counted:
    """The connection's output, counting the bytes sent (the play test weighs each visit with it)."""

    def __init__(self, out, server):
        self.out, self.server = out, server

    def write(self, b):
        with self.server.lock:
            self.server.sent += len(b)
        return self.out.write(b)

    def __getattr__(self, name):
        return getattr(self.out, name)


class Handler(http.server.SimpleHTTPRequestHandler):
    cache = {}  # (path, mtime, size) -> (etag, raw bytes, gzip bytes)
    cache_lock = threading.Lock()

    def setup(self):
        super().setup()
        with self.cache_lock:
            if not hasattr(self.server, "lock"):
                self.server.lock = threading.Lock()
                self.server.sent = 0
        self.wfile = Counted(self.wfile, self.server)

    def log_message(self, fmt, *args):
        if not getattr(self.server, "quiet", False):
            super().log_message(fmt, *args)

    def guess_type(self, path):
        return TYPES.get(os.path.splitext(path)[1], super().guess_type(path))

    def load(self, path, st):
        key = (path, st.st_mtime_ns, st.st_size)
        with self.cache_lock:
            hit = self.cache.get(key)
        if not hit:
            with open(path, "rb") as f:
                raw = f.read()
            hit = ('"' + hashlib.sha256(raw).hexdigest()[:24] + '"', raw, gzip.compress(raw, 9))
            with self.cache_lock:
                self.cache[key] = hit
        return hit

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            if not self.path.split("?", 1)[0].endswith("/"):
                return super().send_head()  # the redirect to the folder's address
            path = os.path.join(path, "index.html")
        if not os.path.isfile(path):
            self.send_error(404, "File not found")
            return None
        st = os.stat(path)
        etag, raw, packed = self.load(path, st)
        modified = email.utils.formatdate(st.st_mtime, usegmt=True)
        match = self.headers.get("If-None-Match")
        since = self.headers.get("If-Modified-Since")
        fresh = etag in [t.strip() for t in match.split(",")] if match else since == modified
        zipped = "gzip" in self.headers.get("Accept-Encoding", "")
        self.send_response(304 if fresh else 200)
        self.send_header("ETag", etag)
        self.send_header("Last-Modified", modified)
        self.send_header("Cache-Control", "no-cache")
        self.send_header("Vary", "Accept-Encoding")
        if fresh:
            self.end_headers()
            return None
        body = packed if zipped else raw
        self.send_header("Content-Type", self.guess_type(path))
        if zipped:
            self.send_header("Content-Encoding", "gzip")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)
        return None


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--dir", default="build/web")
    ap.add_argument("--port", type=int, default=8080)
    ap.add_argument("--host", default="127.0.0.1")
    ap.add_argument("--quiet", action="store_true")
    a = ap.parse_args()
    if not os.path.isfile(os.path.join(a.dir, "index.html")):
        sys.exit(f"serve: no page in {a.dir}: run make web first")
    server = http.server.ThreadingHTTPServer((a.host, a.port), functools.partial(Handler, directory=a.dir))
    server.quiet = a.quiet
    print(f"serving {a.dir} at http://{a.host}:{server.server_address[1]}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
