#!/usr/bin/env python3
"""Draws one icon for each command of the code schema as a 32 x 32
white-on-transparent PNG named after the command (Cube.png, If.png, ...).

Run from the repository root: python3 tools/media/block_icons.py media/blockIcons
The palette and the block tree draw them on the blocks' category colours,
and media/codeSchema.xml names each in its command's "image" attribute; the
files are committed, the script is how they were made. The shapes are drawn
on a 64 x 64 grid, as the bottom bar's, and sampled down to 32 x 32.
"""
import math
import sys
from pathlib import Path

import bottom_bar_icons
from bottom_bar_icons import arrow, disc, minus, png, poly, rect, render, ring, union
from gear_icon import gear

SIZE = 32


def line(x0, y0, x1, y1, width=5):
    return arrow(x0, y0, x1, y1, width, 1)


def ellipse(cx, cy, rx, ry):
    return lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1


def outline(shape_outer, shape_inner):
    return minus(shape_outer, shape_inner)


def frame(x0, y0, x1, y1, width=4):
    return minus(rect(x0, y0, x1, y1), rect(x0 + width, y0 + width, x1 - width, y1 - width))


def rounded(x0, y0, x1, y1, r):
    return union(rect(x0 + r, y0, x1 - r, y1), rect(x0, y0 + r, x1, y1 - r), disc(x0 + r, y0 + r, r),
                 disc(x1 - r, y0 + r, r), disc(x0 + r, y1 - r, r), disc(x1 - r, y1 - r, r))


def rounded_frame(x0, y0, x1, y1, r, width=4):
    return minus(rounded(x0, y0, x1, y1, r), rounded(x0 + width, y0 + width, x1 - width, y1 - width, max(1, r - width)))


def moved(shape, dx, dy, scale=1.0, cx=32, cy=32):
    # The shape scaled about (cx, cy), then moved by (dx, dy).
    return lambda x, y: shape(cx + (x - dx - cx) / scale, cy + (y - dy - cy) / scale)


# A 5 x 7 font for the few words some icons spell.
FONT = {
    "A": ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    "B": ["11110", "10001", "10001", "11110", "10001", "10001", "11110"],
    "C": ["01111", "10000", "10000", "10000", "10000", "10000", "01111"],
    "D": ["11110", "10001", "10001", "10001", "10001", "10001", "11110"],
    "F": ["11111", "10000", "10000", "11110", "10000", "10000", "10000"],
    "I": ["11111", "00100", "00100", "00100", "00100", "00100", "11111"],
    "K": ["10001", "10010", "10100", "11000", "10100", "10010", "10001"],
    "O": ["01110", "10001", "10001", "10001", "10001", "10001", "01110"],
    "R": ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    "X": ["10001", "10001", "01010", "00100", "01010", "10001", "10001"],
    "3": ["11110", "00001", "00001", "01110", "00001", "00001", "11110"],
    "1": ["00100", "01100", "00100", "00100", "00100", "00100", "01110"],
    "+": ["00000", "00100", "00100", "11111", "00100", "00100", "00000"],
    "=": ["00000", "00000", "11111", "00000", "11111", "00000", "00000"],
    "f": ["00110", "01000", "01000", "11110", "01000", "01000", "01000"],
    "x": ["00000", "00000", "10001", "01010", "00100", "01010", "10001"],
    "(": ["00010", "00100", "01000", "01000", "01000", "00100", "00010"],
    ")": ["01000", "00100", "00010", "00010", "00010", "00100", "01000"],
    "[": ["01110", "01000", "01000", "01000", "01000", "01000", "01110"],
    "]": ["01110", "00010", "00010", "00010", "00010", "00010", "01110"],
    "a": ["00000", "00000", "01110", "00001", "01111", "10001", "01111"],
    "b": ["10000", "10000", "10110", "11001", "10001", "10001", "11110"],
    "c": ["00000", "00000", "01110", "10000", "10000", "10001", "01110"],
}


