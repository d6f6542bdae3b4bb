#!/usr/bin/env python3
"""Draws the player control bar's 10 icons as 64 x 64 white-on-transparent PNGs.

Run from the repository root: python3 tools/media/player_bar_icons.py media/player
The player loads them from that folder in a resource group of its own, so a
game picture of the same name never stands in for one. The glyphs fill the
whole width, so a button's lit pixels span its icon size; the tints of the
like and favourite buttons colour the white.
"""
import math
import sys
from pathlib import Path

from bottom_bar_icons import disc, minus, png, poly, rect, render, ring, union, lens


def heart(cx, cy, scale):
    # Two lobes and the point below them.
    r = 15 * scale
    return union(disc(cx - 14 * scale, cy - 8 * scale, r), disc(cx + 14 * scale, cy - 8 * scale, r),
                 poly((cx - 28.6 * scale, cy - 3 * scale), (cx + 28.6 * scale, cy - 3 * scale), (cx, cy + 28 * scale)))


def star(cx, cy, outer, inner):
    points = []
    for i in range(10):
        radius = outer if i % 2 == 0 else inner
        angle = math.radians(-90 + 36 * i)
        points.append((cx + radius * math.cos(angle), cy + radius * math.sin(angle)))
    return poly(*points)


speaker = poly((0, 22), (14, 22), (32, 6), (32, 58), (14, 42), (0, 42))


def cross(cx, cy, half, width):
    # Two crossing bars as polygons.
    d = width / 2 / math.sqrt(2)
    one = poly((cx - half - d, cy - half + d), (cx - half + d, cy - half - d), (cx + half + d, cy + half - d),
               (cx + half - d, cy + half + d))
    two = poly((cx + half - d, cy - half - d), (cx + half + d, cy - half + d), (cx - half + d, cy + half + d),
               (cx - half - d, cy + half - d))
    return union(one, two)


ICONS = {
    # A blunt tip, so the right edge is lit on a few rows at any size.
    "play.png": poly((0, 4), (64, 29), (64, 35), (0, 60)),
    "pause.png": union(rect(4, 4, 24, 60), rect(40, 4, 60, 60)),
    "rewind.png": union(rect(0, 6, 10, 58), poly((64, 6), (64, 58), (14, 32))),
    "sound.png": union(speaker, ring(30, 32, 12, 17, (60, 300)), ring(30, 32, 24, 29, (60, 300)),
                       rect(60, 26, 64, 38)),
    "nosound.png": union(speaker, cross(51, 32, 10, 6)),
    "eye.png": union(minus(lens(32, 32, 32, 20), lens(32, 32, 27, 15)), disc(32, 32, 10)),
    "heart.png": heart(32, 30, 1.1),
    "heart_outline.png": minus(heart(32, 30, 1.1), heart(32, 30.5, 0.78)),
    "star.png": star(32, 34, 33, 13),
    "star_outline.png": minus(star(32, 34, 33, 13), star(32, 34, 24, 9.5)),
}


def main():
    folder = Path(sys.argv[1] if len(sys.argv) > 1 else "media/player")
    folder.mkdir(parents=True, exist_ok=True)
    for name, shape in ICONS.items():
        (folder / name).write_bytes(png(render(shape)))


if __name__ == "__main__":
    main()
