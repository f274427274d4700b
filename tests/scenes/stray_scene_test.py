#!/usr/bin/env python3
"""build_all.py --check fails on a scene file that no generator writes, naming it and only it.

A copy of the repository's scenes/ with one prefab no generator writes (as a renamed generator leaves its
old output behind) must fail the check; the copy as it is must pass.
"""
import os
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
BUILD_ALL = os.path.join(ROOT, "tools", "scenes", "build_all.py")


def check(root):
    done = subprocess.run([sys.executable, BUILD_ALL, "--check", "--root", root], capture_output=True, text=True)
    return done.returncode, done.stdout + done.stderr


def main():
    with tempfile.TemporaryDirectory(prefix="jp_stray_") as root:
        shutil.copytree(os.path.join(ROOT, "scenes"), os.path.join(root, "scenes"))
        status, out = check(root)
        if status != 0:
            print("the copy of scenes/ as it is should pass:\n" + out)
            return 1
        stray = os.path.join(root, "scenes", "prefabs", "old_booth", "stray.json")
        os.makedirs(os.path.dirname(stray))
        shutil.copy(os.path.join(ROOT, "scenes", "prefabs", "hud.json"), stray)
        status, out = check(root)
        named = [line for line in out.splitlines() if "no generator writes it" in line]
        if status != 1 or named != [
                "scenes/prefabs/old_booth/stray.json: no generator writes it; remove it, or write it from a "
                "generator in tools/scenes/"]:
            print(f"a stray prefab should fail the check, named alone (status {status}):\n" + out)
            return 1
    print("a scene file no generator writes fails the check")
    return 0


if __name__ == "__main__":
    sys.exit(main())