def text(word, x0=None, y0=None, cell=None):
    # The word centred on the grid unless placed; cell is one font pixel.
    if cell is None:
        cell = min(8.0, 58.0 / (6 * len(word) - 1))
    width = (6 * len(word) - 1) * cell
    if x0 is None:
        x0 = 32 - width / 2
    if y0 is None:
        y0 = 32 - 3.5 * cell
    cells = []
    for i, char in enumerate(word):
        for row, bits in enumerate(FONT[char]):
            for col, bit in enumerate(bits):
                if bit == "1":
                    cx = x0 + (6 * i + col) * cell
                    cy = y0 + row * cell
                    cells.append(rect(cx, cy, cx + cell, cy + cell))
    return union(*cells)


def cube(cx=32, cy=32, r=26):
    h = r * 0.5
    hexagon = poly((cx, cy - r), (cx + r * 0.87, cy - h), (cx + r * 0.87, cy + h), (cx, cy + r),
                   (cx - r * 0.87, cy + h), (cx - r * 0.87, cy - h))
    edges = union(line(cx, cy, cx, cy + r, 3), line(cx, cy, cx - r * 0.87, cy - h, 3),
                  line(cx, cy, cx + r * 0.87, cy - h, 3))
    return minus(hexagon, edges)


def flag(x=14, y=6, scale=1.0):
    return union(rect(x, y, x + 5 * scale, y + 52 * scale),
                 poly((x + 5 * scale, y), (x + 42 * scale, y + 12 * scale), (x + 5 * scale, y + 26 * scale)))


def person(cx=32, scale=1.0):
    return union(disc(cx, 16, 10 * scale), poly((cx - 20 * scale, 60), (cx - 14 * scale, 32), (cx + 14 * scale, 32),
                                                 (cx + 20 * scale, 60)))


def camera(cx=32, cy=34, scale=1.0):
    body = rounded(cx - 26 * scale, cy - 16 * scale, cx + 26 * scale, cy + 18 * scale, 5 * scale)
    hump = rect(cx - 10 * scale, cy - 24 * scale, cx + 8 * scale, cy - 14 * scale)
    return minus(union(body, hump), ring(cx, cy + 1 * scale, 7 * scale, 10 * scale))


def speaker():
    return poly((6, 24), (18, 24), (32, 10), (32, 54), (18, 40), (6, 40))


def note(cx=28, cy=46):
    return union(ellipse(cx, cy, 9, 7), rect(cx + 5, cy - 36, cx + 9, cy), poly((cx + 5, cy - 36), (cx + 24, cy - 28),
                                                                                  (cx + 24, cy - 20), (cx + 9, cy - 27)))


def diamond(cx=32, cy=32, r=28):
    return poly((cx, cy - r), (cx + r, cy), (cx, cy + r), (cx - r, cy))


def bubble(x0, y0, x1, y1, tail_left=True):
    tail = poly((x0 + 8, y1 - 2), (x0 + 6, y1 + 10), (x0 + 20, y1 - 2)) if tail_left else \
        poly((x1 - 8, y1 - 2), (x1 - 6, y1 + 10), (x1 - 20, y1 - 2))
    return union(rounded(x0, y0, x1, y1, 8), tail)


def circular_arrow(cx=32, cy=32, r0=16, r1=22):
    return union(ring(cx, cy, r0, r1, (60, 110)), poly((cx + 2, cy - r1 - 8), (cx + 2, cy - r0 + 8), (cx + 14, cy - 19)))


def dashed(x0, y0, x1, y1, dashes=4, width=4):
    parts = []
    for i in range(dashes):
        a = i / dashes
        b = (i + 0.6) / dashes
        parts.append(line(x0 + (x1 - x0) * a, y0 + (y1 - y0) * a, x0 + (x1 - x0) * b, y0 + (y1 - y0) * b, width))
    return union(*parts)


