#!/usr/bin/env python3
"""Draws Catwalk Crown's interface art: rounded panels, pill buttons, bars, badges and icons.

Usage: tools/gen_ui_art.py [--out CONTENT_DIR]      (default: the repo's content/)

Writes content/Sprites/UI/*.png. Every picture is drawn from signed distances to its shapes,
so edges are anti-aliased at any size, at the size it shows on the 1080 x 1920 canvas (one
pixel per canvas unit). Pictures meant to be sliced keep everything that must not stretch
(round corners, rims, the lip under a button) inside the border listed beside them below;
layouts give the same border ("border": [left, top, right, bottom]). Pictures named "tint"
are white and grey, coloured by the Image's colour in the layout.

Colours keep text readable: white text goes on berry (4.9:1), dark plum text on every light
panel, button and background (6.5:1 or more).

Output is deterministic: running it twice writes the same bytes. Only the Python 3 standard
library is used.
"""

import argparse
import math
import os
import struct
import zlib
from collections import deque

# ---------------------------------------------------------------------------------------------
# Palette (sRGB, 0..1, as layouts write colours)

WHITE = (1.0, 1.0, 1.0)
BLACK = (0.0, 0.0, 0.0)
BERRY = (0.82, 0.16, 0.45)
BERRY_DARK = (0.62, 0.08, 0.32)
PINK_LIGHT = (1.0, 0.89, 0.94)
PINK_RIM = (0.96, 0.62, 0.78)
LAVENDER = (0.87, 0.82, 1.0)
LAVENDER_LIGHT = (0.94, 0.91, 1.0)
LAVENDER_RIM = (0.70, 0.62, 0.92)
GOLD = (1.0, 0.80, 0.30)
GOLD_DARK = (0.86, 0.56, 0.12)
GOLD_LIGHT = (1.0, 0.92, 0.62)
CREAM = (1.0, 0.97, 0.90)
CREAM_RIM = (0.95, 0.84, 0.62)
BG_TOP = (1.0, 0.86, 0.93)
BG_BOTTOM = (0.88, 0.83, 1.0)

# ---------------------------------------------------------------------------------------------
# Signed distances, in pixels, negative inside. Coordinates run right and down from the
# picture's upper-left corner; a pixel's centre is at (x + 0.5, y + 0.5).


def rounded_box(x0, y0, x1, y1, radius):
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    hx, hy = (x1 - x0) / 2 - radius, (y1 - y0) / 2 - radius

    def sdf(x, y):
        qx, qy = abs(x - cx) - hx, abs(y - cy) - hy
        outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
        return outside + min(max(qx, qy), 0.0) - radius
    return sdf


def circle(cx, cy, radius):
    return lambda x, y: math.hypot(x - cx, y - cy) - radius


def segment(ax, ay, bx, by, radius):
    dx, dy = bx - ax, by - ay
    length2 = dx * dx + dy * dy

    def sdf(x, y):
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / length2))
        return math.hypot(x - ax - t * dx, y - ay - t * dy) - radius
    return sdf


def polygon(points):
    edges = list(zip(points, points[1:] + points[:1]))

    def sdf(x, y):
        best = float("inf")
        inside = False
        for (ax, ay), (bx, by) in edges:
            dx, dy = bx - ax, by - ay
            t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
            best = min(best, math.hypot(x - ax - t * dx, y - ay - t * dy))
            if (ay > y) != (by > y) and x < ax + (y - ay) * dx / (by - ay):
                inside = not inside
        return -best if inside else best
    return sdf


def union(*shapes):
    return lambda x, y: min(s(x, y) for s in shapes)


def grown(shape, amount):
    """The shape with `amount` pixels added all round (rounding its corners)."""
    return lambda x, y: shape(x, y) - amount


def star_points(cx, cy, outer, inner, tips, turn=-math.pi / 2):
    points = []
    for i in range(tips * 2):
        r = outer if i % 2 == 0 else inner
        a = turn + math.pi * i / tips
        points.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return points

# ---------------------------------------------------------------------------------------------
# Pictures: premultiplied colour, layers painted over one another


def edge_coverage(d):
    """How much of a pixel a shape covers, from the distance at the pixel's centre."""
    return max(0.0, min(1.0, 0.5 - d))


def soft_coverage(d, blur):
    """A shape's coverage blurred over `blur` pixels either side of its edge."""
    t = max(0.0, min(1.0, (d + blur) / (2 * blur)))
    return 1 - t * t * (3 - 2 * t)


