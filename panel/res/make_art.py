#!/usr/bin/env python3
"""Draws every picture of the settings panel and its program icon, in the Smokey Quartz Kamri look.

    make_art.py OUTDIR            write the pictures and the icon into OUTDIR (an existing folder)
    make_art.py --check DIR       draw in memory and compare with the files in DIR, byte for byte
    make_art.py --preview FILE    write one PNG that shows every picture on the window's colour

Every picture is drawn from vector shapes at 96, 144 and 192 DPI (1x, 1.5x and 2x of its size on the
panel's 96-DPI layout) as a PNG with alpha, named NAME_DPI.png; the icon mainicon.ico holds 16, 20, 24, 32
and 48 pixel images and a PNG-compressed 256 pixel one. The Japanese title and the question mark of the
help icons are outlines of IPA P Gothic (Debian's fonts-ipafont-gothic), read from
/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf unless --font names another TrueType file.

Only Python's standard library: a small area-coverage rasteriser, a TrueType outline reader, and PNG and
ICO writers. The same inputs always give the same bytes, which the build's tests check.
"""
import argparse
import math
import os
import struct
import sys
import zlib

DEFAULT_FONT = "/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf"
DPIS = (96, 144, 192)
ICON_SIZES = (16, 20, 24, 32, 48, 256)
TITLE_TEXT = "高速スクロール設定"

# The palette of the artwork (straight RGB). The style text repeats the colours the window paints with.
IVORY = (0xF6, 0xEC, 0xDE)
CREAM = (0xE8, 0xCC, 0xA4)
HONEY = (0xF2, 0xC2, 0x7E)
AMBER = (0xE0, 0x98, 0x48)
UMBER = (0x8A, 0x50, 0x20)
SMOKE_HI = (0x7A, 0x68, 0x5C)
SMOKE = (0x4C, 0x40, 0x39)
SMOKE_LO = (0x2C, 0x24, 0x20)
INK = (0x16, 0x11, 0x0E)
WINDOW_FACE = (0x35, 0x2E, 0x2A)
POPUP_RED = (184, 37, 46)


def clamp01(v):
    return 0.0 if v < 0.0 else 1.0 if v > 1.0 else v


def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def gradient(stops, t):
    """The colour at t of a gradient given as (position, colour) stops in increasing position."""
    t = clamp01(t)
    for (p0, c0), (p1, c1) in zip(stops, stops[1:]):
        if t <= p1:
            return mix(c0, c1, (t - p0) / (p1 - p0) if p1 > p0 else 0.0)
    return stops[-1][1]


# ---------------------------------------------------------------------------------------------------------
# Coverage masks: one float in 0..1 per pixel, row by row.

class Mask:
    def __init__(self, w, h, values=None):
        self.w, self.h = w, h
        self.v = values if values is not None else [0.0] * (w * h)

    def times(self, other):
        return Mask(self.w, self.h, [a * b for a, b in zip(self.v, other.v)])

    def minus(self, other):
        return Mask(self.w, self.h, [a * (1.0 - b) for a, b in zip(self.v, other.v)])

    def union(self, other):
        return Mask(self.w, self.h, [a if a > b else b for a, b in zip(self.v, other.v)])

    def scaled(self, k):
        return Mask(self.w, self.h, [a * k for a in self.v])

    def shifted(self, dx, dy):
        out = [0.0] * (self.w * self.h)
        for y in range(self.h):
            sy = y - dy
            if 0 <= sy < self.h:
                for x in range(self.w):
                    sx = x - dx
                    if 0 <= sx < self.w:
                        out[y * self.w + x] = self.v[sy * self.w + sx]
        return Mask(self.w, self.h, out)

    def blurred(self):
        """A 3 x 3 box blur, for soft shadows."""
        w, h, v = self.w, self.h, self.v
        out = [0.0] * (w * h)
        for y in range(h):
            for x in range(w):
                s = 0.0
                for yy in (y - 1, y, y + 1):
                    if 0 <= yy < h:
                        row = yy * w
                        for xx in (x - 1, x, x + 1):
                            if 0 <= xx < w:
                                s += v[row + xx]
                out[y * w + x] = s / 9.0
        return Mask(w, h, out)


def sdf_mask(w, h, distance, grow=0.0):
    """Coverage of the area where distance(x, y) < grow, anti-aliased over one pixel (pixel centres)."""
    v = [0.0] * (w * h)
    for y in range(h):
        py = y + 0.5
        for x in range(w):
            d = distance(x + 0.5, py) - grow
            v[y * w + x] = clamp01(0.5 - d)
    return Mask(w, h, v)


def ring_mask(w, h, distance, width):
    """Coverage of a line of the given width centred on the edge distance(x, y) = 0."""
    half = width / 2.0
    return sdf_mask(w, h, lambda x, y: abs(distance(x, y)) - half)


def rounded_rect(x0, y0, x1, y1, r):
    cx, cy = (x0 + x1) / 2.0, (y0 + y1) / 2.0
    hx, hy = (x1 - x0) / 2.0 - r, (y1 - y0) / 2.0 - r

    def d(x, y):
        qx, qy = abs(x - cx) - hx, abs(y - cy) - hy
        ox, oy = max(qx, 0.0), max(qy, 0.0)
        return math.sqrt(ox * ox + oy * oy) + min(max(qx, qy), 0.0) - r
    return d


