#!/usr/bin/env python3

# SPDX-FileCopyrightText: 2026 The Pelmora developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""Draws Pelmora's own pictures, icons and sound and writes them into this directory.

    python3 assets/generate.py

Everything is drawn from simple shapes with the standard library alone: each picture is
painted at several samples per pixel and averaged down (anti-aliasing); the palette
pictures then map their colours to a palette. The output is the same on every run.
The help file PELMORA.HLP is written by hand and is not touched here.
"""

import math
import os
import struct
import wave
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
WHITE = (255, 255, 255)
BLACK = (0, 0, 0)


# ---------------------------------------------------------------------------
# Painting: a canvas of samples, shapes as "is this point inside?" tests
# ---------------------------------------------------------------------------

class Canvas:
    """A picture painted at `scale` x `scale` samples per pixel.

    Coordinates are in pixels of the final picture, (0, 0) at the top left corner.
    """

    def __init__(self, width, height, background=WHITE, scale=5):
        self.width, self.height, self.scale = width, height, scale
        self.cols, self.rows = width * scale, height * scale
        self.samples = [background] * (self.cols * self.rows)

    def paint(self, shape, colour):
        """Sets every sample whose centre lies inside the shape to colour."""
        (x0, y0, x1, y1), inside = shape
        s = self.scale
        i0, i1 = max(0, math.floor(x0 * s)), min(self.cols, math.ceil(x1 * s))
        j0, j1 = max(0, math.floor(y0 * s)), min(self.rows, math.ceil(y1 * s))
        samples = self.samples
        for j in range(j0, j1):
            y = (j + 0.5) / s
            row = j * self.cols
            for i in range(i0, i1):
                if inside((i + 0.5) / s, y):
                    samples[row + i] = colour

    def outlined(self, make_shape, fill, line, width):
        """Paints a shape with an outline of the given width, centred on its edge.

        make_shape(grow) must return the shape grown outwards by `grow` pixels.
        """
        self.outlined_together([make_shape], fill, line, width)

    def outlined_together(self, make_shapes, fill, line, width):
        """Paints overlapping shapes as one figure: one outline around them all."""
        for make_shape in make_shapes:
            self.paint(make_shape(width / 2), line)
        for make_shape in make_shapes:
            self.paint(make_shape(-width / 2), fill)

    def stroke(self, points, width, colour):
        """Draws a line of the given width through a list of points, with round ends."""
        for a, b in zip(points, points[1:]):
            self.paint(capsule(a, b, width / 2), colour)

    def pixels(self):
        """The picture: rows top to bottom of (r, g, b), each the mean of its samples."""
        s, n = self.scale, self.scale * self.scale
        out = []
        for y in range(self.height):
            row = []
            for x in range(self.width):
                r = g = b = 0
                for j in range(y * s, y * s + s):
                    base = j * self.cols + x * s
                    for c in self.samples[base:base + s]:
                        r += c[0]
                        g += c[1]
                        b += c[2]
                row.append((round(r / n), round(g / n), round(b / n)))
            out.append(row)
        return out

    def pixels_with_alpha(self):
        """The picture with transparency: samples left as None (the background) are clear.

        Rows top to bottom of (r, g, b, a): the colour is the mean of the painted samples, the
        alpha the share of them, so that edges fade out instead of turning dark.
        """
        s, n = self.scale, self.scale * self.scale
        out = []
        for y in range(self.height):
            row = []
            for x in range(self.width):
                r = g = b = painted = 0
                for j in range(y * s, y * s + s):
                    base = j * self.cols + x * s
                    for c in self.samples[base:base + s]:
                        if c is not None:
                            r += c[0]
                            g += c[1]
                            b += c[2]
                            painted += 1
                if painted:
                    row.append((round(r / painted), round(g / painted), round(b / painted),
                                round(255 * painted / n)))
                else:
                    row.append((0, 0, 0, 0))
            out.append(row)
        return out


def ellipse(cx, cy, rx, ry, angle=0.0):
    """An ellipse turned by angle degrees (clockwise on screen)."""
    rx, ry = max(rx, 0.01), max(ry, 0.01)
    cos_a, sin_a = math.cos(math.radians(angle)), math.sin(math.radians(angle))
    reach = max(rx, ry)

    def inside(x, y):
        dx, dy = x - cx, y - cy
        u = dx * cos_a + dy * sin_a
        v = -dx * sin_a + dy * cos_a
        return (u / rx) ** 2 + (v / ry) ** 2 <= 1.0

    return (cx - reach, cy - reach, cx + reach, cy + reach), inside


def circle(cx, cy, r):
    return ellipse(cx, cy, r, r)


def capsule(a, b, r):
    """All points within r of the segment from a to b."""
    (ax, ay), (bx, by) = a, b
    dx, dy = bx - ax, by - ay
    length2 = dx * dx + dy * dy or 1e-9
    r2 = r * r

    def inside(x, y):
        t = ((x - ax) * dx + (y - ay) * dy) / length2
        t = 0.0 if t < 0.0 else 1.0 if t > 1.0 else t
        ex, ey = x - (ax + t * dx), y - (ay + t * dy)
        return ex * ex + ey * ey <= r2

    box = (min(ax, bx) - r, min(ay, by) - r, max(ax, bx) + r, max(ay, by) + r)
    return box, inside


def polygon(points):
    """A filled polygon (even-odd rule)."""
    xs, ys = [p[0] for p in points], [p[1] for p in points]
    edges = list(zip(points, points[1:] + points[:1]))

    def inside(x, y):
        hit = False
        for (x0, y0), (x1, y1) in edges:
            if (y0 > y) != (y1 > y) and x < x0 + (y - y0) * (x1 - x0) / (y1 - y0):
                hit = not hit
        return hit

    return (min(xs), min(ys), max(xs), max(ys)), inside


def rounded_rect(x0, y0, x1, y1, r):
    def inside(x, y):
        dx = max(x0 + r - x, 0.0, x - (x1 - r))
        dy = max(y0 + r - y, 0.0, y - (y1 - r))
        return dx * dx + dy * dy <= r * r

    return (x0, y0, x1, y1), inside


def clipped(shape, keep):
    """The part of shape where keep(x, y) holds."""
    box, inside = shape
    return box, lambda x, y: inside(x, y) and keep(x, y)


def arc(cx, cy, rx, ry, start, end, steps=24):
    """Points on an ellipse from angle start to end (degrees, 0 = right, 90 = down)."""
    return [(cx + rx * math.cos(math.radians(a)), cy + ry * math.sin(math.radians(a)))
            for a in (start + (end - start) * i / steps for i in range(steps + 1))]


# ---------------------------------------------------------------------------
# Palettes: exact when the picture has few colours, else k-means around fixed colours
# ---------------------------------------------------------------------------

def distance2(a, b):
    return (a[0] - b[0]) ** 2 + (a[1] - b[1]) ** 2 + (a[2] - b[2]) ** 2


def make_palette(pixels, size, fixed=()):
    """Chooses at most `size` colours for the picture; the `fixed` ones are kept unchanged."""
    counts = {}
    for row in pixels:
        for c in row:
            counts[c] = counts.get(c, 0) + 1
    palette = list(dict.fromkeys(fixed))
    if len(set(counts) | set(palette)) <= size:
        return palette + sorted(set(counts) - set(palette))

    # Start the free entries at the colours worst served so far, then refine (k-means).
    colours = sorted(counts)
    free = []
    while len(palette) + len(free) < size:
        worst = max(colours, key=lambda c: counts[c] * min(distance2(c, p) for p in palette + free))
        free.append(worst)
    for _ in range(20):
        sums = [[0, 0, 0, 0] for _ in free]
        for c in colours:
            best = min(range(len(palette) + len(free)), key=lambda k: distance2(c, (palette + free)[k]))
            if best >= len(palette):
                acc, n = sums[best - len(palette)], counts[c]
                acc[0] += c[0] * n
                acc[1] += c[1] * n
                acc[2] += c[2] * n
                acc[3] += n
        free = [tuple(round(v / acc[3]) for v in acc[:3]) if acc[3] else f for f, acc in zip(free, sums)]
    return palette + free


def to_indices(pixels, palette):
    cache = {}

    def nearest(c):
        if c not in cache:
            cache[c] = min(range(len(palette)), key=lambda k: distance2(c, palette[k]))
        return cache[c]

    return [[nearest(c) for c in row] for row in pixels]


# ---------------------------------------------------------------------------
# Files: Windows bitmaps (uncompressed) and WAVE sound
# ---------------------------------------------------------------------------

def write_bmp(path, pixels, bits, palette=None):
    """Writes a bottom-up BMP with a 40-byte BITMAPINFOHEADER.

    bits 24: pixels are (r, g, b) rows. bits 4 or 8: pixels are palette indices and the
    colour table is written in full (2**bits entries, the unused ones black).
    """
    height, width = len(pixels), len(pixels[0])
    stride = (width * bits + 31) // 32 * 4
    table = b""
    if bits < 24:
        entries = list(palette) + [BLACK] * (2 ** bits - len(palette))
        table = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in entries)
    rows = []
    for row in reversed(pixels):
        if bits == 24:
            data = b"".join(struct.pack("<BBB", b, g, r) for r, g, b in row)
        elif bits == 8:
            data = bytes(row)
        else:  # 4 bits: two pixels a byte, the left one in the high half
            padded = row + [0] * (len(row) % 2)
            data = bytes(hi << 4 | lo for hi, lo in zip(padded[0::2], padded[1::2]))
        rows.append(data + b"\0" * (stride - len(data)))
    image = b"".join(rows)
    offset = 14 + 40 + len(table)
    colours_used = 2 ** bits if bits < 24 else 0
    file_header = struct.pack("<2sIHHI", b"BM", offset + len(image), 0, 0, offset)
    info_header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, len(image),
                              3780, 3780, colours_used, 0)
    with open(path, "wb") as f:
        f.write(file_header + info_header + table + image)


def write_png(path, pixels):
    """Writes a PNG, 8 bits per channel with alpha; pixels are rows of (r, g, b, a)."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    height, width = len(pixels), len(pixels[0])
    # Each row starts with its filter type; 0 leaves the bytes as they are.
    image = b"".join(b"\0" + bytes(v for pixel in row for v in pixel) for row in pixels)
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)  # 8 bits, RGBA
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
                + chunk(b"IDAT", zlib.compress(image, 9)) + chunk(b"IEND", b""))


