#!/usr/bin/env python3
"""Runs every scene generator of tools/scenes/ (make scenes).

  python3 tools/scenes/build_all.py            writes every generated scene and prefab into scenes/
  python3 tools/scenes/build_all.py --check    builds them in a scratch folder and fails, naming each
                                               file, when a committed one differs (a hand edit, or a
                                               generator changed without running it) or when a scene or
                                               prefab under scenes/ is written by no generator (one left
                                               behind by a renamed or removed generator)
  ... --check --root DIR                       checks the scenes/ of DIR instead of this repository's

A generator is any tools/scenes/*.py with a main(), other than this file and scene_lib.py; it writes
through scene_lib.write(), so the same bytes land under --out DIR when asked.
"""
import difflib
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
NOT_GENERATORS = {"build_all.py", "scene_lib.py"}
# Files of scenes/ kept by hand: the build table.
HAND_KEPT = {"scenes/build.json"}


def generators():
    return sorted(f for f in os.listdir(HERE) if f.endswith(".py") and f not in NOT_GENERATORS)


def run(script, out):
    done = subprocess.run([sys.executable, os.path.join(HERE, script), "--out", out], capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit(f"tools/scenes/{script} failed:\n{done.stdout}{done.stderr}")


def written(folder):
    for base, _, files in os.walk(folder):
        for f in files:
            yield os.path.relpath(os.path.join(base, f), folder)


def check(root):
    with tempfile.TemporaryDirectory(prefix="jp_scenes_") as out:
        stale = []
        generated = set()
        for script in generators():
            before = set(written(out))
            run(script, out)
            made = set(written(out)) - before
            if not made:
                sys.exit(f"tools/scenes/{script} wrote nothing")
            generated |= made
            for rel in sorted(made):
                fresh = open(os.path.join(out, rel), encoding="utf-8").read()
                committed_path = os.path.join(root, rel)
                committed = open(committed_path, encoding="utf-8").read() if os.path.exists(committed_path) else None
                if committed == fresh:
                    continue
                stale.append(rel)
                if committed is None:
                    print(f"{rel}: missing; tools/scenes/{script} writes it")
                    continue
                diff = list(difflib.unified_diff(committed.splitlines(), fresh.splitlines(), f"{rel} (committed)",
                                                 f"{rel} (from tools/scenes/{script})", lineterm="", n=1))
                print("\n".join(diff[:40]) + ("\n..." if len(diff) > 40 else ""))
        scenes = os.path.join(root, "scenes")
        for rel in sorted(os.path.join("scenes", f) for f in written(scenes) if f.endswith(".json")):
            rel = rel.replace(os.sep, "/")
            if rel not in generated and rel not in HAND_KEPT:
                stale.append(rel)
                print(f"{rel}: no generator writes it; remove it, or write it from a generator in tools/scenes/")
        if stale:
            print(f"\n{len(stale)} scene file(s) differ from their generator or have none: edit the generator, not "
                  "the file, then run `make scenes` and commit both.")
            return 1
        print(f"every generated scene matches its generator ({len(generators())} generators)")
        return 0


def main():
    args = sys.argv[1:]
    if "--check" in args:
        root = ROOT
        if "--root" in args:
            at = args.index("--root")
            if at + 1 >= len(args) or not os.path.isdir(args[at + 1]):
                sys.exit("build_all.py: --root needs a folder")
            root = args[at + 1]
        return check(root)
    for script in generators():
        run(script, ROOT)
    print(f"{len(generators())} generators run")
    return 0


if __name__ == "__main__":
    sys.exit(main())