def circle(cx, cy, r):
    return lambda x, y: math.sqrt((x - cx) ** 2 + (y - cy) ** 2) - r


def segment(ax, ay, bx, by, width):
    """A line from a to b with round caps."""
    dx, dy = bx - ax, by - ay
    length2 = dx * dx + dy * dy
    half = width / 2.0

    def d(x, y):
        t = clamp01(((x - ax) * dx + (y - ay) * dy) / length2) if length2 else 0.0
        ex, ey = x - (ax + t * dx), y - (ay + t * dy)
        return math.sqrt(ex * ex + ey * ey) - half
    return d


def union_of(*distances):
    return lambda x, y: min(d(x, y) for d in distances)


def polygon_mask(w, h, contours):
    """Exact area coverage of polygons (nonzero winding, overlaps counted once)."""
    acc = [0.0] * (w * h + w + 3)
    for contour in contours:
        n = len(contour)
        for i in range(n):
            _accumulate_line(acc, w, h, contour[i], contour[(i + 1) % n])
    v = [0.0] * (w * h)
    for y in range(h):
        total = 0.0
        row = y * w
        for x in range(w):
            total += acc[row + x]
            a = abs(total)
            v[row + x] = 1.0 if a > 1.0 else a
    return Mask(w, h, v)


def _accumulate_line(acc, w, h, p0, p1):
    """Adds the signed area that the edge p0-p1 covers to the right of it, pixel by pixel."""
    (x0, y0), (x1, y1) = p0, p1
    x0 = min(max(x0, 0.0), float(w))
    x1 = min(max(x1, 0.0), float(w))
    if y0 == y1:
        return
    direction = 1.0
    if y0 > y1:
        direction = -1.0
        x0, y0, x1, y1 = x1, y1, x0, y0
    dxdy = (x1 - x0) / (y1 - y0)
    x = x0
    if y0 < 0.0:
        x -= y0 * dxdy
    for y in range(max(0, int(math.floor(y0))), min(h, int(math.ceil(y1)))):
        start = y * w
        dy = min(float(y + 1), y1) - max(float(y), y0)
        xnext = x + dxdy * dy
        d = dy * direction
        lo, hi = (x, xnext) if x < xnext else (xnext, x)
        lo_floor = math.floor(lo)
        lo_i = int(lo_floor)
        hi_ceil = math.ceil(hi)
        hi_i = int(hi_ceil)
        if hi_i <= lo_i + 1:
            mid = 0.5 * (x + xnext) - lo_floor
            acc[start + lo_i] += d - d * mid
            acc[start + lo_i + 1] += d * mid
        else:
            s = 1.0 / (hi - lo)
            lo_f = lo - lo_floor
            a0 = 0.5 * s * (1.0 - lo_f) * (1.0 - lo_f)
            hi_f = hi - hi_ceil + 1.0
            am = 0.5 * s * hi_f * hi_f
            acc[start + lo_i] += d * a0
            if hi_i == lo_i + 2:
                acc[start + lo_i + 1] += d * (1.0 - a0 - am)
            else:
                a1 = s * (1.5 - lo_f)
                acc[start + lo_i + 1] += d * (a1 - a0)
                for xi in range(lo_i + 2, hi_i - 1):
                    acc[start + xi] += d * s
                a2 = a1 + (hi_i - lo_i - 3) * s
                acc[start + hi_i - 1] += d * (1.0 - a2 - am)
            acc[start + hi_i] += d * am
        x = xnext


# ---------------------------------------------------------------------------------------------------------
# The canvas: premultiplied RGBA floats in 0..1.

