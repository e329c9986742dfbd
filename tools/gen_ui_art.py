#!/usr/bin/env python3
"""Draws Catwalk Crown's interface art: rounded panels, pill buttons, bars, badges and icons,
the reaction words that pop up when an item is picked, and the queen-event rank name tags.

Usage: tools/gen_ui_art.py [--out CONTENT_DIR] [--icons ICON_DIR] [--font-dir DIR]
       (defaults: the repo's content/ and desktop/icons/, and
       /usr/share/fonts/truetype/comfortaa)

Writes content/Sprites/UI/*.png, the game's desktop icon at 48, 128, 256 and 512 px
(desktop/icons/<size>/), the reaction pictures that Catalogue/Reactions.json names
(Sprites/Reactions/), the name tags that Catalogue/QueenEvent.json names (Sprites/NameTag/) and
the day pictures of Catalogue/DailyReward.json (Sprites/Daily/).
Words are set in the game's own font, Comfortaa Bold (Debian's fonts-comfortaa, the files the
build copies for the game), read from its TrueType outlines here. Every picture is drawn from signed distances to its shapes,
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
import json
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
RUBY = (0.88, 0.11, 0.30)
RUBY_DARK = (0.56, 0.03, 0.16)
RUBY_LIGHT = (1.0, 0.56, 0.66)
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
# Words: TrueType outlines of the game's font, turned into a signed distance grid, so a word
# paints like any other shape (filled, outlined, shadowed) with smooth edges.


class Font:
    """The outlines of a TrueType file: simple and composite glyphs, advances and the character
    map (format 4). Kerning is not read; the words here are short and set a little loose."""

    def __init__(self, path):
        with open(path, "rb") as f:
            self.data = data = f.read()
        count = struct.unpack(">H", data[4:6])[0]
        self.tables = {}
        for i in range(count):
            tag, _, offset, length = struct.unpack(">4sIII", data[12 + 16 * i:28 + 16 * i])
            self.tables[tag.decode("latin-1")] = (offset, length)
        head = self.tables["head"][0]
        self.units = struct.unpack(">H", data[head + 18:head + 20])[0]
        long_loca = struct.unpack(">h", data[head + 50:head + 52])[0] == 1
        glyphs = struct.unpack(">H", data[self.tables["maxp"][0] + 4:][:2])[0]
        loca = self.tables["loca"][0]
        if long_loca:
            self.loca = struct.unpack(f">{glyphs + 1}I", data[loca:loca + 4 * (glyphs + 1)])
        else:
            self.loca = [2 * v for v in struct.unpack(f">{glyphs + 1}H",
                                                       data[loca:loca + 2 * (glyphs + 1)])]
        hhea = self.tables["hhea"][0]
        self.ascent, self.descent = struct.unpack(">hh", data[hhea + 4:hhea + 8])
        metrics = struct.unpack(">H", data[hhea + 34:hhea + 36])[0]
        hmtx = self.tables["hmtx"][0]
        self.advances = [struct.unpack(">H", data[hmtx + 4 * i:hmtx + 4 * i + 2])[0]
                         for i in range(metrics)]
        self.cmap = self._read_cmap()

    def _read_cmap(self):
        data, base = self.data, self.tables["cmap"][0]
        count = struct.unpack(">H", data[base + 2:base + 4])[0]
        for i in range(count):
            platform, encoding, offset = struct.unpack(">HHI", data[base + 4 + 8 * i:base + 12 + 8 * i])
            sub = base + offset
            if struct.unpack(">H", data[sub:sub + 2])[0] != 4 or (platform, encoding) not in ((3, 1), (0, 3)):
                continue
            segments = struct.unpack(">H", data[sub + 6:sub + 8])[0] // 2
            def table(k):
                at = sub + 14 + k * (2 * segments) + (2 if k > 0 else 0)
                return at, struct.unpack(f">{segments}H", data[at:at + 2 * segments])
            _, ends = table(0)
            _, starts = table(1)
            _, deltas = table(2)
            ranges_at, ranges = table(3)
            cmap = {}
            for k in range(segments):
                for code in range(starts[k], ends[k] + 1):
                    if code == 0xFFFF:
                        continue
                    if ranges[k] == 0:
                        glyph = (code + deltas[k]) & 0xFFFF
                    else:
                        at = ranges_at + 2 * k + ranges[k] + 2 * (code - starts[k])
                        glyph = struct.unpack(">H", data[at:at + 2])[0]
                        glyph = (glyph + deltas[k]) & 0xFFFF if glyph else 0
                    cmap[code] = glyph
            return cmap
        raise ValueError("the font has no Unicode character map")

    def advance(self, glyph):
        return self.advances[min(glyph, len(self.advances) - 1)]

    def contours(self, glyph):
        """The glyph's closed contours in font units, each a list of (x, y, on_curve)."""
        data = self.data
        start, end = self.loca[glyph], self.loca[glyph + 1]
        if start == end:
            return []
        at = self.tables["glyf"][0] + start
        count = struct.unpack(">h", data[at:at + 2])[0]
        if count < 0:
            return self._composite(at + 10)
        ends = struct.unpack(f">{count}H", data[at + 10:at + 10 + 2 * count])
        at += 10 + 2 * count
        instructions = struct.unpack(">H", data[at:at + 2])[0]
        at += 2 + instructions
        points = ends[-1] + 1 if count else 0
        flags = []
        while len(flags) < points:
            flag = data[at]
            at += 1
            repeat = 1
            if flag & 8:
                repeat += data[at]
                at += 1
            flags.extend([flag] * repeat)
        coords = []
        for short, same in ((2, 16), (4, 32)):
            value, values = 0, []
            for flag in flags[:points]:
                if flag & short:
                    step = data[at]
                    at += 1
                    value += step if flag & same else -step
                elif not flag & same:
                    value += struct.unpack(">h", data[at:at + 2])[0]
                    at += 2
                values.append(value)
            coords.append(values)
        result, first = [], 0
        for last in ends:
            result.append([(coords[0][i], coords[1][i], flags[i] & 1) for i in range(first, last + 1)])
            first = last + 1
        return result

    def _composite(self, at):
        data, result = self.data, []
        while True:
            flags, glyph = struct.unpack(">HH", data[at:at + 4])
            at += 4
            if flags & 1:
                dx, dy = struct.unpack(">hh", data[at:at + 4])
                at += 4
            else:
                dx, dy = struct.unpack(">bb", data[at:at + 2])
                at += 2
            at += 2 if flags & 8 else 4 if flags & 0x40 else 8 if flags & 0x80 else 0
            for contour in self.contours(glyph):
                result.append([(x + dx, y + dy, on) for x, y, on in contour])
            if not flags & 0x20:
                return result


