#!/usr/bin/env python3
"""Draws the gear of the properties panel's "edit the referenced material"
button as a 64 x 64 white-on-transparent PNG: eight teeth around a ring.

Run from the repository root: python3 tools/media/gear_icon.py media/blockIcons
The file is committed; the script is how it was made.
"""
import math
import sys
from pathlib import Path

from bottom_bar_icons import png, render

TEETH = 8


def gear(x, y):
    dx, dy = x - 32, y - 32
    d = math.hypot(dx, dy)
    if d < 10:
        return False
    if d <= 21:
        return True
    # A tooth covers the middle third of each eighth of the turn.
    phase = (math.atan2(dy, dx) / (2 * math.pi) * TEETH) % 1.0
    return d <= 29 and 0.3 <= phase <= 0.7


def main():
    folder = Path(sys.argv[1] if len(sys.argv) > 1 else "media/blockIcons")
    folder.mkdir(parents=True, exist_ok=True)
    (folder / "gear.png").write_bytes(png(render(gear)))


if __name__ == "__main__":
    main()