class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [0.0] * (w * h * 4)

    def paint(self, mask, colour, alpha=1.0):
        """Composites a paint over the canvas through mask. colour is an RGB triple (0..255) or a function of
        the pixel centre (x, y) that returns one, or an (RGB, alpha) pair."""
        px, w = self.px, self.w
        fixed = None if callable(colour) else colour
        for i, m in enumerate(mask.v):
            if m <= 0.0:
                continue
            if fixed is None:
                c = colour(i % w + 0.5, i // w + 0.5)
            else:
                c = fixed
            a = alpha
            if len(c) == 2:
                c, a = c[0], c[1] * alpha
            a *= m
            if a <= 0.0:
                continue
            keep = 1.0 - a
            j = i * 4
            px[j] = c[0] / 255.0 * a + px[j] * keep
            px[j + 1] = c[1] / 255.0 * a + px[j + 1] * keep
            px[j + 2] = c[2] / 255.0 * a + px[j + 2] * keep
            px[j + 3] = a + px[j + 3] * keep

    def rgba_rows(self):
        """The pixels as straight 8-bit RGBA rows."""
        rows = []
        px = self.px
        for y in range(self.h):
            row = bytearray()
            for x in range(self.w):
                j = (y * self.w + x) * 4
                a = px[j + 3]
                a8 = int(a * 255.0 + 0.5)
                if a8 == 0:
                    row += b"\0\0\0\0"
                    continue
                row += bytes(min(255, int(px[j + k] / a * 255.0 + 0.5)) for k in range(3)) + bytes((a8,))
            rows.append(bytes(row))
        return rows


# ---------------------------------------------------------------------------------------------------------
# TrueType outlines (the glyf table) for the lettering.

class TrueTypeFont:
    def __init__(self, path):
        with open(path, "rb") as f:
            self.data = data = f.read()
        count = struct.unpack_from(">H", data, 4)[0]
        self.tables = {}
        for i in range(count):
            tag, _, offset, length = struct.unpack_from(">4sIII", data, 12 + 16 * i)
            self.tables[tag.decode("latin-1")] = (offset, length)
        for tag in ("head", "hhea", "hmtx", "loca", "glyf", "cmap", "maxp"):
            if tag not in self.tables:
                raise ValueError(f"{path}: not a TrueType font with outlines (no '{tag}' table)")
        head = self.tables["head"][0]
        self.units_per_em = struct.unpack_from(">H", data, head + 18)[0]
        self.long_loca = struct.unpack_from(">h", data, head + 50)[0] == 1
        self.glyph_count = struct.unpack_from(">H", data, self.tables["maxp"][0] + 4)[0]
        hhea = self.tables["hhea"][0]
        self.ascender, self.descender = struct.unpack_from(">hh", data, hhea + 4)
        self.metric_count = struct.unpack_from(">H", data, hhea + 34)[0]
        self.cmap = self._read_cmap()

    def _read_cmap(self):
        data, base = self.data, self.tables["cmap"][0]
        count = struct.unpack_from(">H", data, base + 2)[0]
        best = None
        for i in range(count):
            platform, encoding, offset = struct.unpack_from(">HHI", data, base + 4 + 8 * i)
            fmt = struct.unpack_from(">H", data, base + offset)[0]
            if platform == 3 and encoding in (1, 10) and fmt in (4, 12):
                if best is None or fmt == 12:
                    best = (fmt, base + offset)
        if best is None:
            raise ValueError("font has no Unicode character map")
        fmt, at = best
        table = {}
        if fmt == 4:
            segments = struct.unpack_from(">H", data, at + 6)[0] // 2
            ends = at + 14
            starts = ends + 2 * segments + 2
            deltas = starts + 2 * segments
            ranges = deltas + 2 * segments
            for s in range(segments):
                end, start = struct.unpack_from(">H", data, ends + 2 * s)[0], struct.unpack_from(
                    ">H", data, starts + 2 * s)[0]
                delta = struct.unpack_from(">h", data, deltas + 2 * s)[0]
                range_offset = struct.unpack_from(">H", data, ranges + 2 * s)[0]
                for c in range(start, min(end, 0xFFFE) + 1):
                    if range_offset == 0:
                        g = (c + delta) & 0xFFFF
                    else:
                        g = struct.unpack_from(">H", data, ranges + 2 * s + range_offset + 2 * (c - start))[0]
                        g = (g + delta) & 0xFFFF if g else 0
                    table[c] = g
        else:
            groups = struct.unpack_from(">I", data, at + 12)[0]
            for k in range(groups):
                start, end, first = struct.unpack_from(">III", data, at + 16 + 12 * k)
                for c in range(start, end + 1):
                    table[c] = first + c - start
        return table

    def glyph(self, char):
        g = self.cmap.get(ord(char), 0)
        if g == 0:
            raise ValueError(f"font has no glyph for {char!r}")
        return g

    def advance(self, glyph):
        i = min(glyph, self.metric_count - 1)
        return struct.unpack_from(">H", self.data, self.tables["hmtx"][0] + 4 * i)[0]

    def _glyph_range(self, glyph):
        loca = self.tables["loca"][0]
        if self.long_loca:
            a, b = struct.unpack_from(">II", self.data, loca + 4 * glyph)
        else:
            a, b = (2 * v for v in struct.unpack_from(">HH", self.data, loca + 2 * glyph))
        return self.tables["glyf"][0] + a, b - a

    def contours(self, glyph, depth=0):
        """The glyph's contours in font units, each a list of (x, y, on_curve)."""
        if depth > 8:
            raise ValueError("composite glyphs nested too deeply")
        data = self.data
        at, length = self._glyph_range(glyph)
        if length == 0:
            return []
        count = struct.unpack_from(">h", data, at)[0]
        if count < 0:
            return self._composite(at + 10, depth)
        ends = struct.unpack_from(f">{count}H", data, at + 10)
        points = ends[-1] + 1 if count else 0
        p = at + 10 + 2 * count
        p += 2 + struct.unpack_from(">H", data, p)[0]
        flags = []
        while len(flags) < points:
            f = data[p]
            p += 1
            flags.append(f)
            if f & 8:
                flags.extend([f] * data[p])
                p += 1
        coords = []
        for short, same in ((2, 16), (4, 32)):
            value, values = 0, []
            for f in flags:
                if f & short:
                    delta = data[p]
                    p += 1
                    value += delta if f & same else -delta
                elif not f & same:
                    value += struct.unpack_from(">h", data, p)[0]
                    p += 2
                values.append(value)
            coords.append(values)
        out, first = [], 0
        for end in ends:
            out.append([(coords[0][i], coords[1][i], bool(flags[i] & 1)) for i in range(first, end + 1)])
            first = end + 1
        return out

    def _composite(self, p, depth):
        data, out = self.data, []
        while True:
            flags, glyph = struct.unpack_from(">HH", data, p)
            p += 4
            if flags & 1:
                dx, dy = struct.unpack_from(">hh", data, p)
                p += 4
            else:
                dx, dy = struct.unpack_from(">bb", data, p)
                p += 2
            if not flags & 2:
                raise ValueError("composite glyph placed by point numbers")
            a, b, c, d = 1.0, 0.0, 0.0, 1.0
            if flags & 8:
                a = d = struct.unpack_from(">h", data, p)[0] / 16384.0
                p += 2
            elif flags & 0x40:
                a, d = (v / 16384.0 for v in struct.unpack_from(">hh", data, p))
                p += 4
            elif flags & 0x80:
                a, b, c, d = (v / 16384.0 for v in struct.unpack_from(">hhhh", data, p))
                p += 8
            for contour in self.contours(glyph, depth + 1):
                out.append([(a * x + c * y + dx, b * x + d * y + dy, on) for x, y, on in contour])
            if not flags & 0x20:
                return out


def flatten(contour, transform):
    """A TrueType contour (quadratic B-splines) as a polygon in pixel coordinates."""
    pts = [(transform(x, y), on) for x, y, on in contour]
    n = len(pts)
    if n == 0:
        return []
    # Start on an on-curve point, or on the implied point between two off-curve ones.
    start = next((i for i in range(n) if pts[i][1]), None)
    if start is None:
        (ax, ay), (bx, by) = pts[0][0], pts[1][0]
        pts.insert(0, (((ax + bx) / 2, (ay + by) / 2), True))
        n, start = n + 1, 0
    pts = pts[start:] + pts[:start]
    out = [pts[0][0]]
    pending = None
    for (pt, on) in pts[1:] + pts[:1]:
        if on:
            if pending is None:
                out.append(pt)
            else:
                _quad(out, pending, pt)
                pending = None
        else:
            if pending is not None:
                mid = ((pending[0] + pt[0]) / 2, (pending[1] + pt[1]) / 2)
                _quad(out, pending, mid)
            pending = pt
    return out


def _quad(out, control, end):
    (x0, y0), (cx, cy), (x1, y1) = out[-1], control, end
    length = abs(cx - x0) + abs(cy - y0) + abs(x1 - cx) + abs(y1 - cy)
    steps = max(2, int(length * 1.5) + 1)
    for k in range(1, steps + 1):
        t = k / steps
        u = 1.0 - t
        out.append((u * u * x0 + 2 * u * t * cx + t * t * x1, u * u * y0 + 2 * u * t * cy + t * t * y1))


def text_contours(font, text, size, left, baseline, spacing=0.0):
    """Polygons of text set at size pixels per em, starting at left on baseline; and the advance."""
    scale = size / font.units_per_em
    polys = []
    pen = left
    for ch in text:
        g = font.glyph(ch)
        origin = pen
        for contour in font.contours(g):
            polys.append(flatten(contour, lambda x, y, o=origin: (o + x * scale, baseline - y * scale)))
        pen += font.advance(g) * scale + spacing
    return polys, pen - left - spacing


def glyph_bounds(polys):
    xs = [x for poly in polys for x, _ in poly]
    ys = [y for poly in polys for _, y in poly]
    return min(xs), min(ys), max(xs), max(ys)


def bold_text_mask(w, h, polys, weight):
    """Text thickened by weight pixels: the union of the outline shifted across and down."""
    m = polygon_mask(w, h, polys)
    for dx, dy in ((weight, 0.0), (0.0, weight * 0.5), (weight, weight * 0.5)):
        moved = [[(x + dx, y + dy) for x, y in poly] for poly in polys]
        m = m.union(polygon_mask(w, h, moved))
    return m


# ---------------------------------------------------------------------------------------------------------
# The pictures. Each function draws one picture at scale s (1, 1.5 or 2) of its 96-DPI design.

def glass_body(c, body, top, bottom, s, facets=()):
    """Smoky quartz glass in the shape of body (a distance function): a deep vertical gradient, faint light
    facets, a gloss over the upper half, a dark outline."""
    w, h = c.w, c.h
    m = sdf_mask(w, h, body)
    c.paint(m, lambda x, y: gradient(((0.0, top), (0.55, mix(top, bottom, 0.62)), (1.0, bottom)), y / h))
    for poly, strength in facets:
        c.paint(polygon_mask(w, h, [[(x * s, y * s) for x, y in poly]]).times(m), (IVORY, strength))
    gloss = sdf_mask(w, h, body, grow=-1.2 * s).times(
        Mask(w, h, [clamp01(1.0 - (i // w + 0.5) / (h * 0.48)) for i in range(w * h)]))
    c.paint(gloss, (255, 250, 240), 0.16)
    c.paint(ring_mask(w, h, body, 1.0 * s), INK, 0.85)
    return m


def edge_light(c, y, x0, x1, colour, strength, s, thickness=1.0):
    """A warm line of light along y that fades out towards both ends."""
    w, h = c.w, c.h
    line = sdf_mask(w, h, lambda px, py: abs(py - y) - thickness * s / 2.0)
    span = Mask(w, h, [clamp01(1.0 - abs(((i % w + 0.5) - (x0 + x1) / 2.0) / ((x1 - x0) / 2.0)) ** 3)
                       for i in range(w * h)])
    c.paint(line.times(span), colour, strength)


def draw_title_bar(s, font):
    w, h = round(389 * s), round(32 * s)
    c = Canvas(w, h)
    body = rounded_rect(0.5 * s, 0.5 * s, w - 0.5 * s, h - 0.5 * s, 6 * s)
    facets = (
        ([(150, 0), (215, 0), (180, 32), (118, 32)], 0.05),
        ([(215, 0), (236, 0), (196, 32), (180, 32)], 0.08),
        ([(300, 0), (360, 0), (322, 32), (262, 32)], 0.045),
    )
    glass_body(c, body, SMOKE_HI, SMOKE_LO, s, facets)
    edge_light(c, 1.6 * s, 8 * s, w - 8 * s, HONEY, 0.55, s)
    edge_light(c, h - 2.0 * s, 40 * s, w - 40 * s, AMBER, 0.30, s)
    return c


def draw_title(s, font):
    w, h = round(194 * s), round(25 * s)
    c = Canvas(w, h)
    size = 17.0 * s
    polys, advance = text_contours(font, TITLE_TEXT, size, 0.0, 0.0, spacing=0.6 * s)
    x0, y0, x1, y1 = glyph_bounds(polys)
    # Centred on the picture's height, a little in from its left edge.
    dx, dy = 4.0 * s - x0, (h - (y1 - y0)) / 2.0 - y0 - 0.5 * s
    polys = [[(x + dx, y + dy) for x, y in poly] for poly in polys]
    text = bold_text_mask(w, h, polys, 0.55 * s)
    shadow = text.shifted(max(1, round(s)), max(1, round(s))).blurred()
    c.paint(shadow, INK, 0.75)
    top, bottom = dy + y0, dy + y1
    c.paint(text, lambda x, y: gradient(((0.0, (0xFF, 0xF8, 0xEE)), (0.55, IVORY), (1.0, CREAM)),
                                        (y - top) / (bottom - top)))
    return c


def draw_close(s, font):
    w, h = round(27 * s), round(26 * s)
    c = Canvas(w, h)
    body = rounded_rect(1.0 * s, 1.0 * s, w - 1.0 * s, h - 1.0 * s, 5 * s)
    glass_body(c, body, (0x5E, 0x4E, 0x45), SMOKE_LO, s)
    c.paint(ring_mask(w, h, rounded_rect(2.0 * s, 2.0 * s, w - 2.0 * s, h - 2.0 * s, 4 * s), 1.0 * s),
            HONEY, 0.28)
    cx, cy, r = w / 2.0, h / 2.0, 4.6 * s
    cross = union_of(segment(cx - r, cy - r, cx + r, cy + r, 2.2 * s),
                     segment(cx - r, cy + r, cx + r, cy - r, 2.2 * s))
    c.paint(sdf_mask(w, h, cross).shifted(0, max(1, round(s * 0.8))).blurred(), INK, 0.6)
    c.paint(sdf_mask(w, h, cross), IVORY)
    return c


def power_symbol(cx, cy, r, width):
    """The power sign: a ring open at the top and a stem through the opening."""
    # The opening spans 40 degrees either side of the top.
    sin_gap, cos_gap = 0.6427876, 0.7660444
    ends = ((cx - r * sin_gap, cy - r * cos_gap), (cx + r * sin_gap, cy - r * cos_gap))

    def ring(x, y):
        dx, dy = x - cx, y - cy
        if dy < 0 and abs(dx) < -dy * (sin_gap / cos_gap):
            return min(math.sqrt((x - ex) ** 2 + (y - ey) ** 2) for ex, ey in ends) - width / 2.0
        return abs(math.sqrt(dx * dx + dy * dy) - r) - width / 2.0
    return union_of(ring, segment(cx, cy - r * 1.22, cx, cy - r * 0.15, width))


def draw_switch(s, on):
    w = h = round(32 * s)
    c = Canvas(w, h)
    cx = cy = w / 2.0
    r = 12.6 * s
    if on:
        # A soft amber glow around the lit gem.
        glow = Mask(w, h, [clamp01(1.0 - (math.sqrt((i % w + 0.5 - cx) ** 2 + (i // w + 0.5 - cy) ** 2) - r)
                                   / (3.4 * s)) ** 2 for i in range(w * h)])
        c.paint(glow, AMBER, 0.55)
        stops = ((0.0, (0xFF, 0xE6, 0xB8)), (0.45, HONEY), (0.8, AMBER), (1.0, UMBER))
        symbol_colour = (0x3A, 0x20, 0x10)
    else:
        stops = ((0.0, (0x9A, 0x8C, 0x82)), (0.5, (0x6A, 0x5C, 0x53)), (1.0, SMOKE_LO))
        symbol_colour = (0xC8, 0xBE, 0xB4)
    gem = circle(cx, cy, r)
    m = sdf_mask(w, h, gem)
    # Lit from above: the gradient's centre sits in the upper part of the gem.
    lx, ly = cx, cy - r * 0.45
    c.paint(m, lambda x, y: gradient(stops, math.sqrt((x - lx) ** 2 + (y - ly) ** 2) / (r * 1.45)))
    gloss = sdf_mask(w, h, lambda x, y: math.sqrt(((x - cx) / 0.78) ** 2 + (y - (cy - r * 0.45)) ** 2 / 0.3)
                     - r * 0.5)
    c.paint(gloss.times(m), (255, 255, 255), 0.38 if on else 0.2)
    c.paint(ring_mask(w, h, gem, 1.1 * s), INK, 0.9)
    c.paint(ring_mask(w, h, circle(cx, cy, r - 1.3 * s), 0.9 * s), (255, 240, 220), 0.22 if on else 0.1)
    sym = power_symbol(cx, cy + 0.8 * s, 5.6 * s, 2.1 * s)
    c.paint(sdf_mask(w, h, sym), symbol_colour, 0.92)
    return c


def draw_help(s, font, enabled):
    w = h = round(20 * s)
    c = Canvas(w, h)
    cx = cy = w / 2.0
    r = 8.9 * s
    if enabled:
        stops = ((0.0, (0xD2, 0xB8, 0x9E)), (0.5, (0x9C, 0x82, 0x6E)), (1.0, (0x5E, 0x4C, 0x40)))
        mark = IVORY
    else:
        stops = ((0.0, (0x6C, 0x63, 0x5D)), (1.0, (0x42, 0x3A, 0x35)))
        mark = (0x8E, 0x84, 0x7C)
    disc = circle(cx, cy, r)
    m = sdf_mask(w, h, disc)
    c.paint(m, lambda x, y: gradient(stops, (y - (cy - r)) / (2 * r)))
    if enabled:
        gloss = sdf_mask(w, h, lambda x, y: math.sqrt(((x - cx) / 0.8) ** 2 + ((y - cy + r * 0.5) / 0.5) ** 2)
                         - r * 0.55)
        c.paint(gloss.times(m), (255, 255, 255), 0.3)
    c.paint(ring_mask(w, h, disc, 1.0 * s), INK, 0.85)
    size = 14.0 * s
    polys, _ = text_contours(font, "?", size, 0.0, 0.0)
    x0, y0, x1, y1 = glyph_bounds(polys)
    dx, dy = cx - (x0 + x1) / 2.0, cy - (y0 + y1) / 2.0
    polys = [[(x + dx, y + dy) for x, y in poly] for poly in polys]
    q = bold_text_mask(w, h, polys, 0.6 * s)
    if enabled:
        c.paint(q.shifted(0, max(1, round(s * 0.8))).blurred(), INK, 0.6)
    c.paint(q, mark)
    return c


def reset_arrow(cx, cy, r, width):
    """An open ring turning anticlockwise, its head at the upper left; (distance, head polygon)."""
    # The ring leaves a gap from 10 o'clock round to 12 o'clock.
    gap = ((cx - r * 0.866, cy - r * 0.5), (cx, cy - r))

    def ring(x, y):
        dx, dy = x - cx, y - cy
        if dx < 0 and dy < 0 and dy < dx * 0.577:   # between the 10 and the 12 o'clock directions
            return min(math.sqrt((x - ex) ** 2 + (y - ey) ** 2) for ex, ey in gap) - width / 2.0
        return abs(math.sqrt(dx * dx + dy * dy) - r) - width / 2.0
    hx, hy = cx - r * 0.866, cy - r * 0.5
    head = [(hx - width * 1.7, hy - width * 0.35), (hx + width * 1.35, hy - width * 0.9),
            (hx - width * 0.2, hy + width * 1.75)]
    return ring, head


def draw_reset(s, font, pressed, enabled=True):
    w, h = round(175 * s), round(40 * s)
    c = Canvas(w, h)
    body = rounded_rect(1.0 * s, 1.0 * s, w - 1.0 * s, h - 1.0 * s, 8 * s)
    facets = (
        ([(60, 0), (92, 0), (70, 40), (34, 40)], 0.04),
        ([(128, 0), (175, 0), (175, 16), (150, 40), (108, 40)], 0.035),
    )
    if pressed:
        m = sdf_mask(w, h, body)
        c.paint(m, lambda x, y: gradient(((0.0, SMOKE_LO), (0.6, SMOKE), (1.0, (0x58, 0x4A, 0x41))), y / h))
        inner = Mask(w, h, [clamp01(1.0 - (i // w + 0.5) / (7.0 * s)) for i in range(w * h)]).times(m)
        c.paint(inner, INK, 0.55)
        c.paint(ring_mask(w, h, body, 1.0 * s), INK, 0.9)
        edge_light(c, h - 2.2 * s, 20 * s, w - 20 * s, HONEY, 0.45, s)
    elif enabled:
        glass_body(c, body, (0x74, 0x63, 0x57), (0x33, 0x2A, 0x25), s, facets)
        edge_light(c, 2.0 * s, 10 * s, w - 10 * s, HONEY, 0.6, s)
    else:
        # Greyed: the glass without its warm light, the arrow in the grey of the greyed help icons.
        glass_body(c, body, (0x5E, 0x55, 0x4F), (0x33, 0x2D, 0x29), s, facets)
        edge_light(c, 2.0 * s, 10 * s, w - 10 * s, (0x8E, 0x84, 0x7C), 0.25, s)
    shift = 1.0 * s if pressed else 0.0
    ring, head = reset_arrow(17.0 * s + shift, 20.0 * s + shift, 6.4 * s, 2.2 * s)
    arrow = sdf_mask(w, h, ring).union(polygon_mask(w, h, [head]))
    if not enabled:
        c.paint(arrow, (0x8E, 0x84, 0x7C))
        return c
    colour = (0xFF, 0xD8, 0x9C) if pressed else HONEY
    c.paint(arrow.shifted(0, max(1, round(s))).blurred(), INK, 0.55)
    c.paint(arrow, colour)
    return c


def draw_popup_close(s, font):
    w = h = round(27 * s)
    c = Canvas(w, h)
    c.paint(Mask(w, h, [1.0] * (w * h)), POPUP_RED)
    cx, cy, r = w / 2.0, h / 2.0, 5.2 * s
    cross = union_of(segment(cx - r, cy - r, cx + r, cy + r, 2.3 * s),
                     segment(cx - r, cy + r, cx + r, cy - r, 2.3 * s))
    c.paint(sdf_mask(w, h, cross), (255, 255, 255))
    return c


def draw_icon(size):
    """The program icon: a smoky quartz tile with an amber double chevron, the fast scroll downwards."""
    c = Canvas(size, size)
    u = size / 16.0
    inset = 0.5 if size <= 24 else size / 32.0
    radius = max(2.5, size * 0.19)
    tile = rounded_rect(inset, inset, size - inset, size - inset, radius)
    facets = (
        ([(0.0, 0.0), (0.62, 0.0), (0.0, 0.55)], 0.07),
        ([(0.62, 0.0), (1.0, 0.0), (1.0, 0.3), (0.55, 1.0), (0.22, 1.0)], 0.035),
    )
    glass_body(c, tile, (0x8A, 0x74, 0x64), (0x26, 0x1F, 0x1B), 1.0,
               [([(x * size, y * size) for x, y in poly], k) for poly, k in facets])
    if size >= 24:
        edge_light(c, inset + max(1.0, size / 40.0), size * 0.2, size * 0.8, HONEY, 0.6, max(1.0, size / 40.0))
    width = max(1.9, size * 0.115)
    chevrons = []
    for top in (0.27, 0.50):
        y0, y1 = size * top, size * (top + 0.2)
        chevrons.append(segment(size * 0.28, y0, size * 0.5, y1, width))
        chevrons.append(segment(size * 0.5, y1, size * 0.72, y0, width))
    shape = union_of(*chevrons)
    glow = sdf_mask(size, size, shape, grow=max(1.0, size * 0.06)).blurred()
    c.paint(glow.times(sdf_mask(size, size, tile)), AMBER, 0.35)
    c.paint(sdf_mask(size, size, shape).shifted(0, max(1, round(u * 0.7))), INK, 0.45)
    c.paint(sdf_mask(size, size, shape), lambda x, y: gradient(((0.2, (0xFF, 0xE4, 0xB4)), (0.75, HONEY),
                                                               (1.0, AMBER)), y / size))
    return c


def draw_plain(w, h, colour):
    c = Canvas(w, h)
    c.paint(Mask(w, h, [1.0] * (w * h)), colour)
    return c


# Name, design size, drawing function of (scale, font).
PICTURES = (
    ("titlebar", (389, 32), draw_title_bar),
    ("title", (194, 25), draw_title),
    ("close", (27, 26), draw_close),
    ("switchon", (32, 32), lambda s, f: draw_switch(s, True)),
    ("switchoff", (32, 32), lambda s, f: draw_switch(s, False)),
    ("help", (20, 20), lambda s, f: draw_help(s, f, True)),
    ("helpgrey", (20, 20), lambda s, f: draw_help(s, f, False)),
    ("resetup", (175, 40), lambda s, f: draw_reset(s, f, False)),
    ("resetdown", (175, 40), lambda s, f: draw_reset(s, f, True)),
    ("resetgrey", (175, 40), lambda s, f: draw_reset(s, f, False, enabled=False)),
    ("popupback", (1224, 235), None),
    ("popupclose", (27, 27), draw_popup_close),
)


# ---------------------------------------------------------------------------------------------------------
# Files.

def png_bytes(width, height, rows):
    """A PNG of 8-bit RGBA rows, each row filtered by whichever filter leaves the smallest sum."""
    raw = bytearray()
    previous = bytes(width * 4)
    for row in rows:
        candidates = [bytes(row)]
        sub = bytes((row[i] - (row[i - 4] if i >= 4 else 0)) & 0xFF for i in range(len(row)))
        up = bytes((row[i] - previous[i]) & 0xFF for i in range(len(row)))
        candidates += [sub, up]
        best = min(range(3), key=lambda k: (sum(b if b < 128 else 256 - b for b in candidates[k]), k))
        raw.append(best)
        raw += candidates[best]
        previous = row

    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + \
        chunk(b"IEND", b"")


def ico_bytes(images):
    """An icon file of (size, rgba rows) images: 32-bit DIBs with an all-zero mask, PNG for 256 pixels."""
    entries, blobs = [], []
    for size, rows in images:
        if size >= 256:
            blob = png_bytes(size, size, rows)
        else:
            bgra = b"".join(bytes(v for i in range(0, len(r), 4) for v in (r[i + 2], r[i + 1], r[i], r[i + 3]))
                            for r in reversed(rows))
            mask_row = ((size + 31) // 32) * 4
            header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(bgra) + mask_row * size,
                                 0, 0, 0, 0)
            blob = header + bgra + bytes(mask_row * size)
        entries.append((size, blob))
        blobs.append(blob)
    out = struct.pack("<HHH", 0, 1, len(entries))
    offset = 6 + 16 * len(entries)
    for size, blob in entries:
        dim = 0 if size >= 256 else size
        out += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, 32, len(blob), offset)
        offset += len(blob)
    return out + b"".join(blobs)


def plain_png(width, height, rgba):
    row = bytes(rgba) * width
    return png_bytes(width, height, [row] * height)


def draw_all(font):
    """Every file of the artwork: {file name: bytes}, and the drawn canvases for the preview."""
    files, canvases = {}, {}
    for name, (dw, dh), draw in PICTURES:
        for dpi in DPIS:
            s = dpi / 96.0
            if draw is None:
                files[f"{name}_{dpi}.png"] = plain_png(round(dw * s), round(dh * s), (255, 255, 255, 255))
                continue
            c = draw(s, font)
            assert (c.w, c.h) == (round(dw * s), round(dh * s)), name
            canvases[(name, dpi)] = c
            files[f"{name}_{dpi}.png"] = png_bytes(c.w, c.h, c.rgba_rows())
    icons = []
    for size in ICON_SIZES:
        c = draw_icon(size)
        canvases[("mainicon", size)] = c
        icons.append((size, c.rgba_rows()))
    files["mainicon.ico"] = ico_bytes(icons)
    return files, canvases


def preview(canvases, path):
    """One sheet with every picture on the window's colour, at each DPI, and the icon at each size."""
    margin = 12
    blocks = []
    for dpi in DPIS:
        blocks.append([canvases[(name, dpi)] for name, _, draw in PICTURES if draw is not None])
    blocks.append([canvases[("mainicon", size)] for size in ICON_SIZES])
    width = margin + max(sum(c.w + margin for c in row) for row in blocks)
    width = min(width, 2400)
    placed, y = [], margin
    for row in blocks:
        x, line_h = margin, 0
        for c in row:
            if x + c.w + margin > width:
                x, y = margin, y + line_h + margin
                line_h = 0
            placed.append((x, y, c))
            x += c.w + margin
            line_h = max(line_h, c.h)
        y += line_h + 2 * margin
    height = y
    sheet = Canvas(width, height)
    sheet.paint(Mask(width, height, [1.0] * (width * height)), WINDOW_FACE)
    px = sheet.px
    for x0, y0, c in placed:
        for yy in range(c.h):
            for xx in range(c.w):
                j = (yy * c.w + xx) * 4
                a = c.px[j + 3]
                if a <= 0.0:
                    continue
                k = ((y0 + yy) * width + x0 + xx) * 4
                for ch in range(4):
                    px[k + ch] = c.px[j + ch] + px[k + ch] * (1.0 - a)
    with open(path, "wb") as f:
        f.write(png_bytes(width, height, sheet.rgba_rows()))


def main(argv):
    parser = argparse.ArgumentParser(description="Draws the settings panel's pictures and program icon.")
    parser.add_argument("--font", default=DEFAULT_FONT, help="TrueType font of the lettering")
    group = parser.add_mutually_exclusive_group(required=True)
    group.add_argument("outdir", nargs="?", help="folder to write the files into")
    group.add_argument("--check", metavar="DIR", help="compare with the files in DIR instead of writing")
    group.add_argument("--preview", metavar="FILE", help="write a sheet of every picture as one PNG")
    args = parser.parse_args(argv)

    # Every argument is checked before the drawing, which takes a few seconds.
    if args.preview and os.path.exists(args.preview):
        print(f"make_art.py: {args.preview} exists; not overwritten", file=sys.stderr)
        return 1
    if args.check and not os.path.isdir(args.check):
        print(f"make_art.py: {args.check} is not a folder", file=sys.stderr)
        return 1
    if args.outdir and not os.path.isdir(args.outdir):
        print(f"make_art.py: {args.outdir} is not a folder", file=sys.stderr)
        return 1
    try:
        font = TrueTypeFont(args.font)
    except (OSError, ValueError, struct.error) as e:
        print(f"make_art.py: cannot read the font {args.font}: {e}", file=sys.stderr)
        return 1
    files, canvases = draw_all(font)

    if args.preview:
        try:
            preview(canvases, args.preview)
        except OSError as e:
            print(f"make_art.py: cannot write {args.preview}: {e}", file=sys.stderr)
            return 1
        return 0

    if args.check:
        present = {n for n in os.listdir(args.check) if n.endswith((".png", ".ico"))}
        faults = [f"{n}: missing" for n in sorted(set(files) - present)]
        faults += [f"{n}: not drawn by this script" for n in sorted(present - set(files))]
        for name in sorted(set(files) & present):
            with open(os.path.join(args.check, name), "rb") as f:
                if f.read() != files[name]:
                    faults.append(f"{name}: differs from what the script draws")
        for fault in faults:
            print(f"make_art.py: {os.path.join(args.check, fault)}", file=sys.stderr)
        if not faults:
            print(f"make_art.py: the {len(files)} files in {args.check} are what the script draws")
        return 1 if faults else 0

    for name, data in sorted(files.items()):
        try:
            with open(os.path.join(args.outdir, name), "wb") as f:
                f.write(data)
        except OSError as e:
            print(f"make_art.py: cannot write {name}: {e}", file=sys.stderr)
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