def flatten(contour, steps=6):
    """A contour's quadratic curves as a closed polyline (implied on-curve points between two
    control points, as TrueType has them)."""
    n = len(contour)
    start = next((i for i, p in enumerate(contour) if p[2]), None)
    if start is None:  # all control points: start between the first two
        a, b = contour[0], contour[1]
        contour = [((a[0] + b[0]) / 2, (a[1] + b[1]) / 2, 1)] + contour[1:] + [contour[0]]
        start, n = 0, len(contour)
    pts = [contour[(start + i) % n] for i in range(n)]
    out = [(pts[0][0], pts[0][1])]
    i = 1
    while i <= n:
        p = pts[i % n]
        if p[2]:
            out.append((p[0], p[1]))
            i += 1
            continue
        q = pts[(i + 1) % n]
        end = (q[0], q[1]) if q[2] else ((p[0] + q[0]) / 2, (p[1] + q[1]) / 2)
        x0, y0 = out[-1]
        for k in range(1, steps + 1):
            t = k / steps
            u = 1 - t
            out.append((u * u * x0 + 2 * u * t * p[0] + t * t * end[0],
                        u * u * y0 + 2 * u * t * p[1] + t * t * end[1]))
        i += 2 if q[2] else 1
    return out


class TextShape:
    """`text` set in `font` with its cap height `size` pixels, its box's top-left at (x, y):
    a shape (a signed distance in pixels, negative inside) good to `reach` pixels outside the
    letters. `spacing` adds pixels between letters."""

    def __init__(self, font, text, size, x, y, reach, spacing=0.0):
        scale = size / (font.ascent * 0.72)
        segments, pen = [], 0.0
        for ch in text:
            glyph = font.cmap.get(ord(ch), 0)
            for contour in font.contours(glyph):
                line = [(x + (pen + px) * scale, y + (font.ascent - py) * scale)
                        for px, py in flatten(contour)]
                segments.extend(zip(line, line[1:]))
            pen += font.advance(glyph) + spacing / scale
        self.width = pen * scale - spacing
        self.height = (font.ascent - font.descent) * scale
        self.segments, self.reach = segments, reach
        self.grid = {}
        self._stamp()

    @staticmethod
    def measure(font, text, size, spacing=0.0):
        scale = size / (font.ascent * 0.72)
        pen = sum(font.advance(font.cmap.get(ord(ch), 0)) + spacing / scale for ch in text)
        return pen * scale - spacing, (font.ascent - font.descent) * scale

    def _stamp(self):
        """Distances at pixel centres near the outline, each segment marking the pixels within
        `reach` of it; then the sign from the crossings of each row (non-zero winding)."""
        grid, r = self.grid, self.reach
        for (ax, ay), (bx, by) in self.segments:
            dx, dy = bx - ax, by - ay
            length2 = dx * dx + dy * dy or 1e-9
            for py in range(int(min(ay, by) - r), int(max(ay, by) + r) + 1):
                cy = py + 0.5
                for px in range(int(min(ax, bx) - r), int(max(ax, bx) + r) + 1):
                    cx = px + 0.5
                    t = max(0.0, min(1.0, ((cx - ax) * dx + (cy - ay) * dy) / length2))
                    d = math.hypot(cx - ax - t * dx, cy - ay - t * dy)
                    key = (px, py)
                    if d < grid.get(key, r):
                        grid[key] = d
        rows = {}
        for (ax, ay), (bx, by) in self.segments:
            if ay == by:
                continue
            lo, hi = (ay, by) if ay < by else (by, ay)
            for py in range(math.ceil(lo - 0.5), math.ceil(hi - 0.5)):
                cy = py + 0.5
                if lo <= cy < hi:
                    x = ax + (cy - ay) * (bx - ax) / (by - ay)
                    rows.setdefault(py, []).append((x, 1 if by > ay else -1))
        self.inside = set()
        for py, crossings in rows.items():
            crossings.sort()
            winding = 0
            for (x0, w), (x1, _) in zip(crossings, crossings[1:] + [(None, 0)]):
                winding += w
                if winding and x1 is not None:
                    for px in range(math.ceil(x0 - 0.5), math.ceil(x1 - 0.5)):
                        self.inside.add((px, py))

    def __call__(self, x, y):
        key = (int(x), int(y))
        d = self.grid.get(key, self.reach)
        return -d if key in self.inside else d