def write_wav(path, samples, rate):
    """Writes mono 16-bit PCM; samples are floats in -1..1."""
    frames = b"".join(struct.pack("<h", round(v * 32767)) for v in samples)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(frames)


# ---------------------------------------------------------------------------
# The pictures
# ---------------------------------------------------------------------------

PINK_LINE = (236, 92, 146)
PINK_EAR = (250, 178, 202)
PINK_EYE = (232, 58, 124)


def draw_rabbit_head():
    """The built-in picture: a white rabbit's head, pink lines, black nose and whiskers."""
    c = Canvas(81, 81)
    line = 2.2
    for side in (-1, 1):
        cx, angle = 40.5 + side * 11.5, side * 11
        c.outlined(lambda g: ellipse(cx, 24, 8.2 + g, 21 + g, angle), WHITE, PINK_LINE, line)
        c.paint(ellipse(cx + side * 0.4, 26, 3.6, 15, angle), PINK_EAR)
    c.outlined(lambda g: ellipse(40.5, 56, 27 + g, 21.5 + g), WHITE, PINK_LINE, line)

    for side in (-1, 1):
        ex = 40.5 + side * 10.5
        c.paint(ellipse(ex, 51, 4.0, 4.8), PINK_EYE)
        c.paint(circle(ex - 1.2, 49.4, 1.3), WHITE)

    # Whiskers first, so that the nose sits on top of their roots.
    for side in (-1, 1):
        for dy, slope in ((-2.0, -0.17), (1.0, 0.0), (4.0, 0.17)):
            x0, y0 = 40.5 + side * 8, 60.5 + dy
            x1 = 40.5 + side * 31
            c.paint(capsule((x0, y0), (x1, y0 + slope * 23), 0.55), BLACK)
    c.paint(polygon([(36.2, 57.2), (44.8, 57.2), (40.5, 62.2)]), BLACK)
    c.paint(ellipse(40.5, 57.8, 4.5, 1.7), BLACK)
    for side in (-1, 1):
        c.stroke(arc(40.5 + side * 3.2, 62.5, 3.2, 3.0, 0, 180, 12), 1.3, PINK_LINE)  # mouth
    c.stroke([(40.5, 61), (40.5, 63.5)], 1.3, PINK_LINE)
    return c.pixels()