def cross(cx, cy, half, width=6):
    return union(line(cx - half, cy - half, cx + half, cy + half, width),
                 line(cx + half, cy - half, cx - half, cy + half, width))


def slider(y=32):
    return union(rect(6, y - 2, 58, y + 2), disc(38, y, 8))


def die():
    return minus(rounded(8, 8, 56, 56, 8), union(disc(20, 20, 5), disc(44, 44, 5), disc(32, 32, 5), disc(44, 20, 5),
                                                 disc(20, 44, 5)))


def wave(y0):
    return lambda x, y: abs(y - (y0 + 5 * math.sin(x / 7))) <= 3


def wheel(cx, cy, r):
    return minus(disc(cx, cy, r), disc(cx, cy, r * 0.4))


def mouse():
    return minus(rounded(16, 4, 48, 60, 15), union(rect(30, 4, 34, 26), rect(16, 24, 48, 27)))


def stick():
    return union(disc(32, 14, 9), rect(29, 14, 35, 44), ellipse(32, 50, 22, 9))


def plug(offset=0):
    body = union(rounded(4, 22, 26, 42, 4), rect(26, 26, 34, 29), rect(26, 35, 34, 38))
    socket = minus(rounded(38 + offset, 20, 60, 44, 4), union(rect(38 + offset, 25, 44 + offset, 30),
                                                               rect(38 + offset, 34, 44 + offset, 39)))
    return union(body, socket)


def film():
    holes = union(*[rect(10, y, 16, y + 5) for y in (12, 22, 32, 42)], *[rect(48, y, 54, y + 5) for y in (12, 22, 32, 42)])
    return minus(rect(6, 8, 58, 56), union(holes, rect(20, 12, 44, 52)))


def burst(cx, cy, r0, r1, count=8, width=4):
    rays = []
    for i in range(count):
        a = 2 * math.pi * i / count
        rays.append(line(cx + r0 * math.cos(a), cy + r0 * math.sin(a), cx + r1 * math.cos(a), cy + r1 * math.sin(a),
                         width))
    return union(*rays)