def shifted(shape, dx, dy):
    return lambda x, y: shape(x - dx, y - dy)


def font_path(font_dir, name):
    path = os.path.join(font_dir, name)
    if not os.path.exists(path):
        raise SystemExit(f"{path} is missing: install fonts-comfortaa (tools/setup.sh)")
    return path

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

    def indexed_png(self, colours):
        """PNG bytes in at most `colours` colours (alpha included), chosen by median cut over
        the picture's own colours: a third of the true-colour file for words and tags, whose
        colours are few."""
        pixels = []
        for r, g, b, a in self.rgba:
            if a <= 0.5 / 255:
                pixels.append((0, 0, 0, 0))
                continue
            pixels.append(tuple(int(round(max(0.0, min(1.0, c)) * 255))
                                for c in (r / a, g / a, b / a, a)))
        counts = {}
        for c in pixels:
            counts[c] = counts.get(c, 0) + 1
        boxes = [sorted(counts.items())]
        while len(boxes) < colours:
            def spread(box):
                ranges = [max(c[k] for c, _ in box) - min(c[k] for c, _ in box) for k in range(4)]
                ranges[3] *= 2
                k = max(range(4), key=lambda i: ranges[i])
                return ranges[k] * math.sqrt(sum(n for _, n in box)), k
            scored = [(spread(b), i) for i, b in enumerate(boxes) if len(b) > 1]
            if not scored:
                break
            (score, channel), pick = max(scored, key=lambda s: (s[0][0], -s[1]))
            if score <= 0:
                break
            box = sorted(boxes[pick], key=lambda e: (e[0][channel], e[0]))
            total, half, cut = sum(n for _, n in box), 0, 1
            for i, (_, n) in enumerate(box[:-1]):
                half += n
                cut = i + 1
                if half * 2 >= total:
                    break
            boxes[pick:pick + 1] = [box[:cut], box[cut:]]
        palette = []
        for box in boxes:
            n = sum(k for _, k in box)
            mean = tuple(int(round(sum(c[i] * k for c, k in box) / n)) for i in range(4))
            palette.append(mean if mean[3] else (0, 0, 0, 0))
        nearest = {}
        for box_index, box in enumerate(boxes):
            for c, _ in box:
                nearest[c] = box_index
        rows = []
        for y in range(self.height):
            rows.append(bytes(nearest[c] for c in pixels[y * self.width:(y + 1) * self.width]))
        return png_bytes(self.width, self.height, rows, palette)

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