OUTLINE = (96, 70, 82)
CHEEK = (255, 170, 190)
MOUTH = (226, 74, 96)
PENCIL_YELLOW = (255, 200, 40)
PENCIL_SHADE = (240, 150, 20)
WOOD = (246, 212, 160)
LEAD = (60, 60, 70)
FERRULE = (190, 196, 204)
ERASER = (250, 140, 170)
TONGUE = (250, 140, 150)
SPARKLE = (255, 196, 40)


def draw_pencil(c, x, y, angle, length):
    """A pencil from its eraser end at (x, y) to its tip, pointing at angle degrees."""
    half = 3.6
    a = math.radians(angle)

    def at(u, v):  # u along the pencil from the eraser end, v across it
        return (x + u * math.cos(a) - v * math.sin(a), y + u * math.sin(a) + v * math.cos(a))

    def band(u0, u1, v0=-half, v1=half):
        return polygon([at(u0, v0), at(u1, v0), at(u1, v1), at(u0, v1)])

    def cone(u0, u1, w):
        return polygon([at(u0, -w), at(u1, 0), at(u0, w)])

    body_end = length - 10
    # The outline first: everything is then filled inside it.
    c.paint(circle(*at(0, 0), half + 1), OUTLINE)
    c.paint(band(0, body_end, -half - 1, half + 1), OUTLINE)
    c.paint(cone(body_end - 1, length + 1.2, half + 1), OUTLINE)

    c.paint(circle(*at(0, 0), half), ERASER)
    c.paint(band(0, 6), ERASER)
    c.paint(band(6, 11), FERRULE)
    for u in (7.6, 9.4):
        c.paint(band(u, u + 0.6), (130, 136, 146))
    c.paint(band(11, body_end), PENCIL_YELLOW)
    c.paint(band(11, body_end, half * 0.25, half), PENCIL_SHADE)
    c.paint(band(11, body_end, -half * 0.75, -half * 0.45), (255, 236, 150))
    c.paint(cone(body_end - 0.5, length - 0.5, half), WOOD)
    c.paint(cone(length - 4, length - 0.5, half * 0.4), LEAD)