ICONS = {
    # 3D models
    "Cube": cube(),
    "Cylinder": union(minus(rect(12, 14, 52, 50), ellipse(32, 14, 20, 7)), ellipse(32, 50, 20, 7),
                      outline(ellipse(32, 14, 20, 7), ellipse(32, 14, 16, 4))),
    "Plane": poly((2, 44), (22, 22), (62, 22), (42, 44)),
    "Sphere": minus(disc(32, 32, 27), union(disc(22, 21, 6), outline(ellipse(32, 32, 27, 9), ellipse(32, 32, 27, 6)))),
    "Cone": union(poly((32, 4), (54, 48), (10, 48)), ellipse(32, 48, 22, 8)),
    "Torus": minus(ellipse(32, 32, 29, 18), ellipse(32, 30, 13, 6)),
    "Knot": union(ring(22, 32, 10, 16), ring(42, 32, 10, 16), ring(32, 22, 10, 16, (200, 340))),
    "Group": union(frame(4, 4, 60, 60, 3), rect(14, 14, 30, 30), rect(34, 34, 50, 50), rect(34, 14, 50, 30)),
    "Merge": union(disc(20, 32, 14), disc(44, 32, 14), rect(20, 24, 44, 40)),
    "Model": union(frame(8, 8, 56, 56, 3), line(8, 56, 56, 8, 3), line(8, 32, 32, 8, 3), line(32, 56, 56, 32, 3),
                   disc(8, 8, 5), disc(56, 56, 5), disc(8, 56, 5), disc(56, 8, 5)),
    "Charictar": person(),
    "SubModel": union(frame(4, 4, 60, 60, 2), moved(cube(), 6, 6, 0.6)),
    "Vehicle": union(rect(4, 30, 60, 46), poly((14, 30), (22, 16), (44, 16), (52, 30)), wheel(18, 48, 8), wheel(46, 48, 8)),
    "SkyBox": union(disc(22, 34, 12), disc(36, 28, 15), disc(48, 38, 10), rect(14, 38, 52, 48), disc(14, 40, 8)),
    "Water": union(*[wave(y) for y in (18, 32, 46)]),
    "Terrain": poly((2, 56), (22, 18), (32, 34), (44, 22), (62, 56)),
    "Label3D": union(text("3D", cell=5, y0=4), text("A", cell=4, y0=36)),
    # Lights
    "PointLight": union(disc(32, 26, 18), rect(24, 42, 40, 50), rect(26, 52, 38, 58)),
    "DirectionalLight": union(disc(32, 32, 12), burst(32, 32, 18, 28)),
    "SpotLight": union(rect(24, 4, 40, 16), poly((26, 16), (38, 16), (58, 58), (6, 58))),
    # Look
    "Material": minus(disc(32, 32, 27), union(disc(20, 22, 5), disc(34, 16, 5), disc(46, 26, 5), disc(40, 44, 7))),
    "Fog": union(rect(6, 14, 46, 20), rect(18, 29, 58, 35), rect(6, 44, 46, 50)),
    "Shader": union(poly((32, 2), (38, 26), (62, 32), (38, 38), (32, 62), (26, 38), (2, 32), (26, 26)),
                    disc(52, 12, 5)),
    # Shader blocks
    "ShaderParam": union(slider(20), moved(slider(20), -14, 24)),
    "ShaderChannel": union(frame(4, 8, 60, 56, 4), poly((10, 50), (24, 28), (34, 42), (42, 32), (54, 50))),
    "VertexShader": union(line(10, 52, 54, 52, 3), line(10, 52, 32, 10, 3), line(54, 52, 32, 10, 3), disc(10, 52, 7),
                          disc(54, 52, 7), disc(32, 10, 7)),
    "PixelShader": union(*[rect(6 + 18 * i, 6 + 18 * j, 22 + 18 * i, 22 + 18 * j)
                           for i in range(3) for j in range(3) if (i + j) % 2 == 0]),
    "ShaderReturn": union(rect(46, 8, 52, 40), rect(18, 34, 52, 40), poly((4, 37), (20, 24), (20, 50))),
    "ShaderCode": union(line(22, 14, 6, 32), line(6, 32, 22, 50), line(42, 14, 58, 32), line(58, 32, 42, 50),
                        line(36, 10, 28, 54, 4)),
    # 2D models
    "Image": union(frame(4, 8, 60, 56, 4), poly((10, 50), (24, 30), (36, 44), (44, 36), (54, 50)), disc(44, 20, 5)),
    "Rectangle": rounded(6, 14, 58, 50, 4),
    "Label": union(text("A", x0=6, y0=10, cell=6), text("a", x0=38, y0=26, cell=4)),
    "Message": minus(bubble(4, 8, 60, 44), union(rect(14, 20, 50, 24), rect(14, 30, 40, 34))),
    "Button": union(rounded_frame(4, 16, 60, 48, 10, 4), rect(18, 30, 46, 34)),
    "Joystick": union(ring(32, 32, 24, 28), disc(38, 26, 12)),
    "RoundButton": union(ring(32, 32, 22, 28), disc(32, 32, 14)),
    "TextInput": union(frame(4, 16, 60, 48, 3), rect(14, 24, 17, 40), rect(10, 22, 21, 24), rect(10, 40, 21, 42)),
    "List": union(*[union(disc(10, y, 4), rect(20, y - 3, 58, y + 3)) for y in (14, 32, 50)]),
    "Video": minus(rounded(4, 12, 60, 52, 6), poly((26, 22), (42, 32), (26, 42))),
    "Chat": union(bubble(2, 4, 40, 30), minus(bubble(22, 28, 62, 52, False), rounded(18, 24, 44, 34, 2))),
    "PlayersScore": union(rect(4, 36, 20, 58), rect(24, 16, 40, 58), rect(44, 28, 60, 58)),
    # Game
    "Level": flag(),
    "Plugin": union(rect(10, 18, 46, 54), disc(28, 14, 8), disc(50, 36, 8)),
    "Setup": gear,
    "SetupShadow": union(disc(24, 22, 14), burst(24, 22, 17, 22, 8, 3), ellipse(40, 52, 20, 6)),
    # Multiplayer
    "Connect": union(disc(12, 32, 8), disc(52, 14, 8), disc(52, 50, 8), line(12, 32, 52, 14, 4), line(12, 32, 52, 50, 4)),
    "SetPlayerScore": union(person(22, 0.8), text("+", x0=38, y0=18, cell=4)),
    # Actions
    "Restart": circular_arrow(),
    "SetLevel": union(flag(6, 6, 0.9), arrow(30, 52, 60, 52, 5, 10)),
    "IncrementLevel": union(flag(6, 6, 0.9), text("+", x0=38, y0=34, cell=4)),
    "Comment": union(line(14, 56, 30, 8, 6), line(34, 56, 50, 8, 6)),
    "Loop": union(ring(32, 32, 16, 22, (75, 105)), ring(32, 32, 16, 22, (255, 285)), poly((30, 4), (30, 20), (42, 12)),
                  poly((34, 44), (34, 60), (22, 52))),
    "For": text("FOR"),
    "Wait": union(ring(32, 32, 22, 27), rect(30, 14, 34, 34), rect(30, 30, 46, 34)),
    "Timeout": union(rect(12, 4, 52, 9), rect(12, 55, 52, 60), poly((16, 9), (48, 9), (34, 32), (48, 55), (16, 55), (30, 32))),
    "OnReady": union(line(8, 34, 26, 52, 8), line(24, 52, 56, 14, 8)),
    "Function": text("f()"),
    "Call": union(text("f", x0=34, y0=14, cell=5), arrow(4, 32, 30, 32, 6, 12)),
    "Impulse": union(arrow(6, 32, 46, 32, 8, 16), burst(54, 32, 6, 10, 6, 3)),
    "Force": union(arrow(6, 32, 60, 32, 14, 22)),
    "StopMotion": minus(poly((20, 4), (44, 4), (60, 20), (60, 44), (44, 60), (20, 60), (4, 44), (4, 20)), rect(14, 28, 50, 36)),
    "Remove": union(rect(12, 10, 52, 15), rect(26, 4, 38, 10), minus(poly((14, 18), (50, 18), (46, 60), (18, 60)),
                                                                     union(rect(23, 24, 27, 54), rect(37, 24, 41, 54)))),
    "AddRayCast": union(disc(10, 32, 7), dashed(18, 32, 50, 32, 4, 5), poly((48, 22), (62, 32), (48, 42))),
    "removeAllRays": union(dashed(4, 16, 40, 16), dashed(4, 32, 40, 32), dashed(4, 48, 40, 48), cross(52, 32, 8)),
    "ResetCollision": union(rect(4, 20, 26, 44), rect(38, 20, 60, 44), burst(32, 32, 3, 8, 6, 3)),
    "RotateTowards": union(ring(26, 38, 16, 21, (0, 200)), poly((40, 36), (52, 36), (46, 26)), disc(52, 12, 7)),
    "VertexList": union(line(6, 50, 22, 18, 3), line(22, 18, 42, 40, 3), line(42, 40, 58, 12, 3), disc(6, 50, 6),
                        disc(22, 18, 6), disc(42, 40, 6), disc(58, 12, 6)),
    "Vertex": union(disc(32, 32, 10), rect(30, 4, 34, 18), rect(30, 46, 34, 60), rect(4, 30, 18, 34), rect(46, 30, 60, 34)),
    "SetCamera": camera(),
    "MoveCamera": union(camera(26, 28, 0.7), arrow(30, 54, 62, 54, 5, 10)),
    "CameraController": union(camera(32, 24, 0.7), minus(rounded(8, 44, 56, 62, 8), union(disc(20, 53, 3), disc(44, 53, 3)))),
    "SetShaderParam": union(slider(44), poly((32, 2), (36, 16), (50, 20), (36, 24), (32, 38), (28, 24), (14, 20), (28, 16))),
    # Conditions
    "If": minus(diamond(), diamond(32, 32, 14)),
    "ElseIf": union(outline(diamond(), diamond(32, 32, 22)), diamond(32, 32, 10)),
    "Else": outline(diamond(), diamond(32, 32, 22)),
    "IfKey": minus(rounded(6, 6, 58, 58, 8), text("K", cell=5)),
    "IfMouse": mouse(),
    "IfJoyPressed": stick(),
    "IfButtonPressed": union(rounded(10, 30, 54, 44, 4), rect(4, 48, 60, 56), arrow(32, 2, 32, 28, 6, 12)),
    "IfCollision": union(disc(20, 36, 14), disc(44, 36, 14), burst(32, 14, 4, 12, 5, 3)),
    "IfRayHit": union(disc(8, 32, 6), dashed(14, 32, 42, 32, 3, 5), rect(46, 8, 56, 56)),
    "IfMyPlayer": union(person(26, 0.9), poly((52, 4), (55, 12), (63, 12), (57, 17), (59, 25), (52, 20), (45, 25),
                                              (47, 17), (41, 12), (49, 12))),
    "OnConnect": plug(0),
    "OnDisconnect": union(plug(8), line(30, 12, 40, 52, 3)),
    # Variables
    "Var": union(frame(4, 10, 60, 54, 4), text("x", cell=5)),
    "Set": text("=", cell=8),
    "Increment": text("+1"),
    "Array": union(text("[", x0=0, cell=8), text("]", x0=24, cell=8), disc(32, 32, 4)),
    "SetArray": union(text("[", x0=0, cell=8), text("]", x0=24, cell=8), text("=", cell=3)),
    "SetRandom": die(),
    "Save": minus(poly((6, 6), (48, 6), (58, 16), (58, 58), (6, 58)), union(rect(16, 6, 42, 22), rect(14, 34, 50, 58))),
    "Load": union(minus(rect(6, 36, 58, 58), rect(12, 36, 52, 50)), arrow(32, 40, 32, 4, 8, 14)),
    # Animation
    "Animate": union(disc(44, 32, 14), rect(4, 22, 24, 26), rect(10, 30, 26, 34), rect(4, 38, 24, 42)),
    "LoadAnimation": union(moved(film(), 0, -8, 0.75), arrow(32, 44, 32, 62, 6, 10)),
    # Sound
    "LoadSound": union(note(20, 44), arrow(52, 20, 52, 60, 6, 12)),
    "PlaySound": union(speaker(), ring(32, 32, 10, 14, (60, 300)), ring(32, 32, 18, 22, (60, 300)),
                       ring(32, 32, 26, 30, (60, 300))),
    # The variable pickers and text methods
    "String": text("abc"),
    "Camera": camera(),
    "Mouse": mouse(),
    "Engine": gear,
    "Random": die(),
}


def downsampled(shape):
    # Drawn on the 64 grid: each of the 32 pixels covers two of its units.
    factor = 64 / SIZE
    return lambda x, y: shape(x * factor, y * factor)


def main():
    folder = Path(sys.argv[1] if len(sys.argv) > 1 else "media/blockIcons")
    bottom_bar_icons.SIZE = SIZE
    for name, shape in ICONS.items():
        (folder / (name + ".png")).write_bytes(png(render(downsampled(shape))))


if __name__ == "__main__":
    main()