def png_bytes(width, height, rows, palette=None):
    """An 8-bit RGBA PNG of `rows` (top to bottom, 4 bytes a pixel), or with a `palette` of
    (r, g, b, a) an indexed one (a byte a pixel, rows unfiltered). Each RGBA row is filtered the
    way that leaves the smallest sum of bytes (the usual heuristic): none, sub or up."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    def cost(data):
        return sum(v if v < 128 else 256 - v for v in data)

    raw = bytearray()
    if palette:
        for row in rows:
            raw.append(0)
            raw.extend(row)
        header = struct.pack(">IIBBBBB", width, height, 8, 3, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                chunk(b"PLTE", bytes(v for c in palette for v in c[:3])) +
                chunk(b"tRNS", bytes(c[3] for c in palette)) +
                chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))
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


def frame(colour):
    """128 x 128 frame: a rounded ring 12 px wide with nothing inside, so a card's picture
    shows through; border 48."""
    p = Picture(128, 128)
    ring = rounded_box(0, 0, 128, 128, 40)
    p.paint(lambda x, y: max(ring(x, y), -ring(x, y) - 12), colour)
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


def scaled(shape, ox, oy, k):
    """`shape` drawn `k` times as large with its origin at (ox, oy)."""
    return lambda x, y: shape((x - ox) / k, (y - oy) / k) * k


def app_icon(size):
    """size x size icon of the game for the desktop: the gold crown on a rounded berry tile
    with a soft shine, drawn on a 512 grid scaled to `size`, so every size is drawn sharp."""
    k = size / 512
    p = Picture(size, size)
    tile = scaled(rounded_box(16, 16, 496, 496, 112), 0, 0, k)
    p.paint(scaled(rounded_box(16, 28, 496, 504, 112), 0, 0, k), BLACK, alpha=0.25,
            blur=max(1.0, 10 * k))
    p.paint(tile, vertical(PINK_RIM, BERRY, 16 * k, 496 * k))
    p.paint(scaled(rounded_box(36, 36, 476, 476, 94), 0, 0, k),
            vertical(BERRY, BERRY_DARK, 36 * k, 476 * k))
    p.paint(scaled(circle(256, 236, 170), 0, 0, k), GOLD_LIGHT, alpha=0.35, blur=60 * k)
    # The crown of the UI art (200 x 140), twice as large, in the middle of the tile.
    body = union(polygon([(26, 114), (18, 44), (64, 78), (100, 26), (136, 78), (182, 44),
                          (174, 114)]),
                 rounded_box(22, 96, 178, 126, 10))
    pearls = union(circle(18, 38, 11), circle(100, 20, 12), circle(182, 38, 11))
    ox, oy, c = 56 * k, 120 * k, 2 * k
    p.paint(scaled(grown(union(body, pearls), 4), ox, oy, c), GOLD_DARK)
    p.paint(scaled(body, ox, oy, c), vertical(GOLD_LIGHT, GOLD, oy + 30 * c, oy + 110 * c))
    p.paint(scaled(pearls, ox, oy, c), WHITE)
    p.paint(scaled(rounded_box(22, 96, 178, 126, 10), ox, oy, c), GOLD_DARK, alpha=0.35)
    for cx, colour, r in ((60, BERRY, 8), (100, LAVENDER_RIM, 9), (140, BERRY, 8)):
        p.paint(scaled(circle(cx, 111, r), ox, oy, c), colour)
    p.paint(scaled(grown(polygon(star_points(412, 110, 46, 9, 4)), 1), 0, 0, k), WHITE)
    return p


# The icon sizes the desktop entry ships (desktop/icons/<size>/).
APP_ICON_SIZES = (48, 128, 256, 512)
APP_ID = "io.github.catwalkcrown.CatwalkCrown"


def ruby():
    """128 x 128 ruby: a cut gem with a flat table on top, lit facets and a glint."""
    p = Picture(128, 128)
    outline = [(36, 22), (92, 22), (120, 50), (64, 116), (8, 50)]
    p.paint(grown(polygon(outline), 3), RUBY_DARK)
    p.paint(polygon(outline), vertical(RUBY, RUBY_DARK, 40, 116))
    # The crown of the gem: its table and the two facets beside it catch the light.
    p.paint(polygon([(44, 26), (84, 26), (96, 48), (32, 48)]), RUBY_LIGHT)
    p.paint(polygon([(36, 24), (44, 26), (32, 48), (12, 49)]), RUBY, alpha=0.9)
    p.paint(polygon([(92, 24), (84, 26), (96, 48), (116, 49)]), RUBY_LIGHT, alpha=0.55)
    # The pavilion: a lighter middle facet running down to the point.
    p.paint(polygon([(32, 52), (96, 52), (64, 108)]), RUBY_LIGHT, alpha=0.35)
    p.paint(polygon(star_points(50, 36, 12, 3, 4)), WHITE, alpha=0.9)
    return p


def heart():
    """128 x 128 berry heart with a darker rim and a shine on its left lobe."""
    p = Picture(128, 128)
    shape = union(circle(42, 46, 28), circle(86, 46, 28),
                  polygon([(16, 56), (112, 56), (64, 112)]))
    p.paint(grown(shape, 3), BERRY_DARK)
    p.paint(shape, vertical(PINK_RIM, BERRY, 20, 100))
    p.paint(circle(36, 40, 9), WHITE, alpha=0.7)
    return p


def stars(count):
    """128 x 128 rating of one to three gold stars in a row on a white round, so a better pick
    reads by the number of stars, not by a colour."""
    p = Picture(128, 128)
    p.paint(circle(64, 64, 63), PINK_RIM)
    p.paint(circle(64, 64, 58), WHITE)
    # Three stars stand as a pyramid so that they fit the round.
    size, places = {1: (44, [(64, 68)]),
                    2: (28, [(36, 68), (92, 68)]),
                    3: (24, [(64, 44), (38, 86), (90, 86)])}[count]
    for cx, cy in places:
        shape = polygon(star_points(cx, cy, size, size * 0.43, 5))
        p.paint(grown(shape, 2), GOLD_DARK)
        p.paint(grown(shape, -1.5), GOLD)
    return p


def play_icon():
    """96 x 96 play sign of a video ad: a white triangle on a berry disc in a white rim."""
    p = Picture(96, 96)
    p.paint(circle(48, 48, 47), WHITE)
    p.paint(circle(48, 48, 42), BERRY)
    p.paint(grown(polygon([(38, 28), (70, 48), (38, 68)]), 2), WHITE)
    return p


def tick():
    """96 x 96 tick of a chosen card: a white check mark on a berry disc in a white rim, so the
    choice reads by its shape, not by a colour."""
    p = Picture(96, 96)
    p.paint(circle(48, 48, 47), WHITE)
    p.paint(circle(48, 48, 42), BERRY)
    p.paint(union(segment(28, 50, 42, 64, 6), segment(42, 64, 68, 34, 6)), WHITE)
    return p


def lock():
    """96 x 112 padlock of a locked card: a plum body with a gold keyhole under a white
    shackle."""
    plum = (0.33, 0.18, 0.45)
    p = Picture(96, 112)
    shackle = circle(48, 42, 26)
    p.paint(lambda x, y: max(shackle(x, y), -shackle(x, y) - 9, y - 56), WHITE)
    p.paint(lambda x, y: max(shackle(x, y) + 2, -shackle(x, y) - 7, y - 56), plum)
    p.paint(rounded_box(8, 48, 88, 108, 14), WHITE)
    p.paint(rounded_box(12, 52, 84, 104, 11), plum)
    p.paint(union(circle(48, 72, 9), rounded_box(44, 72, 52, 92, 3)), GOLD)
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


# Reaction words, by their tier in Catalogue/Reactions.json (0 for the best pick): a fill shading
# down the word, a white rim and a dark outline, so the word reads over any runway.
REACTION_TIERS = [
    ((1.0, 0.93, 0.45), (1.0, 0.6, 0.12), (0.62, 0.25, 0.02)),    # gold
    ((1.0, 0.72, 0.86), (0.9, 0.2, 0.52), (0.52, 0.05, 0.27)),    # berry
    ((0.86, 0.8, 1.0), (0.56, 0.4, 0.95), (0.28, 0.16, 0.58)),    # lavender
    ((0.72, 1.0, 0.93), (0.18, 0.7, 0.78), (0.05, 0.36, 0.45)),   # teal
]


def words_of(stem):
    """"NotBad" -> "Not Bad!"."""
    spaced = "".join((" " + c if c.isupper() and i else c) for i, c in enumerate(stem))
    return spaced + "!"


def reaction(font, text, tier):
    """A reaction word, 52 px caps (less for long words), on a clear picture as wide as the word needs: a drop
    shadow, a dark outline, a white rim, the tier's fill and a twinkle at its top right."""
    top, bottom, dark = REACTION_TIERS[min(tier, len(REACTION_TIERS) - 1)]
    size, pad = 52, 20
    w, h = TextShape.measure(font, text, size, spacing=2)
    if w > 440:  # long words set smaller: the picture stays under 512 wide
        size = int(size * 440 / w)
        w, h = TextShape.measure(font, text, size, spacing=2)
    width, height = int(w + 2 * pad + 12), int(h + 2 * pad)
    word = TextShape(font, text, size, pad, pad, reach=16, spacing=2)
    p = Picture(width, height)
    p.paint(shifted(grown(word, 11), 0, 6), BLACK, alpha=0.22, blur=4)
    p.paint(grown(word, 11), dark)
    p.paint(grown(word, 6), WHITE)
    p.paint(word, vertical(top, bottom, pad + 8, pad + size))
    p.paint(shifted(grown(word, -5), -2, -3), WHITE, alpha=0.18)
    twinkle = grown(polygon(star_points(width - 16, 16, 14, 4, 4)), 1)
    p.paint(grown(twinkle, 2), dark)
    p.paint(twinkle, WHITE)
    p.paint(circle(width - 16, 16, 3.5), top)
    return p