def draw_mascot():
    """The start picture: a smiling rabbit holding up a yellow pencil."""
    c = Canvas(81, 81)
    line = 1.8
    hx, hy = 36, 49

    # Body with the raised right arm, and the ears, all behind the head.
    body = lambda g: ellipse(hx, 88, 25 + g, 19 + g)
    arm = lambda g: ellipse(54, 72, 4.6 + g, 9 + g, 39)
    c.outlined_together([body, arm], WHITE, OUTLINE, line)
    for side, angle in ((-1, -16), (1, 10)):
        cx = hx + side * 10.5
        c.outlined(lambda g: ellipse(cx, 21, 7 + g, 18.5 + g, angle), WHITE, OUTLINE, line)
        c.paint(ellipse(cx + side * 0.3, 23, 3.2, 12.5, angle), PINK_EAR)

    c.outlined(lambda g: ellipse(hx, hy, 23.5 + g, 19 + g), WHITE, OUTLINE, line)

    # Face: shining eyes, rosy cheeks, a happy open mouth.
    for side in (-1, 1):
        ex = hx + side * 9
        c.paint(ellipse(ex, hy - 3, 3.0, 4.0), OUTLINE)
        c.paint(circle(ex - 0.9, hy - 4.6, 1.2), WHITE)
        c.paint(circle(ex + 1.0, hy - 1.6, 0.55), WHITE)
        c.paint(ellipse(hx + side * 15, hy + 5, 4.2, 2.6), CHEEK)
    c.paint(ellipse(hx, hy + 3.2, 2.6, 1.8), MOUTH)  # nose
    # The open mouth: the lower half of an ellipse, with the tongue inside it.
    mouth = lambda g: clipped(ellipse(hx, hy + 6.6, 5.2 + g, 5.8 + g), lambda x, y: y >= hy + 6.6 - g)
    c.paint(mouth(0.9), OUTLINE)
    c.paint(mouth(-0.1), MOUTH)
    c.paint(clipped(ellipse(hx, hy + 11.6, 3.4, 2.6), mouth(-0.1)[1]), TONGUE)
    c.stroke([(hx, hy + 4.6), (hx, hy + 6.8)], 1.4, OUTLINE)

    # The pencil held up in the right paw.
    draw_pencil(c, 58, 76, -72, 45)
    c.outlined(lambda g: ellipse(59.5, 64, 6 + g, 5 + g, -20), WHITE, OUTLINE, line)
    c.stroke(arc(59.5, 64, 3.6, 2.6, 200, 250, 8), 1.0, OUTLINE)

    # Two small sparkles for cheer.
    for sx, sy, r in ((10, 12, 4.5), (70, 8, 3.5)):
        star = []
        for k in range(8):
            radius = r if k % 2 == 0 else r * 0.32
            a = math.radians(k * 45 - 90)
            star.append((sx + radius * math.cos(a), sy + radius * math.sin(a)))
        c.paint(polygon(star), SPARKLE)
    return c.pixels()


