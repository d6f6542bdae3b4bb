#!/usr/bin/env python3
"""Draws media/zorvane_logo.png: the editor's mark, a white "Z" on a blue
rounded square with an orange corner, 128 x 128 RGBA. Standard library only;
run from the repository root to redraw it."""
import struct
import sys
import zlib

SIDE = 128
RADIUS = 22
BLUE = (32, 78, 160)
WHITE = (245, 247, 250)
ORANGE = (255, 150, 40)


def inside_rounded_square(x, y):
    cx = min(max(x, RADIUS), SIDE - 1 - RADIUS)
    cy = min(max(y, RADIUS), SIDE - 1 - RADIUS)
    return (x - cx) ** 2 + (y - cy) ** 2 <= RADIUS ** 2


def on_z(x, y):
    left, right, top, bottom, bar = 30, 98, 30, 98, 14
    if left <= x <= right and (top <= y < top + bar or bottom - bar < y <= bottom):
        return True
    if top + bar <= y <= bottom - bar:
        # The diagonal from the top bar's right end to the bottom bar's left.
        t = (y - (top + bar)) / float(bottom - top - 2 * bar)
        centre = right - bar / 2.0 - t * (right - left - bar)
        return abs(x - centre) <= bar * 0.75
    return False


def pixel(x, y):
    if not inside_rounded_square(x, y):
        return (0, 0, 0, 0)
    if on_z(x, y):
        return WHITE + (255,)
    if x + y > 2 * SIDE - 60:
        return ORANGE + (255,)
    return BLUE + (255,)


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def main(path):
    rows = b"".join(b"\x00" + bytes(c for x in range(SIDE) for c in pixel(x, y)) for y in range(SIDE))
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", SIDE, SIDE, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(rows, 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as out:
        out.write(png)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "media/zorvane_logo.png")