class Picture:
    def __init__(self, width, height):
        self.width, self.height = width, height
        self.rgba = [[0.0, 0.0, 0.0, 0.0] for _ in range(width * height)]

    def paint(self, shape, colour, alpha=1.0, blur=0.0):
        """Lays `colour` (an (r, g, b) or a function of (x, y) giving one) over the shape."""
        for y in range(self.height):
            for x in range(self.width):
                px, py = x + 0.5, y + 0.5
                d = shape(px, py)
                cover = soft_coverage(d, blur) if blur > 0 else edge_coverage(d)
                if cover <= 0:
                    continue
                r, g, b = colour(px, py) if callable(colour) else colour
                a = cover * alpha
                dst = self.rgba[y * self.width + x]
                keep = 1 - a
                dst[0] = r * a + dst[0] * keep
                dst[1] = g * a + dst[1] * keep
                dst[2] = b * a + dst[2] * keep
                dst[3] = a + dst[3] * keep

    def png(self):
        """PNG bytes, straight alpha. A see-through pixel takes the colour of the nearest
        visible one, so filtering at a shape's edge never blends towards black."""
        straight = [None] * len(self.rgba)
        queue = deque()
        for i, (r, g, b, a) in enumerate(self.rgba):
            if a > 0.5 / 255:
                straight[i] = (r / a, g / a, b / a, a)
                queue.append(i)
        while queue:
            i = queue.popleft()
            x, y = i % self.width, i // self.width
            for nx, ny in ((x - 1, y), (x + 1, y), (x, y - 1), (x, y + 1)):
                if 0 <= nx < self.width and 0 <= ny < self.height:
                    j = ny * self.width + nx
                    if straight[j] is None:
                        straight[j] = straight[i][:3] + (0.0,)
                        queue.append(j)
        rows = []
        for y in range(self.height):
            row = bytearray()
            for x in range(self.width):
                pixel = straight[y * self.width + x] or (0.0, 0.0, 0.0, 0.0)
                row.extend(int(round(max(0.0, min(1.0, c)) * 255)) for c in pixel)
            rows.append(bytes(row))
        return png_bytes(self.width, self.height, rows)


def png_bytes(width, height, rows):
    """An 8-bit RGBA PNG of `rows` (top to bottom, 4 bytes a pixel). Each row is filtered the
    way that leaves the smallest sum of bytes (the usual heuristic): none, sub or up."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    def cost(data):
        return sum(v if v < 128 else 256 - v for v in data)

    raw = bytearray()
    previous = bytes(len(rows[0]))
    for row in rows:
        sub = bytes((row[i] - (row[i - 4] if i >= 4 else 0)) & 255 for i in range(len(row)))
        up = bytes((row[i] - previous[i]) & 255 for i in range(len(row)))
        kind, data = min(((0, row), (1, sub), (2, up)), key=lambda c: cost(c[1]))
        raw.append(kind)
        raw.extend(data)
        previous = row
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def vertical(top, bottom, y0, y1):
    """A colour running from `top` at row y0 to `bottom` at row y1."""
    def colour(_x, y):
        t = max(0.0, min(1.0, (y - y0) / (y1 - y0)))
        return tuple(a + (b - a) * t for a, b in zip(top, bottom))
    return colour

# ---------------------------------------------------------------------------------------------
# The art. Each function returns a Picture; the comment gives the border layouts slice it by.


def panel(fill, rim):
    """128 x 128, corners of radius 44 with a 4 px rim; border 48 on every side."""
    p = Picture(128, 128)
    p.paint(rounded_box(0, 0, 128, 128, 44), rim)
    p.paint(rounded_box(4, 4, 124, 124, 40), fill)
    return p


def button(face, lip, gloss):
    """176 x 160 pill with a darker lip under its face and a shine along its top; border 80 on
    every side, so on any button up to 160 tall the ends stay half circles."""
    p = Picture(176, 160)
    p.paint(rounded_box(0, 0, 176, 160, 80), lip)
    p.paint(rounded_box(0, 0, 176, 150, 75), face)
    # The shine stays in the top fifth: labels sit in the middle, on the face's own colour.
    p.paint(rounded_box(44, 10, 132, 34, 12), WHITE, alpha=gloss)
    return p


def shadow():
    """128 x 128 soft shadow of a rounded panel; border 56. Laid 20 px wider than the panel on
    every side and a little lower."""
    p = Picture(128, 128)
    p.paint(rounded_box(20, 20, 108, 108, 30), BLACK, alpha=0.28, blur=16)
    return p


def badge(fill):
    """96 x 96 rounded badge in a white rim; border 40."""
    p = Picture(96, 96)
    p.paint(rounded_box(0, 0, 96, 96, 32), WHITE)
    p.paint(rounded_box(5, 5, 91, 91, 27), fill)
    return p


def bar_track():
    """96 x 64 tint: the groove a progress bar fills, a pill with a rim and a shade under its
    top edge; border 32. Its middle row is white, so it shows the Image's colour exactly."""
    p = Picture(96, 64)
    p.paint(rounded_box(0, 0, 96, 64, 32), (0.78, 0.78, 0.78))
    p.paint(rounded_box(3, 3, 93, 61, 29), vertical((0.86, 0.86, 0.86), WHITE, 4, 22))
    return p


def bar_fill():
    """96 x 64 tint: the fill of a progress bar, a pill 7 px inside the track's edge with a
    shade along its bottom; border 32. Its middle row is white."""
    p = Picture(96, 64)
    p.paint(rounded_box(7, 7, 89, 57, 25), vertical(WHITE, (0.84, 0.84, 0.84), 40, 56))
    return p