RED = (228, 24, 36)


def draw_hanamaru():
    """The reward picture: a red flower circle (hanamaru), drawn as one pen line.

    The pen spirals out from the middle and, where the spiral reaches its widest turn,
    goes on round it once more while looping out into ten petals.
    """
    c = Canvas(81, 81)
    cx, cy = 40.5, 40.5
    petals, ring, loop, pen = 10, 26.0, 9.0, 3.2
    top = -math.pi / 2

    spiral = []
    turns, steps = 1.8, 500
    for i in range(steps + 1):
        t = i / steps
        a = top - 2 * math.pi * turns * (1 - t)
        r = 4.0 + (ring - loop - 4.0) * t
        spiral.append((cx + r * math.cos(a), cy + r * math.sin(a)))

    # A point circling `ring` while turning the other way round a small circle of radius
    # `loop`: where it swings outwards it runs backwards and draws a loop, a petal.
    flower = []
    steps = 1500
    for i in range(steps + 1):
        a = top + 2 * math.pi * i / steps
        b = a + math.pi - petals * (a - top)
        flower.append((cx + ring * math.cos(a) + loop * math.cos(b),
                       cy + ring * math.sin(a) + loop * math.sin(b)))
    c.stroke(spiral + flower, pen, RED)
    return c.pixels()


ICON_BLUE = (52, 140, 220)
ICON_LINE = 1.3


def icon_parts():
    """The icon's rabbit as ellipses, back to front: (cx, cy, rx, ry, angle, fill, outline).

    Both the bitmap and the SVG icon are drawn from this one list.
    """
    parts = []
    for side in (-1, 1):
        parts.append((16 + side * 5, 10.5, 3.6, 9.2, side * 10, WHITE, PINK_LINE))
        parts.append((16 + side * 5.2, 11.5, 1.5, 6.2, side * 10, PINK_EAR, None))
    parts.append((16, 22.5, 11.2, 8.4, 0, WHITE, PINK_LINE))
    for side in (-1, 1):
        parts.append((16 + side * 4.4, 20.6, 1.7, 2.1, 0, PINK_EYE, None))
    parts.append((16, 24.3, 2.1, 1.4, 0, BLACK, None))
    return parts


def paint_icon(size, corners, samples):
    """The program icon at size x size pixels: the white rabbit's head on a blue rounded square.

    The shapes are made for 32 x 32 and scaled to the size asked for; corners is the colour
    outside the rounded square (None: left clear).
    """
    k = size / 32
    c = Canvas(size, size, corners, scale=samples)
    c.paint(rounded_rect(0, 0, size, size, 6 * k), ICON_BLUE)
    for cx, cy, rx, ry, angle, fill, outline in icon_parts():
        cx, cy, rx, ry = cx * k, cy * k, rx * k, ry * k
        if outline:
            c.outlined(lambda g: ellipse(cx, cy, rx + g, ry + g, angle), fill, outline, ICON_LINE * k)
        else:
            c.paint(ellipse(cx, cy, rx, ry, angle), fill)
    return c


