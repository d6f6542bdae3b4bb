#!/usr/bin/env python3
"""Draws the asset library's sound icon as a 64 x 64 PNG in media/blockIcons.

Run from the repository root: python3 tools/media/asset_library_icons.py media
Sound cells without a thumbnail show it: a light blue speaker with two waves on
a dark rounded tile, so it reads on the grid's dark and light themes alike. The
file is committed; the script is how it was made.
"""
import sys
from pathlib import Path

import bottom_bar_icons as icons

TILE = (40, 48, 60)
INK = (120, 200, 255)


def render():
    tile = icons.union(icons.rect(6, 2, 58, 62), icons.rect(2, 6, 62, 58), icons.disc(6, 6, 4), icons.disc(58, 6, 4),
                       icons.disc(6, 58, 4), icons.disc(58, 58, 4))
    sound = icons.union(icons.speaker, icons.ring(36, 32, 10, 14, (60, 300)), icons.ring(36, 32, 18, 22, (60, 300)))
    rows = []
    for py in range(icons.SIZE):
        row = bytearray([0])
        for px in range(icons.SIZE):
            samples = [(px + (sx + 0.5) / 4, py + (sy + 0.5) / 4) for sx in range(4) for sy in range(4)]
            covered = sum(tile(x, y) for x, y in samples)
            inked = sum(sound(x + 2, y) for x, y in samples)
            mix = inked / 16
            colour = tuple(round(t + (i - t) * mix) for t, i in zip(TILE, INK))
            row += bytes(colour + (covered * 255 // 16,))
        rows.append(bytes(row))
    return b"".join(rows)


def main():
    folder = Path(sys.argv[1] if len(sys.argv) > 1 else "media") / "blockIcons"
    folder.mkdir(parents=True, exist_ok=True)
    (folder / "sound.png").write_bytes(icons.png(render()))


if __name__ == "__main__":
    main()