def icon_circle(fill, rim):
    """128 x 128 round background for an icon."""
    p = Picture(128, 128)
    p.paint(circle(64, 64, 63), rim)
    p.paint(circle(64, 64, 57), fill)
    return p


def close_button():
    """144 x 144 round close button: a berry disc in a white rim on a soft shadow, and a
    white cross, so it reads as "close" without its colour."""
    p = Picture(144, 144)
    p.paint(circle(72, 76, 62), BLACK, alpha=0.25, blur=6)
    p.paint(circle(72, 72, 64), WHITE)
    p.paint(circle(72, 72, 57), BERRY)
    cross = union(segment(52, 52, 92, 92, 7), segment(92, 52, 52, 92, 7))
    p.paint(cross, WHITE)
    return p


def sparkle():
    """64 x 64 tint: a four-pointed twinkle with a soft halo."""
    p = Picture(64, 64)
    p.paint(circle(32, 32, 10), WHITE, alpha=0.45, blur=10)
    p.paint(grown(polygon(star_points(32, 32, 29, 6, 4)), 1), WHITE)
    return p


def star():
    """128 x 128 gold star with a darker rim and a lighter heart."""
    p = Picture(128, 128)
    shape = polygon(star_points(64, 67, 58, 25, 5))
    p.paint(grown(shape, 3), GOLD_DARK)
    p.paint(grown(shape, -3), GOLD)
    p.paint(polygon(star_points(64, 67, 29, 13, 5)), GOLD_LIGHT, alpha=0.8)
    return p


def crown():
    """200 x 140 gold crown: three points tipped with pearls over a band set with gems."""
    p = Picture(200, 140)
    body = union(polygon([(26, 114), (18, 44), (64, 78), (100, 26), (136, 78), (182, 44),
                          (174, 114)]),
                 rounded_box(22, 96, 178, 126, 10))
    pearls = union(circle(18, 38, 11), circle(100, 20, 12), circle(182, 38, 11))
    outline = grown(union(body, pearls), 3)
    p.paint(outline, GOLD_DARK)
    p.paint(body, vertical(GOLD_LIGHT, GOLD, 30, 110))
    p.paint(pearls, WHITE)
    p.paint(rounded_box(22, 96, 178, 126, 10), GOLD_DARK, alpha=0.35)
    for cx, colour, r in ((60, BERRY, 8), (100, LAVENDER_RIM, 9), (140, BERRY, 8)):
        p.paint(circle(cx, 111, r), colour)
        p.paint(circle(cx - r * 0.3, 111 - r * 0.3, r * 0.35), WHITE, alpha=0.7)
    return p


def glow():
    """128 x 128 tint: a soft round glow, brightest in the middle."""
    p = Picture(128, 128)
    p.paint(circle(64, 64, 20), WHITE, alpha=0.9, blur=44)
    return p


def background():
    """8 x 256 background, pink at the top to lavender at the bottom; stretched over a whole
    screen, filtering smooths it."""
    p = Picture(8, 256)
    p.paint(rounded_box(-1, -1, 9, 257, 0), vertical(BG_TOP, BG_BOTTOM, 0, 256))
    return p


ART = {
    "panel_white": lambda: panel(WHITE, PINK_RIM),
    "panel_cream": lambda: panel(CREAM, CREAM_RIM),
    "panel_pink": lambda: panel(PINK_LIGHT, PINK_RIM),
    "panel_lavender": lambda: panel(LAVENDER_LIGHT, LAVENDER_RIM),
    "panel_berry": lambda: panel(BERRY, BERRY_DARK),
    "button_pink": lambda: button(BERRY, BERRY_DARK, 0.28),
    "button_lavender": lambda: button(LAVENDER, LAVENDER_RIM, 0.5),
    "button_gold": lambda: button(GOLD, GOLD_DARK, 0.45),
    "shadow": shadow,
    "badge_berry": lambda: badge(BERRY),
    "badge_gold": lambda: badge(GOLD),
    "bar_track_tint": bar_track,
    "bar_fill_tint": bar_fill,
    "icon_circle_white": lambda: icon_circle(WHITE, PINK_RIM),
    "icon_circle_gold": lambda: icon_circle(GOLD, WHITE),
    "close_button": close_button,
    "sparkle_tint": sparkle,
    "star": star,
    "crown": crown,
    "glow_tint": glow,
    "background": background,
}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.join(here, "..", "content"),
                        help="content folder to write (default: the repo's content/)")
    args = parser.parse_args()
    folder = os.path.join(os.path.normpath(args.out), "Sprites", "UI")
    os.makedirs(folder, exist_ok=True)
    total = 0
    for name, draw in ART.items():
        data = draw().png()
        with open(os.path.join(folder, name + ".png"), "wb") as f:
            f.write(data)
        total += len(data)
    print(f"wrote {len(ART)} pictures, {total} bytes, under {folder}")


if __name__ == "__main__":
    main()