# Rank titles of the queen event's road, lowest first, and the colours of each three ranks.
RANK_TITLES = ["Newcomer", "Trendy", "Rising Star", "Chic", "Glam", "Runway Pro",
               "Fashionista", "Top Model", "Supermodel", "Style Icon", "Princess", "Queen"]
RANK_COLOURS = [
    (PINK_RIM, BERRY),
    (LAVENDER_RIM, (0.42, 0.3, 0.8)),
    (GOLD, GOLD_DARK),
    (BERRY, BERRY_DARK),
]


def contrast_with_white(colour):
    """The contrast ratio of white text on `colour` (sRGB, 0..1)."""
    def linear(v):
        return v / 12.92 if v <= 0.04045 else ((v + 0.055) / 1.055) ** 2.4
    r, g, b = (linear(v) for v in colour)
    return 1.05 / (0.2126 * r + 0.7152 * g + 0.0722 * b + 0.05)


def under_white(colour, ratio=4.6):
    """`colour` darkened, keeping its hue, until white text on it reads at `ratio` or more."""
    while contrast_with_white(colour) < ratio:
        colour = tuple(0.97 * v for v in colour)
    return colour


# A rank tag shows over a contestant at one pixel per canvas unit, on the same board as the name
# (src/characters/figure.h): its title's capitals are as tall as the name's, so that they read at
# 13 screen pixels wherever the name does.
TAG_HEIGHT = 72
TAG_TITLE_CAPS = 34


