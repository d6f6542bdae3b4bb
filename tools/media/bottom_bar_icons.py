#!/usr/bin/env python3
"""Draws the editor bottom bar's 14 icons as 64 x 64 white-on-transparent PNGs.

Run from the repository root: python3 tools/media/bottom_bar_icons.py media/editor
The pictures are plain shapes (triangles, bars, arrows, rings) so they read at
20 px; the files are committed, the script is how they were made.
"""
import math
import struct
import sys
import zlib
from pathlib import Path

SIZE = 64


def inside_polygon(x, y, points):
    hit = False
    j = len(points) - 1
    for i, (xi, yi) in enumerate(points):
        xj, yj = points[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            hit = not hit
        j = i
    return hit


def poly(*points):
    return lambda x, y: inside_polygon(x, y, points)


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def ring(cx, cy, r0, r1, gap=None):
    def shape(x, y):
        d = math.hypot(x - cx, y - cy)
        if not (r0 <= d <= r1):
            return False
        if gap is None:
            return True
        angle = math.degrees(math.atan2(cy - y, x - cx)) % 360
        return not (gap[0] <= angle <= gap[1])
    return shape


def disc(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) <= r


def union(*shapes):
    return lambda x, y: any(s(x, y) for s in shapes)


def minus(a, b):
    return lambda x, y: a(x, y) and not b(x, y)


def arrow(x0, y0, x1, y1, width=5, head=12):
    dx, dy = x1 - x0, y1 - y0
    length = math.hypot(dx, dy)
    ux, uy = dx / length, dy / length
    nx, ny = -uy, ux
    bx, by = x1 - ux * head, y1 - uy * head
    shaft = poly((x0 + nx * width / 2, y0 + ny * width / 2), (bx + nx * width / 2, by + ny * width / 2),
                 (bx - nx * width / 2, by - ny * width / 2), (x0 - nx * width / 2, y0 - ny * width / 2))
    tip = poly((x1, y1), (bx + nx * head * 0.7, by + ny * head * 0.7), (bx - nx * head * 0.7, by - ny * head * 0.7))
    return union(shaft, tip)


def lens(cx, cy, half_width, half_height):
    # The almond of an eye: the overlap of two discs above and below.
    r = (half_width ** 2 + half_height ** 2) / (2 * half_height)
    return lambda x, y: math.hypot(x - cx, y - (cy + r - half_height)) <= r and \
        math.hypot(x - cx, y - (cy - r + half_height)) <= r


speaker = poly((10, 24), (22, 24), (36, 12), (36, 52), (22, 40), (10, 40))

ICONS = {
    "play.png": poly((18, 10), (54, 32), (18, 54)),
    "pause.png": union(rect(16, 12, 27, 52), rect(37, 12, 48, 52)),
    "stop.png": rect(14, 14, 50, 50),
    "rewind.png": union(rect(10, 14, 16, 50), poly((50, 14), (50, 50), (18, 32))),
    "fullScreen.png": union(poly((8, 8), (26, 8), (8, 26)), poly((56, 8), (38, 8), (56, 26)),
                            poly((8, 56), (26, 56), (8, 38)), poly((56, 56), (38, 56), (56, 38)),
                            minus(rect(18, 18, 46, 46), rect(22, 22, 42, 42))),
    "sound.png": union(speaker, ring(36, 32, 10, 14, (60, 300)), ring(36, 32, 18, 22, (60, 300))),
    "nosound.png": union(speaker, arrow(42, 22, 58, 42, 4, 1), arrow(58, 22, 42, 42, 4, 1)),
    "gizmo_move.png": union(arrow(32, 32, 32, 6), arrow(32, 32, 32, 58), arrow(32, 32, 6, 32), arrow(32, 32, 58, 32)),
    "gizmo_rotate.png": union(ring(32, 32, 16, 22, (70, 110)), poly((36, 4), (36, 22), (48, 13))),
    "gizmo_scale.png": union(minus(rect(8, 24, 40, 56), rect(12, 28, 36, 52)), arrow(26, 38, 56, 8)),
    "gizmo_copy.png": union(minus(rect(8, 8, 40, 40), rect(12, 12, 36, 36)), rect(24, 24, 56, 56)),
    "gizmo_smart_copy.png": union(minus(rect(8, 8, 40, 40), rect(12, 12, 36, 36)),
                                  minus(rect(24, 24, 56, 56), poly((40, 28), (52, 40), (40, 52), (28, 40)))),
    "gizmo_vertex.png": union(disc(12, 52, 6), disc(52, 52, 6), disc(32, 12, 6),
                              arrow(12, 52, 52, 52, 3, 1), arrow(12, 52, 32, 12, 3, 1), arrow(52, 52, 32, 12, 3, 1)),
    "eye.png": union(minus(lens(32, 32, 28, 18), lens(32, 32, 24, 14)), disc(32, 32, 9)),
}


def render(shape):
    # 4 x 4 samples a pixel, so edges are smooth at small sizes.
    rows = []
    for py in range(SIZE):
        row = bytearray([0])
        for px in range(SIZE):
            hits = sum(shape(px + (sx + 0.5) / 4, py + (sy + 0.5) / 4) for sx in range(4) for sy in range(4))
            row += bytes((255, 255, 255, hits * 255 // 16))
        rows.append(bytes(row))
    return b"".join(rows)


def png(pixels):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(pixels, 9)) + chunk(b"IEND", b"")


def main():
    folder = Path(sys.argv[1] if len(sys.argv) > 1 else "media/editor")
    for name, shape in ICONS.items():
        (folder / name).write_bytes(png(render(shape)))


if __name__ == "__main__":
    main()
