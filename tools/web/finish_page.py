#!/usr/bin/env python3
"""Finishes the web page after the link: the page (with the download sizes its loading bar weighs), the
web app manifest, the icons, and the service worker with this build's version and file list.

  tools/web/finish_page.py --src src/app/web --icons assets/icons --out build/web
  tools/web/finish_page.py --testing build/web build/web-testing

The second form makes the copy of a finished page built for testing (the only one whose address takes
the testing options ?frames, ?seed, ?scene, ?wall-clock-offset and ?test-drive); make test-web plays it.
"""
import argparse
import hashlib
import json
import os
import re
import shutil
import sys

ICONS = ["png/jollyport-32.png", "png/jollyport-256.png", "png/jollyport-512.png", "jollyport.svg"]
PROGRAM = ["jollyport.js", "jollyport.wasm", "jollyport.data"]


def fail(msg):
    sys.exit(f"finish_page: {msg}")


def page_files():
    return ["index.html", "manifest.webmanifest"] + PROGRAM + ["icons/" + os.path.basename(i) for i in ICONS]


def write_worker(src_dir, out):
    """sw.js: the version is a hash of every file it keeps, so any change makes a new one."""
    h = hashlib.sha256()
    for f in page_files():
        with open(os.path.join(out, f), "rb") as fh:
            h.update(f.encode() + b"\0" + hashlib.sha256(fh.read()).digest())
    with open(os.path.join(src_dir, "sw.js")) as fh:
        worker = fh.read()
    files = ["./"] + page_files()
    worker = worker.replace("'@VERSION@'", json.dumps(h.hexdigest()[:16])).replace("@FILES@", json.dumps(files))
    with open(os.path.join(out, "sw.js"), "w") as fh:
        fh.write(worker)


def finish(a):
    for f in PROGRAM:
        if not os.path.isfile(os.path.join(a.out, f)):
            fail(f"no {f} in {a.out}: link the page first")
    with open(os.path.join(a.src, "index.html")) as fh:
        page = fh.read()
    sizes = {"@WASM_BYTES@": os.path.getsize(os.path.join(a.out, "jollyport.wasm")),
             "@DATA_BYTES@": os.path.getsize(os.path.join(a.out, "jollyport.data"))}
    for k, v in sizes.items():
        if k not in page:
            fail(f"index.html has no {k}")
        page = page.replace(k, str(v))
    with open(os.path.join(a.out, "index.html"), "w") as fh:
        fh.write(page)
    shutil.copyfile(os.path.join(a.src, "manifest.webmanifest"), os.path.join(a.out, "manifest.webmanifest"))
    os.makedirs(os.path.join(a.out, "icons"), exist_ok=True)
    for i in ICONS:
        shutil.copyfile(os.path.join(a.icons, i), os.path.join(a.out, "icons", os.path.basename(i)))
    write_worker(a.src, a.out)


def testing_copy(src, dst, src_dir):
    if os.path.exists(dst):
        shutil.rmtree(dst)
    shutil.copytree(src, dst, copy_function=shutil.copyfile)
    script = os.path.join(dst, "jollyport.js")
    with open(script) as fh:
        text = fh.read()
    text, n = re.subn(r"\bjpTestingBuild\s*=\s*false\b", "jpTestingBuild=true", text)
    if n != 1:
        fail(f"{script} should set jpTestingBuild once, not {n} times")
    with open(script, "w") as fh:
        fh.write(text)
    write_worker(src_dir, dst)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    here = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    ap.add_argument("--src", default=os.path.join(here, "src/app/web"))
    ap.add_argument("--icons", default=os.path.join(here, "assets/icons"))
    ap.add_argument("--out")
    ap.add_argument("--testing", nargs=2, metavar=("PAGE", "COPY"))
    a = ap.parse_args()
    if a.testing:
        testing_copy(a.testing[0], a.testing[1], a.src)
    elif a.out:
        finish(a)
    else:
        fail("give --out DIR or --testing PAGE COPY")


if __name__ == "__main__":
    main()
