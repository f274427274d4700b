#!/usr/bin/env python3
"""Writes the application icon: assets/icons/jollyport.svg and its PNGs in the desktop's icon sizes.

The icon is a striped fairground tent under a flag on a night-purple tile. The same shape list gives
the SVG and the PNGs (drawn here with supersampling), so no SVG tool is needed. Standard library only:
python3 tools/make_icon.py
"""
import math
import struct
import zlib
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
OUT = ROOT / "assets" / "icons"
SIZES = [16, 24, 32, 48, 64, 128, 256, 512]
UNIT = 256  # shapes are given on a 256 x 256 canvas

RED, CREAM, GOLD, NIGHT, DOOR = "#e23b3b", "#fff4e0", "#ffd84a", "#2b1463", "#1b0d3d"


def rounded_rect(x0, y0, x1, y1, r, color):
    return ("rrect", (x0, y0, x1, y1, r), color)


def polygon(points, color):
    return ("poly", [(round(x, 2), round(y, 2)) for x, y in points], color)


def circle(cx, cy, r, color):
    return ("circle", (cx, cy, r), color)


def shapes():
    out = [rounded_rect(8, 8, 248, 248, 52, NIGHT)]
    # A few stars.
    for cx, cy, r in [(44, 52, 4), (212, 46, 5), (196, 92, 3), (60, 104, 3)]:
        out.append(circle(cx, cy, r, CREAM))
    # Tent body: five upright stripes.
    x0, x1, y0, y1 = 58, 198, 138, 214
    w = (x1 - x0) / 5
    for i in range(5):
        out.append(polygon([(x0 + i * w, y0), (x0 + (i + 1) * w, y0), (x0 + (i + 1) * w, y1), (x0 + i * w, y1)],
                           RED if i % 2 == 0 else CREAM))
    # The door: an arch.
    out.append(polygon([(110, 176), (146, 176), (146, 214), (110, 214)], DOOR))
    out.append(circle(128, 176, 18, DOOR))
    # Roof: a fan of seven stripes from the peak.
    apex, bx0, bx1, by = (128, 46), 40, 216, 140
    n = 7
    for i in range(n):
        a = bx0 + (bx1 - bx0) * i / n
        b = bx0 + (bx1 - bx0) * (i + 1) / n
        out.append(polygon([apex, (a, by), (b, by)], RED if i % 2 == 0 else CREAM))
    # Scalloped gold rim under the roof.
    out.append(polygon([(40, 136), (216, 136), (216, 148), (40, 148)], GOLD))
    for i in range(8):
        out.append(circle(51 + i * 22, 148, 11, GOLD))
    # Flag on the peak.
    out.append(polygon([(126, 18), (130, 18), (130, 48), (126, 48)], CREAM))
    out.append(polygon([(130, 19), (162, 28), (130, 37)], GOLD))
    return out


def svg(shape_list):
    parts = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{UNIT}" height="{UNIT}" viewBox="0 0 {UNIT} {UNIT}">']
    for kind, g, color in shape_list:
        if kind == "rrect":
            x0, y0, x1, y1, r = g
            parts.append(f'<rect x="{x0}" y="{y0}" width="{x1 - x0}" height="{y1 - y0}" rx="{r}" fill="{color}"/>')
        elif kind == "circle":
            parts.append(f'<circle cx="{g[0]}" cy="{g[1]}" r="{g[2]}" fill="{color}"/>')
        else:
            pts = " ".join(f"{x:g},{y:g}" for x, y in g)
            parts.append(f'<polygon points="{pts}" fill="{color}"/>')
    parts.append("</svg>")
    return "\n".join(parts) + "\n"


def inside(kind, g, x, y):
    if kind == "circle":
        return (x - g[0]) ** 2 + (y - g[1]) ** 2 <= g[2] ** 2
    if kind == "rrect":
        x0, y0, x1, y1, r = g
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    hit = False
    n = len(g)
    for i in range(n):
        (ax, ay), (bx, by) = g[i], g[(i + 1) % n]
        if (ay > y) != (by > y) and x < ax + (y - ay) * (bx - ax) / (by - ay):
            hit = not hit
    return hit


def bbox(kind, g):
    if kind == "circle":
        return g[0] - g[2], g[1] - g[2], g[0] + g[2], g[1] + g[2]
    if kind == "rrect":
        return g[0], g[1], g[2], g[3]
    xs, ys = [p[0] for p in g], [p[1] for p in g]
    return min(xs), min(ys), max(xs), max(ys)


def rgb(color):
    return tuple(int(color[i:i + 2], 16) / 255 for i in (1, 3, 5))


def raster(shape_list, size):
    ss = 4 if size <= 128 else 2
    n = size * ss
    scale = UNIT / n
    # Per sample: the colour of the topmost shape covering it (painter's order), or none.
    cover = [None] * (n * n)
    for index, (kind, g, color) in enumerate(shape_list):
        bx0, by0, bx1, by1 = bbox(kind, g)
        i0, i1 = max(0, int(bx0 / scale)), min(n, int(math.ceil(bx1 / scale)) + 1)
        j0, j1 = max(0, int(by0 / scale)), min(n, int(math.ceil(by1 / scale)) + 1)
        for j in range(j0, j1):
            y = (j + 0.5) * scale
            row = j * n
            for i in range(i0, i1):
                if inside(kind, g, (i + 0.5) * scale, y):
                    cover[row + i] = index
    colors = [rgb(c) for _, _, c in shape_list]
    pixels = bytearray()
    for py in range(size):
        pixels.append(0)  # PNG filter: none
        for px in range(size):
            r = gg = b = a = 0.0
            for sj in range(ss):
                row = (py * ss + sj) * n + px * ss
                for si in range(ss):
                    k = cover[row + si]
                    if k is not None:
                        c = colors[k]
                        r += c[0]
                        gg += c[1]
                        b += c[2]
                        a += 1
            if a:
                pixels += bytes((round(255 * r / a), round(255 * gg / a), round(255 * b / a), round(255 * a / (ss * ss))))
            else:
                pixels += b"\0\0\0\0"
    return bytes(pixels)


def png(size, raw):
    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def main():
    shape_list = shapes()
    (OUT / "png").mkdir(parents=True, exist_ok=True)
    (OUT / "jollyport.svg").write_text(svg(shape_list), encoding="utf-8")
    for size in SIZES:
        (OUT / "png" / f"jollyport-{size}.png").write_bytes(png(size, raster(shape_list, size)))
    print(f"wrote {OUT.relative_to(ROOT)}/jollyport.svg and {len(SIZES)} PNGs")


if __name__ == "__main__":
    main()
