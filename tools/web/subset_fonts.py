#!/usr/bin/env python3
"""Cuts the page's fonts down to the characters the game can show: every character of the text file
(assets/Textos.csv), of the scenes and of the program's own strings, and the common Latin, Cyrillic and
punctuation blocks around them, so that a text added later in those scripts still draws. The desktop keeps
the whole fonts. Fails, naming it, when a character of the text file is not in a font.

Usage: tools/web/subset_fonts.py SOURCE_ROOT FONT.ttf...   (each font is rewritten in place)
       tools/web/subset_fonts.py --check SOURCE_ROOT FONT.ttf...   (only checks the text file's characters)
"""
import csv
import glob
import io
import logging
import os
import sys

from fontTools import subset
from fontTools.ttLib import TTFont

BLOCKS = [(0x20, 0x7E), (0xA0, 0x17F), (0x400, 0x45F), (0x2010, 0x2027), (0x2030, 0x203A), (0x20AC, 0x20AC)]


def text_file_chars(root):
    out = set()
    with open(os.path.join(root, "assets/Textos.csv"), encoding="utf-8") as f:
        for row in csv.reader(f):
            for cell in row[1:]:
                out.update(cell)
    return {c for c in out if c.isprintable() or c == " "}


def shown_chars(root):
    chars = set(text_file_chars(root))
    for pattern in ("scenes/**/*.json", "src/**/*.cpp", "src/**/*.h"):
        for p in glob.glob(os.path.join(root, pattern), recursive=True):
            with open(p, encoding="utf-8") as f:
                chars.update(c for c in f.read() if ord(c) > 0x7E and c.isprintable())
    for lo, hi in BLOCKS:
        chars.update(chr(u) for u in range(lo, hi + 1))
    return chars


def main():
    args = sys.argv[1:]
    check = bool(args) and args[0] == "--check"
    if check:
        args = args[1:]
    if len(args) < 2:
        sys.exit(__doc__)
    root, fonts = args[0], args[1:]
    logging.getLogger("fontTools").setLevel(logging.ERROR)  # tables it drops on purpose
    needed = text_file_chars(root)
    wanted = {ord(c) for c in shown_chars(root)}
    for path in fonts:
        font = TTFont(path)
        cmap = font.getBestCmap()
        missing = sorted(c for c in needed if ord(c) not in cmap and not c.isspace())
        if missing:
            sys.exit(f"subset_fonts: {path} has no glyph for {''.join(missing)!r} of assets/Textos.csv")
        if check:
            continue
        options = subset.Options()
        options.layout_features = ["*"]
        options.name_IDs = ["*"]
        options.notdef_outline = True
        sub = subset.Subsetter(options)
        sub.populate(unicodes=sorted(u for u in wanted if u in cmap))
        sub.subset(font)
        buf = io.BytesIO()
        font.save(buf)
        with open(path, "wb") as f:
            f.write(buf.getvalue())


if __name__ == "__main__":
    main()