def cap_size(font, caps):
    """The TextShape size at which capitals of `font` stand `caps` pixels tall."""
    tops = [point[1] for contour in font.contours(font.cmap[ord("H")]) for point in contour]
    return caps * font.ascent * 0.72 / max(tops)


def name_tag(font, rank):
    """Rank name tag, 72 pixels tall and as wide as its title needs: a ribbon pill in the rank's
    colours with a white rim, a badge at its left (a star, or a crown for the top three ranks)
    and the rank's title in capitals 34 pixels tall, never shrunk to fit. The ribbon is darkened
    where needed so that its white title reads at 4.6:1 or more over all of it."""
    title = RANK_TITLES[rank] if rank < len(RANK_TITLES) else f"Rank {rank + 1}"
    face, dark = (under_white(c) for c in RANK_COLOURS[min(rank // 3, len(RANK_COLOURS) - 1)])
    size = cap_size(font, TAG_TITLE_CAPS)
    w, _ = TextShape.measure(font, title, size)
    h = TAG_HEIGHT
    width = int(math.ceil(66 + w + 26))
    p = Picture(width, h)
    p.paint(rounded_box(2, 6, width - 2, h, 32), BLACK, alpha=0.2, blur=3)
    p.paint(rounded_box(0, 0, width, h - 4, (h - 4) / 2), WHITE)
    p.paint(rounded_box(4, 4, width - 4, h - 8, (h - 12) / 2), vertical(face, dark, 4, h - 8))
    cy = (h - 4) / 2
    p.paint(circle(34, cy, 26), WHITE)
    p.paint(circle(34, cy, 21), dark)
    if rank >= 9:
        p.paint(polygon([(x + 34 - 29, y + cy - 29) for x, y in
                         [(13, 40), (11, 19), (21.5, 28), (29, 14), (36.5, 28), (47, 19),
                          (45, 40)]]), GOLD_LIGHT)
    else:
        p.paint(polygon(star_points(34, cy + 1, 17, 7.5, 5)), GOLD_LIGHT)
    scale = size / (font.ascent * 0.72)
    baseline = cy + TAG_TITLE_CAPS / 2
    word = TextShape(font, title, size, 66, baseline - font.ascent * scale, reach=5)
    p.paint(grown(word, 3), dark)
    p.paint(word, WHITE)
    return p


def day_icon(font, day):
    """128 x 128 daily-reward day: a gift in the day's colour on a cream badge, the day's
    number on a berry bubble at its corner; the last day's gift is gold."""
    box, ribbon = ((GOLD, BERRY) if day == 7 else
                   ((BERRY, GOLD), (LAVENDER_RIM, GOLD_LIGHT), ((0.3, 0.72, 0.8), GOLD))[day % 3])
    p = Picture(128, 128)
    p.paint(rounded_box(0, 0, 128, 128, 36), CREAM_RIM)
    p.paint(rounded_box(4, 4, 124, 124, 32), vertical(CREAM, (1.0, 0.9, 0.8), 4, 124))
    p.paint(rounded_box(26, 60, 102, 108, 8), box)
    p.paint(rounded_box(22, 46, 106, 64, 7), box)
    p.paint(rounded_box(22, 46, 106, 64, 7), WHITE, alpha=0.25)
    p.paint(rounded_box(57, 46, 71, 108, 2), ribbon)
    p.paint(union(circle(52, 38, 11), circle(76, 38, 11)), ribbon)
    p.paint(union(circle(52, 38, 5), circle(76, 38, 5)), box)
    p.paint(circle(100, 100, 22), WHITE)
    p.paint(circle(100, 100, 18), BERRY)
    text = str(day)
    w, _ = TextShape.measure(font, text, 20)
    p.paint(TextShape(font, text, 20, 100 - w / 2, 100 - 20 * 0.95, reach=3), WHITE)
    return p


def gift_icon():
    """128 x 128 berry gift with a gold ribbon and bow: the online gift's entry."""
    p = Picture(128, 128)
    box = union(rounded_box(18, 58, 110, 120, 10), rounded_box(12, 40, 116, 62, 9))
    p.paint(grown(box, 3), BERRY_DARK)
    p.paint(rounded_box(18, 58, 110, 120, 10), BERRY)
    p.paint(rounded_box(12, 40, 116, 62, 9), vertical(PINK_RIM, BERRY, 40, 62))
    p.paint(rounded_box(56, 40, 72, 120, 2), GOLD)
    bow = union(circle(46, 28, 14), circle(82, 28, 14))
    p.paint(grown(bow, 3), GOLD_DARK)
    p.paint(bow, GOLD)
    p.paint(union(circle(46, 28, 6), circle(82, 28, 6)), BERRY)
    p.paint(circle(30, 50, 5), WHITE, alpha=0.6)
    return p


def calendar_icon():
    """128 x 128 calendar page: a berry header held by two gold rings over a white page of
    days, one of them starred: the daily reward's entry."""
    p = Picture(128, 128)
    page = rounded_box(10, 18, 118, 120, 14)
    p.paint(grown(page, 3), PINK_RIM)
    p.paint(page, WHITE)
    p.paint(rounded_box(10, 18, 118, 50, 14), BERRY)
    p.paint(rounded_box(10, 38, 118, 50, 0), BERRY)
    for cx in (38, 90):
        p.paint(rounded_box(cx - 6, 6, cx + 6, 32, 6), GOLD_DARK)
        p.paint(rounded_box(cx - 3, 9, cx + 3, 29, 3), GOLD_LIGHT)
    for row in range(2):
        for col in range(3):
            x, y = 24 + col * 30, 60 + row * 28
            if (row, col) == (1, 2):
                shape = polygon(star_points(x + 10, y + 11, 14, 6, 5))
                p.paint(grown(shape, 2), GOLD_DARK)
                p.paint(shape, GOLD)
            else:
                p.paint(rounded_box(x, y, x + 20, y + 20, 5), LAVENDER)
    return p


def trophy_icon():
    """128 x 128 gold cup with two handles on a berry base: the achievements' entry."""
    p = Picture(128, 128)
    bowl = union(rounded_box(30, 14, 98, 40, 4), circle(64, 40, 34))
    bowl = (lambda b: lambda x, y: max(b(x, y), y - 74))(bowl)
    handles = union(segment(30, 30, 14, 40, 5), segment(14, 40, 30, 60, 5),
                    segment(98, 30, 114, 40, 5), segment(114, 40, 98, 60, 5))
    stem = rounded_box(56, 70, 72, 96, 3)
    p.paint(grown(union(bowl, handles, stem), 3), GOLD_DARK)
    p.paint(handles, GOLD)
    p.paint(stem, GOLD)
    p.paint(bowl, vertical(GOLD_LIGHT, GOLD, 14, 74))
    p.paint(rounded_box(34, 94, 94, 118, 7), BERRY_DARK)
    p.paint(rounded_box(37, 97, 91, 115, 5), BERRY)
    p.paint(polygon(star_points(64, 44, 16, 7, 5)), WHITE, alpha=0.85)
    return p


def catalogue(content, name):
    with open(os.path.join(content, "Catalogue", name + ".json"), encoding="utf-8") as f:
        return json.load(f)


def write_picture(content, address, picture):
    path = os.path.join(content, *address.split("/"))
    os.makedirs(os.path.dirname(path), exist_ok=True)
    data = picture.indexed_png(96)
    with open(path, "wb") as f:
        f.write(data)
    return len(data)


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
    "frame_berry": lambda: frame(BERRY),
    "icon_circle_white": lambda: icon_circle(WHITE, PINK_RIM),
    "icon_circle_gold": lambda: icon_circle(GOLD, WHITE),
    "close_button": close_button,
    "sparkle_tint": sparkle,
    "star": star,
    "crown": crown,
    "ruby": ruby,
    "heart": heart,
    "rating_1": lambda: stars(1),
    "rating_2": lambda: stars(2),
    "rating_3": lambda: stars(3),
    "icon_play": play_icon,
    "icon_gift": gift_icon,
    "icon_calendar": calendar_icon,
    "icon_trophy": trophy_icon,
    "tick": tick,
    "lock": lock,
    "glow_tint": glow,
    "background": background,
}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.join(here, "..", "content"),
                        help="content folder to write (default: the repo's content/)")
    parser.add_argument("--icons", default=os.path.join(here, "..", "desktop", "icons"),
                        help="folder of the desktop icons (default: the repo's desktop/icons/)")
    parser.add_argument("--font-dir", default="/usr/share/fonts/truetype/comfortaa",
                        help="where Comfortaa-Bold.ttf is (default: Debian's fonts-comfortaa)")
    args = parser.parse_args()
    content = os.path.normpath(args.out)
    folder = os.path.join(content, "Sprites", "UI")
    os.makedirs(folder, exist_ok=True)
    total = 0
    for name, draw in ART.items():
        data = draw().png()
        with open(os.path.join(folder, name + ".png"), "wb") as f:
            f.write(data)
        total += len(data)
    print(f"wrote {len(ART)} pictures, {total} bytes, under {folder}")

    icons = os.path.normpath(args.icons)
    for size in APP_ICON_SIZES:
        os.makedirs(os.path.join(icons, str(size)), exist_ok=True)
        with open(os.path.join(icons, str(size), APP_ID + ".png"), "wb") as f:
            f.write(app_icon(size).png())
    print(f"wrote the desktop icon at {', '.join(map(str, APP_ICON_SIZES))} px under {icons}")

    font = Font(font_path(args.font_dir, "Comfortaa-Bold.ttf"))
    count, total = 0, 0
    for tier, entry in enumerate(catalogue(content, "Reactions")["itemReactionTMPs"]):
        for r in entry["reaction"]:
            stem = os.path.splitext(os.path.basename(r["tmpSprite"]))[0]
            total += write_picture(content, r["tmpSprite"], reaction(font, words_of(stem), tier))
            count += 1
    for rank, entry in enumerate(catalogue(content, "QueenEvent")["rank"]):
        total += write_picture(content, entry["nameTagPath"], name_tag(font, rank))
        count += 1
    for day, entry in enumerate(catalogue(content, "DailyReward")["dayRewards"]):
        total += write_picture(content, entry["iconImg"], day_icon(font, day + 1))
        count += 1
    print(f"wrote {count} reaction, name tag and day pictures, {total} bytes, under {content}")


if __name__ == "__main__":
    main()