def draw_icon():
    """The bitmap icon, 32 x 32: a bitmap has no transparency, so the corners are white."""
    return paint_icon(32, WHITE, 8).pixels()


ICON_SIZES = (16, 32, 48, 64, 128, 256)  # the sizes the desktop's icon theme asks for


def draw_icon_png(size):
    """The desktop icon at one size, with clear corners; small ones get finer anti-aliasing."""
    return paint_icon(size, None, 8 if size <= 48 else 4).pixels_with_alpha()


def icon_svg():
    """The same icon as SVG, with transparent corners."""
    def hex_colour(c):
        return "#%02x%02x%02x" % c

    lines = ['<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32">',
             f'  <rect width="32" height="32" rx="6" fill="{hex_colour(ICON_BLUE)}"/>']
    for cx, cy, rx, ry, angle, fill, outline in icon_parts():
        attrs = f'cx="{cx:g}" cy="{cy:g}" rx="{rx:g}" ry="{ry:g}" fill="{hex_colour(fill)}"'
        if outline:
            attrs += f' stroke="{hex_colour(outline)}" stroke-width="{ICON_LINE:g}"'
        if angle:
            attrs += f' transform="rotate({angle:g} {cx:g} {cy:g})"'
        lines.append(f"  <ellipse {attrs}/>")
    lines.append("</svg>")
    return "\n".join(lines) + "\n"


# ---------------------------------------------------------------------------
# The sound
# ---------------------------------------------------------------------------

def make_chime(rate=44100):
    """A rising arpeggio C6-E6-G6-C7 of soft bell tones, then a stretch of silence."""
    notes = [(0.00, 1046.50), (0.11, 1318.51), (0.22, 1567.98), (0.33, 2093.00)]
    partials = [(1.0, 1.0, 1.0), (2.0, 0.35, 1.8), (3.0, 0.12, 2.6), (4.2, 0.06, 3.5)]
    sound_length, silence = 1.0, 0.3
    total = int(rate * (sound_length + silence))
    out = [0.0] * total
    for start, freq in notes:
        first = int(start * rate)
        for n in range(first, int(sound_length * rate)):
            t = n / rate - start
            attack = min(1.0, t / 0.004)  # 4 ms rise: no click, still a bright strike
            v = 0.0
            for ratio, amp, speed in partials:
                v += amp * math.exp(-t * 4.5 * speed) * math.sin(2 * math.pi * freq * ratio * t)
            out[n] += attack * v
    # Fade the last 80 ms of sound smoothly to zero so that it ends without a click.
    fade = int(0.08 * rate)
    end = int(sound_length * rate)
    for n in range(end - fade, end):
        out[n] *= 0.5 + 0.5 * math.cos(math.pi * (n - (end - fade)) / fade)
    peak = max(abs(v) for v in out)
    gain = 10 ** (-3 / 20) / peak  # peak at -3 dBFS
    return [v * gain for v in out], rate


# ---------------------------------------------------------------------------

def main():
    rabbit = draw_rabbit_head()
    palette = make_palette(rabbit, 256, fixed=(WHITE, BLACK, PINK_LINE, PINK_EAR, PINK_EYE))
    write_bmp(os.path.join(HERE, "rabbit.bmp"), to_indices(rabbit, palette), 8, palette)

    icon = draw_icon()
    palette = make_palette(icon, 16, fixed=(WHITE, BLACK, ICON_BLUE, PINK_LINE, PINK_EAR, PINK_EYE))
    write_bmp(os.path.join(HERE, "icon.bmp"), to_indices(icon, palette), 4, palette)
    with open(os.path.join(HERE, "icon.svg"), "w", encoding="ascii") as f:
        f.write(icon_svg())
    os.makedirs(os.path.join(HERE, "icons"), exist_ok=True)
    for size in ICON_SIZES:
        write_png(os.path.join(HERE, "icons", f"icon-{size}.png"), draw_icon_png(size))

    write_bmp(os.path.join(HERE, "mascot.bmp"), draw_mascot(), 24)
    write_bmp(os.path.join(HERE, "maru1.bmp"), draw_hanamaru(), 24)

    samples, rate = make_chime()
    write_wav(os.path.join(HERE, "maru1.wav"), samples, rate)


if __name__ == "__main__":
    main()
