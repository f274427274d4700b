#!/usr/bin/env python3
"""Fails when game code includes a header of a library only the engine may see.

  engine_fence.py SRC_DIR

Every .h and .cpp file under SRC_DIR outside SRC_DIR/platform may include, in angle brackets, only the
standard library (<vector>, <cstdint>: no dot, no folder), glm and nlohmann/json, which are part of the
layers' own interfaces; SDL, OpenGL, epoxy, Bullet, SQLite, libsodium, stb and every other library stay
behind src/platform. An include in quotes must name a file of SRC_DIR, so a library's header cannot come in
that way either. Each offence is printed as FILE:LINE with the include and the status is 1.
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
SHARED = ("glm/", "nlohmann/")
# Files that must reach a library outside src/platform, and why.
EXCEPTIONS = {
    # The browser page's program entry, as main.cpp is the desktop's: it hands the frame loop to the
    # browser and is built only for the web.
    "app/web_main.cpp": {"emscripten.h"},
}


def allowed_angle(header):
    return ("." not in header and "/" not in header) or header.startswith(SHARED)


def offences(src):
    for base, dirs, files in os.walk(src):
        rel_base = os.path.relpath(base, src)
        if rel_base == "platform" or rel_base.startswith("platform" + os.sep):
            dirs[:] = []
            continue
        dirs.sort()
        for name in sorted(files):
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(base, name)
            rel = os.path.relpath(path, src).replace(os.sep, "/")
            with open(path, encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    kind, header = m.groups()
                    if header in EXCEPTIONS.get(rel, ()):
                        continue
                    if kind == "<" and not allowed_angle(header):
                        yield f"{rel}:{number}: includes <{header}>, a library only src/platform may see"
                    elif kind == '"' and not (os.path.exists(os.path.join(src, header))
                                              or os.path.exists(os.path.join(base, header))):
                        yield f"{rel}:{number}: includes \"{header}\", which is no file of src/"


def main():
    if len(sys.argv) != 2 or not os.path.isdir(sys.argv[1]):
        sys.exit("usage: engine_fence.py SRC_DIR")
    found = list(offences(sys.argv[1]))
    for line in found:
        print(line)
    if found:
        print(f"{len(found)} include(s) reach past the engine: use the platform layer's own interface instead")
        return 1
    print("no game file includes a library header")
    return 0


if __name__ == "__main__":
    sys.exit(main())
