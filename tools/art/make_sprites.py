#!/usr/bin/env python3
"""Writes every sprite of Tenfold as one SVG file in assets/sprites/.

Run from anywhere: python3 tools/art/make_sprites.py [output folder]
The output is deterministic: the same script always writes the same bytes.

The game rasterises the files with nanosvg (through SDL2_image), so the
drawing keeps to what nanosvg renders faithfully:
  * gradients always use gradientUnits="userSpaceOnUse" with absolute
    coordinates (nanosvg reads unitless bounding-box coordinates as pixels);
  * no group opacity: nanosvg does not compose an opacity set on a <g> with
    the opacity of its children, so every shape carries its own;
  * radial gradients are circles without a focal point;
  * no text, filters, masks, clip paths, <use>, images or style sheets.
Sizes are pixels at the 1080 x 1920 reference screen and every viewBox
matches the size, so one unit is one reference pixel.
"""

import colorsys
import math
import os
import sys

# ----------------------------------------------------------------------------
# Palette
# ----------------------------------------------------------------------------

# The seven block colours, in BlockColor order: distinct for colour-blind
# players, so the board never depends on hue alone.
BLOCK_COLOURS = [
    "#E69F00",  # orange
    "#56B4E9",  # sky blue
    "#009E73",  # bluish green
    "#F0E442",  # yellow
    "#0072B2",  # blue
    "#D55E00",  # vermillion
    "#CC79A7",  # reddish purple
]

BG_TOP = "#4B37B0"      # deep blue-violet of the backgrounds
BG_MID = "#33228A"
BG_BOTTOM = "#1C1459"
BOARD_FRAME = "#5B47C6"
BOARD_BACK = "#1A154C"
CELL_A = "#2E2A78"      # the two chequer tones of an empty cell
CELL_B = "#28246B"
GOLD = "#FFC93C"
GOLD_DARK = "#D98A0B"
HEART = "#FF4F6E"
WHITE = "#FFFFFF"
INK = "#2A1D5C"         # dark outline used on pictures that sit on any colour


def _rgb(c):
    c = c.lstrip("#")
    return tuple(int(c[i:i + 2], 16) / 255.0 for i in (0, 2, 4))


def _hex(rgb):
    return "#%02X%02X%02X" % tuple(max(0, min(255, int(round(v * 255)))) for v in rgb)


def mix(a, b, t):
    ra, rb = _rgb(a), _rgb(b)
    return _hex(tuple(x + (y - x) * t for x, y in zip(ra, rb)))


def lighten(c, t):
    return mix(c, "#FFFFFF", t)


def shade(c, value=0.72, sat=1.12, hue_shift=0.0):
    """Darker rim colour that keeps the hue rich instead of going muddy."""
    h, s, v = colorsys.rgb_to_hsv(*_rgb(c))
    return _hex(colorsys.hsv_to_rgb((h + hue_shift) % 1.0, min(1.0, s * sat), v * value))


# ----------------------------------------------------------------------------
# Minimal SVG writer
# ----------------------------------------------------------------------------

def num(v):
    if isinstance(v, str):
        return v
    r = round(float(v), 2)
    if r == int(r):
        return str(int(r))
    return ("%.2f" % r).rstrip("0").rstrip(".")


def attrs(kw):
    out = []
    for k, v in kw.items():
        if v is None:
            continue
        out.append('%s="%s"' % (k.rstrip("_").replace("_", "-"), num(v)))
    return (" " + " ".join(out)) if out else ""


def rect(x, y, w, h, rx=0, **kw):
    return "<rect x=\"%s\" y=\"%s\" width=\"%s\" height=\"%s\"%s%s/>" % (
        num(x), num(y), num(w), num(h),
        (' rx="%s"' % num(min(rx, w / 2.0, h / 2.0))) if rx else "", attrs(kw))


def circle(cx, cy, r, **kw):
    return '<circle cx="%s" cy="%s" r="%s"%s/>' % (num(cx), num(cy), num(r), attrs(kw))


def ellipse(cx, cy, rx, ry, **kw):
    return '<ellipse cx="%s" cy="%s" rx="%s" ry="%s"%s/>' % (
        num(cx), num(cy), num(rx), num(ry), attrs(kw))


def path(d, **kw):
    return '<path d="%s"%s/>' % (d, attrs(kw))


def pts(points):
    return " ".join("%s,%s" % (num(x), num(y)) for x, y in points)


def polygon(points, **kw):
    return '<polygon points="%s"%s/>' % (pts(points), attrs(kw))


def polyline(points, **kw):
    return '<polyline points="%s"%s/>' % (pts(points), attrs(kw))


def line(x1, y1, x2, y2, **kw):
    return '<line x1="%s" y1="%s" x2="%s" y2="%s"%s/>' % (
        num(x1), num(y1), num(x2), num(y2), attrs(kw))


def group(children, transform=None, **kw):
    """A group; KW are presentation attributes its shapes inherit (never opacity, see above)."""
    return "<g%s>\n%s\n</g>" % (attrs(dict(transform=transform, **kw)), "\n".join(children))


class Svg:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.defs = []
        self.body = []
        self._n = 0

    def _id(self):
        self._n += 1
        return "g%d" % self._n

    @staticmethod
    def _stops(stops):
        out = []
        for s in stops:
            off, col = s[0], s[1]
            op = s[2] if len(s) > 2 else 1
            out.append('<stop offset="%s" stop-color="%s"%s/>' % (
                num(off), col, (' stop-opacity="%s"' % num(op)) if op != 1 else ""))
        return "".join(out)

    def lin(self, stops, x1, y1, x2, y2):
        gid = self._id()
        self.defs.append(
            '<linearGradient id="%s" gradientUnits="userSpaceOnUse" x1="%s" y1="%s" x2="%s" y2="%s">%s</linearGradient>'
            % (gid, num(x1), num(y1), num(x2), num(y2), self._stops(stops)))
        return "url(#%s)" % gid

    def vlin(self, stops, y1, y2):
        return self.lin(stops, 0, y1, 0, y2)

    def rad(self, stops, cx, cy, r):
        gid = self._id()
        self.defs.append(
            '<radialGradient id="%s" gradientUnits="userSpaceOnUse" cx="%s" cy="%s" r="%s">%s</radialGradient>'
            % (gid, num(cx), num(cy), num(r), self._stops(stops)))
        return "url(#%s)" % gid

    def add(self, *items):
        for it in items:
            if isinstance(it, (list, tuple)):
                self.body.extend(it)
            else:
                self.body.append(it)

    def text(self):
        head = ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">'
                % (self.w, self.h, self.w, self.h))
        parts = [head]
        if self.defs:
            parts.append("<defs>")
            parts.extend(self.defs)
            parts.append("</defs>")
        parts.extend(self.body)
        parts.append("</svg>")
        return "\n".join(parts) + "\n"


class Lcg:
    """Tiny fixed random source so decorations land in the same place on every run."""

    def __init__(self, seed):
        self.s = seed & 0xFFFFFFFF

    def next(self):
        self.s = (self.s * 1664525 + 1013904223) & 0xFFFFFFFF
        return self.s / 4294967296.0

    def uniform(self, a, b):
        return a + (b - a) * self.next()


SPRITES = {}


def sprite(name):
    def deco(fn):
        SPRITES[name] = fn
        return fn
    return deco


# ----------------------------------------------------------------------------
# Shared drawing pieces
# ----------------------------------------------------------------------------

def glossy_square(svg, x, y, s, base, rim=None, radius=0.2):
    """The game's block look: a darker rim, a face lit from the top, a soft
    top highlight and a small gloss spot. s is the edge length."""
    rim = rim or shade(base, 0.70, 1.15)
    top = lighten(base, 0.28)
    r = s * radius
    k = s / 100.0
    out = [
        rect(x + 1 * k, y + 2 * k, s - 2 * k, s - 2 * k, r, fill=shade(base, 0.5, 1.2)),
        rect(x + 1 * k, y + 1 * k, s - 2 * k, s - 4 * k, r, fill=rim),
        rect(x + 5 * k, y + 4 * k, s - 10 * k, s - 16 * k, r * 0.8,
             fill=svg.vlin([(0, top), (0.55, base), (1, mix(base, rim, 0.25))], y + 4 * k, y + s - 12 * k)),
        rect(x + 13 * k, y + 9 * k, s - 26 * k, s * 0.3, s * 0.13,
             fill=svg.vlin([(0, WHITE, 0.6), (1, WHITE, 0.04)], y + 9 * k, y + 9 * k + s * 0.3)),
        ellipse(x + 23 * k, y + 19 * k, 7 * k, 4.5 * k, fill=WHITE, fill_opacity=0.85,
                transform="rotate(-35 %s %s)" % (num(x + 23 * k), num(y + 19 * k))),
    ]
    return out


def pill_button(svg, w, h, base, pressed, radius=None):
    """Rounded button: a face lit from above sitting on a darker bottom rim.
    The pressed state moves the face down so the rim almost disappears."""
    rim = shade(base, 0.66, 1.1)
    deep = shade(base, 0.45, 1.15)
    r = radius if radius is not None else (h - 12) / 2.0
    drop = 12 if pressed else 0
    face_h = h - 26
    rim_top = drop + 6
    out = []
    # soft contact shadow
    out.append(rect(4, 10, w - 8, h - 10, r, fill="#000000", fill_opacity=0.18))
    out.append(rect(0, rim_top, w, h - rim_top - (0 if not pressed else 2), r, fill=deep))
    out.append(rect(0, rim_top - 4, w, h - rim_top - 2 - (0 if not pressed else 2), r, fill=rim))
    fy = drop
    if pressed:
        base = mix(base, rim, 0.15)   # a pressed face sits lower and a little in shadow
    face_fill = svg.vlin([(0, lighten(base, 0.32)), (0.5, base), (1, mix(base, rim, 0.35))], fy, fy + face_h)
    out.append(rect(0, fy, w, face_h, r, fill=face_fill))
    out.append(rect(1.5, fy + 1.5, w - 3, face_h - 3, r - 1.5, fill="none", stroke=WHITE,
                    stroke_opacity=0.35, stroke_width=3))
    hl_h = face_h * 0.42
    out.append(rect(r * 0.45, fy + 7, w - r * 0.9, hl_h, hl_h / 2.0,
                    fill=svg.vlin([(0, WHITE, 0.55), (1, WHITE, 0.05)], fy + 7, fy + 7 + hl_h)))
    out.append(ellipse(r * 0.62, fy + face_h * 0.3, min(14, r * 0.2), min(8, r * 0.12), fill=WHITE,
                       fill_opacity=0.8, transform="rotate(-30 %s %s)" % (num(r * 0.62), num(fy + face_h * 0.3))))
    return out


def round_button(svg, size, base, pressed):
    rim = shade(base, 0.66, 1.1)
    deep = shade(base, 0.45, 1.15)
    c = size / 2.0
    face_r = c - 10
    drop = 8 if pressed else 0
    cy = c - 6 + drop
    if pressed:
        base = mix(base, rim, 0.15)
    out = [
        ellipse(c, c + 8, face_r + 4, face_r + 2, fill="#000000", fill_opacity=0.2),
        circle(c, cy + (10 if not pressed else 3), face_r, fill=deep),
        circle(c, cy + (7 if not pressed else 2), face_r, fill=rim),
        circle(c, cy, face_r, fill=svg.vlin([(0, lighten(base, 0.32)), (0.55, base),
                                             (1, mix(base, rim, 0.3))], cy - face_r, cy + face_r)),
        circle(c, cy, face_r - 2, fill="none", stroke=WHITE, stroke_opacity=0.35, stroke_width=3),
        ellipse(c, cy - face_r * 0.5, face_r * 0.68, face_r * 0.36,
                fill=svg.vlin([(0, WHITE, 0.55), (1, WHITE, 0.04)], cy - face_r * 0.86, cy - face_r * 0.14)),
    ]
    return out


def star_points(cx, cy, r_out, r_in, n=5, rot=-90):
    p = []
    for i in range(n * 2):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + i * 180.0 / n)
        p.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return p


def blob_path(cx, cy, r, bumps, amp, seed, phase=0.0, squash=1.0):
    """Closed lumpy outline (mud, clouds, bushes) drawn as smooth curves."""
    rnd = Lcg(seed)
    n = bumps * 2
    radii = []
    for i in range(n):
        base = r * (1 + (amp if i % 2 == 0 else -amp * 0.4))
        radii.append(base * rnd.uniform(0.92, 1.08))
    p = []
    for i in range(n):
        a = phase + 2 * math.pi * i / n
        p.append((cx + radii[i] * math.cos(a), cy + radii[i] * math.sin(a) * squash))
    return smooth_closed(p)


def smooth_closed(p, tension=0.5):
    """Catmull-Rom through the points, as cubic Bezier segments."""
    n = len(p)
    d = "M%s %s" % (num(p[0][0]), num(p[0][1]))
    for i in range(n):
        p0, p1, p2, p3 = p[(i - 1) % n], p[i], p[(i + 1) % n], p[(i + 2) % n]
        c1 = (p1[0] + (p2[0] - p0[0]) * tension / 3, p1[1] + (p2[1] - p0[1]) * tension / 3)
        c2 = (p2[0] - (p3[0] - p1[0]) * tension / 3, p2[1] - (p3[1] - p1[1]) * tension / 3)
        d += " C%s %s %s %s %s %s" % (num(c1[0]), num(c1[1]), num(c2[0]), num(c2[1]), num(p2[0]), num(p2[1]))
    return d + " Z"


def smooth_open(p, tension=0.5):
    n = len(p)
    d = "M%s %s" % (num(p[0][0]), num(p[0][1]))
    for i in range(n - 1):
        p0, p1, p2 = p[max(i - 1, 0)], p[i], p[i + 1]
        p3 = p[min(i + 2, n - 1)]
        c1 = (p1[0] + (p2[0] - p0[0]) * tension / 3, p1[1] + (p2[1] - p0[1]) * tension / 3)
        c2 = (p2[0] - (p3[0] - p1[0]) * tension / 3, p2[1] - (p3[1] - p1[1]) * tension / 3)
        d += " C%s %s %s %s %s %s" % (num(c1[0]), num(c1[1]), num(c2[0]), num(c2[1]), num(p2[0]), num(p2[1]))
    return d


# ----------------------------------------------------------------------------
# Blocks
# ----------------------------------------------------------------------------

def block_symbol(kind, cx, cy, r, **kw):
    """The inner mark of one block colour, in BlockColor order, so colour goals and matches
    read by shape too: circle, triangle, diamond, star, plus, square, heart. r is the half
    size; the marks are bold so they still read at the tray's half scale."""
    if kind == 0:
        return [circle(cx, cy, r * 0.86, **kw)]
    if kind == 1:
        return [polygon([(cx, cy - r), (cx + r * 1.05, cy + r * 0.8), (cx - r * 1.05, cy + r * 0.8)],
                        stroke_linejoin="round", **kw)]
    if kind == 2:
        return [polygon([(cx, cy - r * 1.1), (cx + r * 0.9, cy), (cx, cy + r * 1.1), (cx - r * 0.9, cy)], **kw)]
    if kind == 3:
        return [polygon(star_points(cx, cy + r * 0.08, r * 1.12, r * 0.5), **kw)]
    if kind == 4:
        return [polygon(plus_points(cx, cy, r, r * 0.7), **kw)]
    if kind == 5:
        return [rect(cx - r * 0.78, cy - r * 0.78, r * 1.56, r * 1.56, r * 0.18, **kw)]
    k = r / 20.0
    return [path("M%s %s C%s %s %s %s %s %s C%s %s %s %s %s %s C%s %s %s %s %s %s C%s %s %s %s %s %s Z" % tuple(
        num(v) for v in (
            cx, cy + 18 * k,
            cx - 6 * k, cy + 12 * k, cx - 22 * k, cy + 2 * k, cx - 21 * k, cy - 8 * k,
            cx - 20 * k, cy - 19 * k, cx - 6 * k, cy - 22 * k, cx, cy - 11 * k,
            cx + 6 * k, cy - 22 * k, cx + 20 * k, cy - 19 * k, cx + 21 * k, cy - 8 * k,
            cx + 22 * k, cy + 2 * k, cx + 6 * k, cy + 12 * k, cx, cy + 18 * k)), **kw)]


def plus_points(cx, cy, r, w):
    h = w / 2.0
    return [(cx - h, cy - r), (cx + h, cy - r), (cx + h, cy - h), (cx + r, cy - h), (cx + r, cy + h),
            (cx + h, cy + h), (cx + h, cy + r), (cx - h, cy + r), (cx - h, cy + h), (cx - r, cy + h),
            (cx - r, cy - h), (cx - h, cy - h)]


def make_block(colour, kind):
    """A block square; with kind set it carries that colour's mark, cut in as a darker
    inset with a light lower lip."""
    def fn():
        s = Svg(100, 100)
        s.add(glossy_square(s, 0, 0, 100, colour))
        if kind is not None:
            for part in block_symbol(kind, 50, 56, 19, fill=WHITE, fill_opacity=0.45):
                s.add(group([part], "translate(0 2.5)"))
            for part in block_symbol(kind, 50, 56, 19, fill=shade(colour, 0.42, 1.2), fill_opacity=0.82):
                s.add(part)
        return s
    return fn


for _i, _c in enumerate(BLOCK_COLOURS):
    SPRITES["block_%d" % (_i + 1)] = make_block(_c, _i)
    # the plain face, for players who turn the marks off
    SPRITES["block_%d_plain" % (_i + 1)] = make_block(_c, None)


@sprite("block_ghost")
def block_ghost():
    # Drawn white so the game's tint gives it the dragged shape's colour.
    s = Svg(100, 100)
    s.add(rect(4, 4, 92, 92, 18, fill=WHITE, fill_opacity=0.42))
    s.add(rect(5.5, 5.5, 89, 89, 17, fill="none", stroke=WHITE, stroke_width=5, stroke_opacity=0.95))
    s.add(rect(16, 12, 68, 24, 12, fill=s.vlin([(0, WHITE, 0.55), (1, WHITE, 0)], 12, 36)))
    return s


@sprite("block_outline")
def block_outline():
    # The rim of a landing preview square: bright on the dark board, the translucent block
    # showing through inside it.
    s = Svg(100, 100)
    s.add(rect(6, 6, 88, 88, 17, fill="none", stroke="#2A1B5E", stroke_width=7, stroke_opacity=0.5))
    s.add(rect(6, 6, 88, 88, 17, fill="none", stroke=WHITE, stroke_width=4, stroke_opacity=0.95))
    return s


@sprite("block_hint")
def block_hint():
    s = Svg(100, 100)
    for i, (w, op) in enumerate([(12, 0.10), (8, 0.18), (5, 0.35), (3, 0.9)]):
        inset = 2 + w / 2.0 + i * 1.5
        s.add(rect(inset, inset, 100 - 2 * inset, 100 - 2 * inset, 20 - i * 1.5, fill="none",
                   stroke="#FFF6C8", stroke_width=w, stroke_opacity=op))
    s.add(rect(12, 12, 76, 76, 14, fill=s.rad([(0, "#FFF6C8", 0.0), (0.7, "#FFF6C8", 0.05),
                                               (1, "#FFF6C8", 0.22)], 50, 50, 54)))
    return s


@sprite("iconColor")
def icon_color():
    # A near-white block the game tints with the goal colour.
    s = Svg(100, 100)
    s.add(glossy_square(s, 0, 0, 100, "#F2F2F7", rim="#B9B9CC"))
    return s


@sprite("sprCellLose")
def spr_cell_lose():
    # Greyed stone square the board turns into when the game is lost.
    s = Svg(100, 100)
    s.add(glossy_square(s, 0, 0, 100, "#8A88A6", rim="#5C5A7A"))
    return s


# ----------------------------------------------------------------------------
# Board
# ----------------------------------------------------------------------------

def cell_parts(s, tone):
    """An empty board cell: a shallow slot, a little lighter at the bottom."""
    return [
        rect(2, 2, 96, 96, 14, fill=shade(tone, 0.8)),
        rect(2, 4, 96, 94, 14, fill=s.vlin([(0, tone), (1, lighten(tone, 0.05))], 4, 98)),
        # a faint inner top shade makes the cell read as a shallow slot
        rect(4, 4, 92, 22, 12, fill=s.vlin([(0, "#000000", 0.18), (1, "#000000", 0)], 4, 26)),
        rect(2.75, 2.75, 94.5, 94.5, 13.5, fill="none", stroke=WHITE, stroke_opacity=0.05, stroke_width=1.5),
    ]


def board_cell(tone):
    def fn():
        s = Svg(100, 100)
        s.add(cell_parts(s, tone))
        return s
    return fn


SPRITES["sprGrid1"] = board_cell(CELL_A)
SPRITES["sprGrid2"] = board_cell(CELL_B)


@sprite("sprBlank")
def spr_blank():
    s = Svg(100, 100)
    s.add(rect(2, 2, 96, 96, 14, fill="#0E0B2C"))
    s.add(rect(2, 2, 96, 96, 14, fill=s.vlin([(0, "#000000", 0.55), (0.45, "#000000", 0.12),
                                              (1, "#000000", 0)], 2, 98)))
    s.add(path("M10 95 H90", stroke="#6C62C9", stroke_opacity=0.35, stroke_width=2, stroke_linecap="round"))
    return s


@sprite("sprBoard")
def spr_board():
    s = Svg(1060, 1060)
    s.add(rect(6, 16, 1048, 1044, 52, fill="#000000", fill_opacity=0.25))
    s.add(rect(0, 8, 1060, 1046, 52, fill=shade(BOARD_FRAME, 0.6)))
    s.add(rect(0, 0, 1060, 1044, 52, fill=s.vlin([(0, lighten(BOARD_FRAME, 0.25)), (1, BOARD_FRAME)], 0, 1044)))
    s.add(rect(2, 2, 1056, 1040, 50, fill="none", stroke=WHITE, stroke_opacity=0.3, stroke_width=3))
    s.add(rect(22, 22, 1016, 1016, 34, fill=shade(BOARD_FRAME, 0.55)))
    s.add(rect(25, 26, 1010, 1010, 32, fill=BOARD_BACK))
    s.add(rect(25, 26, 1010, 60, 30, fill=s.vlin([(0, "#000000", 0.35), (1, "#000000", 0)], 26, 86)))
    return s


# ----------------------------------------------------------------------------
# Dirt, ice and fruit
# ----------------------------------------------------------------------------

MUD = "#8A5A36"
MUD_DARK = "#5C3A22"
MUD_LIGHT = "#B07A4C"


def pebble(x, y, r, col):
    return [ellipse(x, y + r * 0.25, r, r * 0.75, fill=shade(col, 0.65)),
            ellipse(x, y, r, r * 0.72, fill=col),
            ellipse(x - r * 0.3, y - r * 0.3, r * 0.35, r * 0.2, fill=WHITE, fill_opacity=0.45)]


def mud_puddle(s, cx, cy, r, seed):
    """A wet, flat splat of mud with a couple of splash drops."""
    return [
        path(blob_path(cx, cy + 4, r, 7, 0.11, seed, 0.2, 0.74), fill=MUD_DARK),
        path(blob_path(cx, cy, r, 7, 0.11, seed, 0.2, 0.72),
             fill=s.vlin([(0, MUD_LIGHT), (1, MUD)], cy - r * 0.8, cy + r * 0.8)),
        ellipse(cx - r * 0.3, cy - r * 0.32, r * 0.34, r * 0.11, fill=WHITE, fill_opacity=0.35,
                transform="rotate(-8 %s %s)" % (num(cx - r * 0.3), num(cy - r * 0.32))),
        ellipse(cx + r * 0.38, cy + r * 0.3, r * 0.14, r * 0.06, fill=WHITE, fill_opacity=0.25),
        circle(cx - r * 1.02, cy - r * 0.5, r * 0.09, fill=MUD),
        circle(cx + r * 0.98, cy - r * 0.62, r * 0.12, fill=MUD),
        circle(cx + r * 1.06, cy + r * 0.42, r * 0.07, fill=MUD),
    ]


def mud_heap(s, cx, cy, r, seed):
    """A lump of mud piled on the puddle: the second layer."""
    return [
        ellipse(cx, cy + r * 0.62, r * 1.05, r * 0.3, fill=MUD_DARK, fill_opacity=0.8),
        path(blob_path(cx, cy, r, 6, 0.14, seed, 0.5, 0.78), fill=shade(MUD, 0.7)),
        path(blob_path(cx, cy - 3, r * 0.96, 6, 0.14, seed, 0.5, 0.74),
             fill=s.vlin([(0, lighten(MUD_LIGHT, 0.15)), (1, MUD)], cy - r, cy + r * 0.7)),
        ellipse(cx - r * 0.3, cy - r * 0.42, r * 0.36, r * 0.14, fill=WHITE, fill_opacity=0.4,
                transform="rotate(-12 %s %s)" % (num(cx - r * 0.3), num(cy - r * 0.42))),
    ]


def dirt_cell(layers):
    def fn():
        s = Svg(100, 100)
        s.add(cell_parts(s, CELL_A))
        s.add(mud_puddle(s, 50, 56, 40, 11))
        s.add(pebble(28, 66, 3.5, "#C9A27A"))
        if layers == 1:
            s.add(pebble(66, 62, 4.5, "#C9A27A"))
        else:
            s.add(mud_heap(s, 52, 50, 26, 31))
            s.add(pebble(72, 70, 4.5, "#C9A27A"))
            s.add(pebble(44, 46, 3, "#D8B48E"))
        return s
    return fn


SPRITES["sprDirt1"] = dirt_cell(1)
SPRITES["sprDirt2"] = dirt_cell(2)


@sprite("iconDirt")
def icon_dirt():
    s = Svg(100, 100)
    s.add(mud_puddle(s, 50, 62, 40, 11))
    s.add(mud_heap(s, 52, 50, 28, 31))
    s.add(pebble(74, 74, 5, "#D8B48E"))
    s.add(pebble(26, 72, 4, "#D8B48E"))
    return s


ICE = "#BFE9FF"
ICE_DEEP = "#6FC3F0"


def ice_cube(s, x, y, k, outline=True):
    """The ice cube of the ice goal's icon, drawn in a 100-unit box at (x, y) scaled by k."""
    def P(pts_):
        return [(x + px * k, y + py * k) for px, py in pts_]
    out = [polygon(P([(50, 8), (92, 26), (50, 44), (8, 26)]), fill="#E8F8FF"),
           polygon(P([(8, 26), (50, 44), (50, 94), (8, 74)]),
                   fill=s.vlin([(0, "#A6DEFB"), (1, "#6CC0EE")], y + 26 * k, y + 94 * k)),
           polygon(P([(92, 26), (50, 44), (50, 94), (92, 74)]),
                   fill=s.vlin([(0, "#7FCDF5"), (1, "#3FA3DE")], y + 26 * k, y + 94 * k))]
    if outline:
        out.append(polygon(P([(50, 8), (92, 26), (92, 74), (50, 94), (8, 74), (8, 26)]), fill="none",
                           stroke="#2C7FB8", stroke_width=max(1.5, 4 * k), stroke_linejoin="round"))
    out.append(polyline(P([(8, 26), (50, 44), (92, 26)]), fill="none", stroke=WHITE,
                        stroke_width=max(1, 3 * k), stroke_linejoin="round"))
    return out


def ice_overlay(level):
    """Ice over a cell: clear frosted glass with cut facets, so the block under it keeps its
    colour and mark and the ice never reads as a colour of its own; the goal icon's cube sits
    in the corner. Thicker ice has more frost and cracks."""
    def fn():
        s = Svg(100, 100)
        frost = {1: 0.10, 2: 0.18, 3: 0.28}[level]
        s.add(rect(3, 3, 94, 94, 16, fill=s.lin([(0, WHITE, frost + 0.22), (0.5, WHITE, frost),
                                                  (1, ICE, frost + 0.12)], 0, 0, 100, 100)))
        # the facets of a cut slab: an inner face and its corners
        s.add(rect(17, 17, 66, 66, 8, fill="none", stroke=WHITE, stroke_opacity=0.7, stroke_width=2.5))
        for (x1, y1, x2, y2) in [(6, 6, 18, 18), (94, 6, 82, 18), (6, 94, 18, 82), (94, 94, 82, 82)]:
            s.add(line(x1, y1, x2, y2, stroke=WHITE, stroke_opacity=0.7, stroke_width=2.5, stroke_linecap="round"))
        s.add(rect(4.5, 4.5, 91, 91, 15, fill="none", stroke="#DFF5FF", stroke_opacity=0.95, stroke_width=5))
        s.add(rect(4.5, 4.5, 91, 91, 15, fill="none", stroke="#2C7FB8", stroke_opacity=0.55, stroke_width=1.5))
        s.add(path("M22 44 L44 22", stroke=WHITE, stroke_opacity=0.9, stroke_width=5, stroke_linecap="round"))
        s.add(path("M24 58 L58 24", stroke=WHITE, stroke_opacity=0.55, stroke_width=3, stroke_linecap="round"))
        if level >= 2:
            s.add(polyline([(60, 17), (55, 34), (64, 44), (57, 60)], fill="none", stroke=WHITE,
                           stroke_width=2.4, stroke_opacity=0.95, stroke_linejoin="round", stroke_linecap="round"))
            s.add(polyline([(64, 44), (83, 48)], fill="none", stroke=WHITE, stroke_width=2.2,
                           stroke_opacity=0.9, stroke_linecap="round"))
        if level >= 3:
            s.add(path("M3 68 V81 A16 16 0 0 0 19 97 H32 Z", fill=WHITE, fill_opacity=0.75))
            s.add(path("M68 3 H81 A16 16 0 0 1 97 19 V32 Z", fill=WHITE, fill_opacity=0.75))
            s.add(polyline([(57, 60), (46, 70), (42, 83)], fill="none", stroke=WHITE, stroke_width=2.2,
                           stroke_opacity=0.9, stroke_linejoin="round", stroke_linecap="round"))
        for part in ice_cube(s, 62, 62, 0.32):
            s.add(part)
        return s
    return fn


SPRITES["sprIce1"] = ice_overlay(1)
SPRITES["sprIce2"] = ice_overlay(2)
SPRITES["sprIce3"] = ice_overlay(3)


@sprite("iconIce")
def icon_ice():
    s = Svg(100, 100)
    for part in ice_cube(s, 0, 0, 1.0):
        s.add(part)
    s.add(line(50, 44, 50, 94, stroke=WHITE, stroke_width=2.5, stroke_opacity=0.8))
    s.add(path("M18 40 L18 62", stroke=WHITE, stroke_width=4, stroke_linecap="round", stroke_opacity=0.85))
    s.add(path("M34 20 L56 16", stroke=WHITE, stroke_width=3, stroke_linecap="round"))
    return s


def stem(d, over):
    """A fruit stalk: a brown stroke, or a wider outline stroke in the outline passes."""
    if over is None:
        return path(d, fill="none", stroke="#6B4A1F", stroke_width=5, stroke_linecap="round")
    return path(d, fill="none", stroke=over["stroke"], stroke_width=over["stroke_width"] + 5,
                stroke_linecap="round")


def fruit_parts(kind, col):
    """Each colour gets its own fruit so a fruit goal reads by shape too.
    Returns a function that draws the fruit with an optional style override."""
    dark = shade(col, 0.62, 1.15)
    light = lighten(col, 0.4)
    leaf = "#4CC35A"
    leaf_dark = "#2E8A3C"

    def draw(over, s):
        def st(**kw):
            return over if over is not None else kw
        out = []
        if kind == 0:   # orange: round, dimpled peel, leaf
            out.append(stem("M50 30 C52 22 58 16 64 14", over))
            out.append(path("M54 26 C60 12 76 12 82 18 C74 28 62 30 54 26 Z", **st(fill=leaf)))
            out.append(circle(50, 58, 30, **st(fill=s.rad([(0, light), (0.6, col), (1, dark)], 42, 48, 40))))
        elif kind == 1:  # blueberries: three berries with star crowns
            for (x, y, r) in [(34, 44, 19), (66, 44, 19), (50, 70, 21)]:
                out.append(circle(x, y, r, **st(fill=s.rad([(0, light), (0.65, col), (1, dark)], x - 5, y - 6, r * 1.3))))
        elif kind == 2:  # pear
            out.append(stem("M50 26 C50 18 52 12 56 8", over))
            out.append(path("M54 18 C60 8 74 8 78 14 C70 22 60 22 54 18 Z", **st(fill=leaf)))
            out.append(path("M50 22 C40 22 38 32 38 42 C38 50 24 56 24 70 C24 84 36 92 50 92 C64 92 76 84 76 70 "
                            "C76 56 62 50 62 42 C62 32 60 22 50 22 Z",
                            **st(fill=s.rad([(0, light), (0.6, col), (1, dark)], 42, 56, 46))))
        elif kind == 3:  # lemon: pointed oval
            out.append(path("M12 56 C14 50 20 46 26 42 C36 28 64 28 74 42 C80 46 86 50 88 56 C86 62 80 66 74 70 "
                            "C64 84 36 84 26 70 C20 66 14 62 12 56 Z",
                            **st(fill=s.rad([(0, light), (0.6, col), (1, dark)], 42, 46, 48))))
            out.append(path("M56 32 C62 18 78 16 84 22 C76 32 64 34 56 32 Z", **st(fill=leaf)))
        elif kind == 4:  # plum: round with a cleft and stem
            out.append(stem("M50 30 C50 22 46 16 42 12", over))
            out.append(path("M50 30 C40 22 22 26 20 48 C18 70 34 90 50 88 C66 90 82 70 80 48 C78 26 60 22 50 30 Z",
                            **st(fill=s.rad([(0, light), (0.6, col), (1, dark)], 40, 46, 46))))
        elif kind == 5:  # strawberry: heart-like body, seeds, green crown
            out.append(path("M50 92 C36 86 18 66 18 48 C18 34 30 28 40 30 C44 31 47 33 50 34 C53 33 56 31 60 30 "
                            "C70 28 82 34 82 48 C82 66 64 86 50 92 Z",
                            **st(fill=s.rad([(0, light), (0.55, col), (1, dark)], 42, 46, 50))))
            out.append(polygon(star_points(50, 30, 22, 9, 5, -90), **st(fill=leaf, stroke=leaf, stroke_width=3,
                                                                       stroke_linejoin="round")))
        else:           # grapes: a bunch of berries
            out.append(stem("M50 22 C50 16 54 10 58 8", over))
            out.append(path("M54 18 C62 6 78 8 82 14 C74 22 62 22 54 18 Z", **st(fill=leaf)))
            for (x, y) in [(32, 36), (50, 34), (68, 36), (40, 54), (60, 54), (50, 73)]:
                out.append(circle(x, y, 13, **st(fill=s.rad([(0, light), (0.6, col), (1, dark)], x - 4, y - 5, 17))))
        return out

    def details(s):
        out = []
        if kind == 0:
            for (x, y) in [(62, 66), (56, 76), (68, 54), (44, 74)]:
                out.append(circle(x, y, 1.8, fill=dark, fill_opacity=0.5))
            out.append(path("M62 20 C68 18 74 18 78 18", fill="none", stroke=leaf_dark, stroke_width=2,
                            stroke_linecap="round"))
            out.append(ellipse(38, 44, 9, 6, fill=WHITE, fill_opacity=0.7, transform="rotate(-35 38 44)"))
        elif kind == 1:
            for (x, y, r) in [(34, 44, 19), (66, 44, 19), (50, 70, 21)]:
                out.append(polygon(star_points(x, y - r * 0.55, 6, 2.6, 5, -90), fill=dark))
                out.append(ellipse(x - r * 0.42, y - r * 0.1, r * 0.22, r * 0.32, fill=WHITE, fill_opacity=0.6,
                                   transform="rotate(20 %s %s)" % (num(x - r * 0.42), num(y - r * 0.1))))
        elif kind == 2:
            out.append(ellipse(36, 66, 6, 12, fill=WHITE, fill_opacity=0.55, transform="rotate(15 36 66)"))
            out.append(circle(62, 76, 2, fill=dark, fill_opacity=0.5))
            out.append(circle(56, 84, 1.6, fill=dark, fill_opacity=0.5))
        elif kind == 3:
            out.append(path("M28 48 C36 38 48 36 56 36", fill="none", stroke=WHITE, stroke_opacity=0.75,
                            stroke_width=5, stroke_linecap="round"))
            out.append(path("M62 25 C68 24 74 22 78 22", fill="none", stroke=leaf_dark, stroke_width=2,
                            stroke_linecap="round"))
        elif kind == 4:
            out.append(path("M50 32 C44 48 44 70 50 86", fill="none", stroke=dark, stroke_opacity=0.55,
                            stroke_width=3, stroke_linecap="round"))
            out.append(ellipse(33, 48, 6, 12, fill=WHITE, fill_opacity=0.6, transform="rotate(20 33 48)"))
        elif kind == 5:
            for (x, y) in [(34, 46), (50, 48), (66, 46), (40, 62), (60, 62), (50, 76), (28, 58), (72, 58)]:
                out.append(ellipse(x, y, 1.8, 2.8, fill="#FFE9A8"))
            out.append(ellipse(32, 44, 5, 8, fill=WHITE, fill_opacity=0.45, transform="rotate(30 32 44)"))
        else:
            for (x, y) in [(32, 36), (50, 34), (68, 36), (40, 54), (60, 54), (50, 73)]:
                out.append(ellipse(x - 4, y - 4, 3.5, 2.5, fill=WHITE, fill_opacity=0.7,
                                   transform="rotate(-30 %s %s)" % (num(x - 4), num(y - 4))))
        return out

    return draw, details


def draw_fruit(s, kind, col, scale=1.0, ox=0.0, oy=0.0):
    draw, details = fruit_parts(kind, col)
    items = []
    # white halo then dark outline so the fruit stands out on any block colour
    items += draw(dict(fill=WHITE, stroke=WHITE, stroke_width=14, stroke_linejoin="round", stroke_linecap="round"), s)
    items += draw(dict(fill=INK, stroke=INK, stroke_width=6, stroke_linejoin="round", stroke_linecap="round"), s)
    items += draw(None, s)
    items += details(s)
    if scale == 1.0 and ox == 0 and oy == 0:
        return items
    return [group(items, "translate(%s %s) scale(%s)" % (num(ox), num(oy), num(scale)))]


for _i, _c in enumerate(BLOCK_COLOURS):
    def _make_fruit(kind=_i, col=_c):
        s = Svg(100, 100)
        s.add(draw_fruit(s, kind, col, 0.74, 13, 13))
        return s
    SPRITES["fruit_%d" % (_i + 1)] = _make_fruit


@sprite("iconFruit")
def icon_fruit():
    # generic fruit: a red apple with a leaf
    s = Svg(100, 100)
    col = "#F0504A"

    def parts(over):
        st = (lambda **kw: over) if over is not None else (lambda **kw: kw)
        return [
            stem("M50 30 C50 22 48 16 44 10", over),
            path("M52 24 C58 10 76 10 82 16 C74 26 62 28 52 24 Z", **st(fill="#4CC35A")),
            path("M50 32 C40 24 18 26 16 50 C14 72 32 92 50 90 C68 92 86 72 84 50 C82 26 60 24 50 32 Z",
                 **st(fill=s.rad([(0, lighten(col, 0.45)), (0.6, col), (1, shade(col, 0.6))], 38, 46, 50))),
        ]
    s.add(parts(dict(fill=WHITE, stroke=WHITE, stroke_width=10, stroke_linejoin="round", stroke_linecap="round")))
    s.add(parts(dict(fill=INK, stroke=INK, stroke_width=5, stroke_linejoin="round", stroke_linecap="round")))
    s.add(parts(None))
    s.add(ellipse(32, 48, 6, 12, fill=WHITE, fill_opacity=0.6, transform="rotate(20 32 48)"))
    return s


# ----------------------------------------------------------------------------
# Bombs and effects
# ----------------------------------------------------------------------------

def bomb_body(s, cx, cy, r):
    out = [
        # fuse
        path("M%s %s C%s %s %s %s %s %s" % (num(cx + r * 0.45), num(cy - r * 0.85), num(cx + r * 0.7), num(cy - r * 1.35),
                                            num(cx + r * 1.1), num(cy - r * 1.3), num(cx + r * 1.15), num(cy - r * 1.55)),
             fill="none", stroke="#8B6A3E", stroke_width=r * 0.16, stroke_linecap="round"),
        rect(cx + r * 0.18, cy - r * 1.08, r * 0.56, r * 0.42, r * 0.08, fill="#5A5F7A",
             transform="rotate(35 %s %s)" % (num(cx + r * 0.46), num(cy - r * 0.87))),
        circle(cx, cy, r, fill=s.rad([(0, "#6E7396"), (0.55, "#3A3D5A"), (1, "#1C1D30")], cx - r * 0.35, cy - r * 0.4, r * 1.35)),
        ellipse(cx - r * 0.38, cy - r * 0.4, r * 0.3, r * 0.18, fill=WHITE, fill_opacity=0.75,
                transform="rotate(-40 %s %s)" % (num(cx - r * 0.38), num(cy - r * 0.4))),
    ]
    sx, sy = cx + r * 1.15, cy - r * 1.58
    out.append(polygon(star_points(sx, sy, r * 0.42, r * 0.16, 8, -90), fill="#FFB020"))
    out.append(polygon(star_points(sx, sy, r * 0.26, r * 0.1, 8, -70), fill="#FFF3A0"))
    return out


@sprite("sprBombSquare")
def spr_bomb_square():
    s = Svg(100, 100)
    s.add(glossy_square(s, 0, 0, 100, "#E9E6FF", rim="#9C93D6"))
    s.add(bomb_body(s, 46, 58, 25))
    return s


def double_arrow(s, cx, cy, length, thick, col, outline):
    half = length / 2.0
    head = thick * 1.9
    hl = thick * 1.5
    p = [(cx - half, cy), (cx - half + hl, cy - head / 2), (cx - half + hl, cy - thick / 2),
         (cx + half - hl, cy - thick / 2), (cx + half - hl, cy - head / 2), (cx + half, cy),
         (cx + half - hl, cy + head / 2), (cx + half - hl, cy + thick / 2), (cx - half + hl, cy + thick / 2),
         (cx - half + hl, cy + head / 2)]
    return [polygon(p, fill=outline, stroke=outline, stroke_width=6, stroke_linejoin="round"),
            polygon(p, fill=s.vlin([(0, lighten(col, 0.5)), (1, col)], cy - head / 2, cy + head / 2),
                    stroke=col, stroke_width=1.5, stroke_linejoin="round")]


@sprite("sprArrow")
def spr_arrow():
    # Overlay of a line bomb, drawn horizontal; the game turns it for a column.
    s = Svg(100, 100)
    s.add(double_arrow(s, 50, 50, 94, 12, "#FFD23F", INK))
    return s


@sprite("sprBombLine")
def spr_bomb_line():
    s = Svg(100, 100)
    s.add(glossy_square(s, 0, 0, 100, "#E9E6FF", rim="#9C93D6"))
    s.add(bomb_body(s, 46, 58, 22))
    s.add(double_arrow(s, 50, 76, 90, 9, "#FFD23F", INK))
    return s


@sprite("sprExplosion")
def spr_explosion():
    s = Svg(240, 240)
    c = 120
    s.add(circle(c, c, 118, fill=s.rad([(0, "#FFF7C2", 0.9), (0.5, "#FFB020", 0.5), (1, "#FF6A00", 0)], c, c, 118)))
    rnd = Lcg(7)
    outer = []
    for i in range(24):
        a = 2 * math.pi * i / 24
        r = (104 if i % 2 == 0 else 62) * rnd.uniform(0.85, 1.05)
        outer.append((c + r * math.cos(a), c + r * math.sin(a)))
    s.add(polygon(outer, fill="#FF7A1A", stroke="#FF7A1A", stroke_width=8, stroke_linejoin="round"))
    mid = [(c + (p[0] - c) * 0.72, c + (p[1] - c) * 0.72) for p in outer]
    s.add(polygon(mid, fill="#FFB52E", stroke="#FFB52E", stroke_width=6, stroke_linejoin="round"))
    inner = [(c + (p[0] - c) * 0.45, c + (p[1] - c) * 0.45) for p in outer]
    s.add(polygon(inner, fill="#FFE873", stroke="#FFE873", stroke_width=6, stroke_linejoin="round"))
    s.add(circle(c, c, 26, fill="#FFFBE6"))
    for i in range(8):
        a = 2 * math.pi * (i + 0.5) / 8
        x, y = c + 100 * math.cos(a), c + 100 * math.sin(a)
        s.add(circle(x, y, 7 + (i % 3) * 2, fill="#FFE873", fill_opacity=0.9))
    return s


def sparkle(cx, cy, r, col, op=1.0, thin=0.22):
    p = star_points(cx, cy, r, r * thin, 4, -90)
    return polygon(p, fill=col, fill_opacity=op, stroke=col, stroke_opacity=op, stroke_width=r * 0.06 + 0.5,
                   stroke_linejoin="round")


@sprite("sprClearFx")
def spr_clear_fx():
    s = Svg(160, 160)
    c = 80
    s.add(circle(c, c, 78, fill=s.rad([(0, WHITE, 0.85), (0.35, "#FFF6C8", 0.45), (1, "#FFF6C8", 0)], c, c, 78)))
    s.add(circle(c, c, 60, fill="none", stroke=WHITE, stroke_width=4, stroke_opacity=0.7))
    for i in range(8):
        a = 2 * math.pi * i / 8
        r1, r2 = 30, (72 if i % 2 == 0 else 58)
        s.add(line(c + r1 * math.cos(a), c + r1 * math.sin(a), c + r2 * math.cos(a), c + r2 * math.sin(a),
                   stroke=WHITE, stroke_width=6 if i % 2 == 0 else 4, stroke_linecap="round", stroke_opacity=0.9))
    s.add(sparkle(c, c, 40, WHITE))
    s.add(sparkle(c, c, 20, "#FFF3A0"))
    s.add(sparkle(c + 48, c - 44, 12, WHITE))
    s.add(sparkle(c - 50, c + 40, 10, WHITE))
    return s


@sprite("sprLineFx")
def spr_line_fx():
    # One half of the line-bomb sweep: a bright beam fading to its tail.
    s = Svg(500, 100)
    s.add(rect(0, 20, 500, 60, 30, fill=s.lin([(0, "#FFD23F", 0), (0.7, "#FFD23F", 0.55), (1, "#FFF6C8", 0.9)],
                                               0, 0, 500, 0)))
    s.add(rect(10, 38, 490, 24, 12, fill=s.lin([(0, WHITE, 0), (1, WHITE, 1)], 10, 0, 500, 0)))
    s.add(sparkle(470, 50, 40, WHITE))
    return s


@sprite("sprIceBreak")
def spr_ice_break():
    # Shards flung out when a layer of ice cracks.
    s = Svg(160, 160)
    rnd = Lcg(5)
    for i in range(9):
        a = 2 * math.pi * i / 9 + 0.3
        d = rnd.uniform(34, 62)
        x, y = 80 + d * math.cos(a), 80 + d * math.sin(a)
        sz = rnd.uniform(9, 17)
        rot = rnd.uniform(0, 360)
        tri = [(x + sz * math.cos(math.radians(rot + k * 120)) * (1.3 if k == 0 else 0.8),
                y + sz * math.sin(math.radians(rot + k * 120)) * (1.3 if k == 0 else 0.8)) for k in range(3)]
        s.add(polygon(tri, fill=ICE, fill_opacity=0.9, stroke=WHITE, stroke_width=2.5, stroke_linejoin="round"))
    s.add(sparkle(80, 80, 24, WHITE, 0.9))
    return s


@sprite("sprCoin")
def spr_coin():
    s = Svg(100, 100)
    s.add(ellipse(50, 55, 44, 42, fill=GOLD_DARK))
    s.add(circle(50, 50, 44, fill=s.vlin([(0, "#FFE07A"), (1, "#F0A81C")], 6, 94)))
    s.add(circle(50, 50, 33, fill=s.vlin([(0, "#E99A12"), (1, "#FFD45C")], 17, 83)))
    s.add(circle(50, 50, 31, fill=s.vlin([(0, "#FFD045"), (1, "#FFB82B")], 19, 81)))
    s.add(polygon(star_points(50, 52, 19, 8.5), fill="#E08E0B", stroke="#E08E0B", stroke_width=4,
                  stroke_linejoin="round"))
    s.add(polygon(star_points(50, 50, 19, 8.5), fill="#FFF1B0", stroke="#FFF1B0", stroke_width=4,
                  stroke_linejoin="round"))
    s.add(path("M20 38 A33 33 0 0 1 44 14", fill="none", stroke=WHITE, stroke_width=5, stroke_linecap="round",
               stroke_opacity=0.8))
    return s


def star_shape(s, filled):
    out = []
    if filled:
        out.append(polygon(star_points(50, 56, 44, 20), fill="#C7700A", stroke="#C7700A", stroke_width=10,
                           stroke_linejoin="round"))
        out.append(polygon(star_points(50, 52, 44, 20), fill="#E9920F", stroke="#E9920F", stroke_width=10,
                           stroke_linejoin="round"))
        out.append(polygon(star_points(50, 52, 40, 18), fill=s.vlin([(0, "#FFF08A"), (0.6, "#FFC93C"), (1, "#FFAE22")],
                                                                   12, 92),
                           stroke="#FFD04A", stroke_width=6, stroke_linejoin="round"))
        out.append(polygon([(50, 20), (58, 40), (50, 44), (42, 40)], fill=WHITE, fill_opacity=0.55,
                           stroke=WHITE, stroke_opacity=0.55, stroke_width=4, stroke_linejoin="round"))
        out.append(ellipse(36, 44, 6, 3.5, fill=WHITE, fill_opacity=0.8, transform="rotate(-20 36 44)"))
    else:
        out.append(polygon(star_points(50, 54, 44, 20), fill="#1B1548", stroke="#1B1548", stroke_width=10,
                           stroke_linejoin="round", fill_opacity=0.6, stroke_opacity=0.6))
        out.append(polygon(star_points(50, 52, 41, 18.5), fill="#3D3380", stroke="#6A5FB8", stroke_width=5,
                           stroke_linejoin="round"))
        out.append(polygon(star_points(50, 54, 30, 13.5), fill="#2F2768", stroke="#2F2768", stroke_width=4,
                           stroke_linejoin="round"))
    return out


@sprite("sprStar")
def spr_star():
    s = Svg(100, 100)
    s.add(star_shape(s, True))
    return s


@sprite("sprStarEmpty")
def spr_star_empty():
    s = Svg(100, 100)
    s.add(star_shape(s, False))
    return s


HEART_D = ("M50 88 C40 80 10 62 10 36 C10 22 20 12 32 12 C40 12 46 16 50 23 C54 16 60 12 68 12 "
           "C80 12 90 22 90 36 C90 62 60 80 50 88 Z")


def about_centre(scale, dy=0.0, c=50):
    """Transform that scales a 100-unit picture about its centre and moves it down."""
    return "translate(%s %s) scale(%s)" % (num(c - c * scale), num(c - c * scale + dy), num(scale))


@sprite("sprHeart")
def spr_heart():
    s = Svg(100, 100)
    s.add(group([path(HEART_D, fill=shade(HEART, 0.62))], "translate(0 4)"))
    s.add(path(HEART_D, fill=shade(HEART, 0.8)))
    s.add(group([path(HEART_D, fill=s.vlin([(0, lighten(HEART, 0.35)), (0.6, HEART), (1, shade(HEART, 0.9))],
                                           12, 88))], about_centre(0.9, -1)))
    s.add(ellipse(31, 32, 10, 7, fill=WHITE, fill_opacity=0.75, transform="rotate(-35 31 32)"))
    s.add(circle(43, 26, 3, fill=WHITE, fill_opacity=0.7))
    return s


@sprite("sprHeartEmpty")
def spr_heart_empty():
    s = Svg(100, 100)
    s.add(group([path(HEART_D, fill="#1B1548", fill_opacity=0.6)], "translate(0 3)"))
    s.add(path(HEART_D, fill="#3D3380", stroke="#6A5FB8", stroke_width=5, stroke_linejoin="round"))
    s.add(group([path(HEART_D, fill="#2F2768")], about_centre(0.72, 3)))
    return s


# ----------------------------------------------------------------------------
# Goal icons
# ----------------------------------------------------------------------------

def trophy(s, badge):
    out = []
    gold = s.vlin([(0, "#FFF08A"), (0.5, "#FFC93C"), (1, "#F0A020")], 10, 70)
    # handles
    for d in ("M26 24 C8 24 8 50 30 54", "M74 24 C92 24 92 50 70 54"):
        out.append(path(d, fill="none", stroke="#C7700A", stroke_width=11, stroke_linecap="round"))
        out.append(path(d, fill="none", stroke="#FFC93C", stroke_width=6, stroke_linecap="round"))
    out.append(path("M22 12 H78 C78 44 66 60 50 62 C34 60 22 44 22 12 Z", fill="#C7700A", stroke="#C7700A",
                    stroke_width=6, stroke_linejoin="round"))
    out.append(path("M24 12 H76 C76 42 64 57 50 59 C36 57 24 42 24 12 Z", fill=gold))
    out.append(rect(43, 58, 14, 16, 3, fill="#E9920F"))
    out.append(rect(30, 72, 40, 10, 4, fill="#C7700A"))
    out.append(rect(24, 80, 52, 14, 6, fill=s.vlin([(0, "#8C5BD6"), (1, "#5B38A8")], 80, 94)))
    out.append(rect(30, 84, 40, 4, 2, fill=WHITE, fill_opacity=0.35))
    out.append(path("M32 18 C32 34 36 44 42 50", fill="none", stroke=WHITE, stroke_width=5, stroke_linecap="round",
                    stroke_opacity=0.7))
    if badge:
        # "x2" badge drawn with strokes (no text in the art)
        out.append(circle(74, 70, 22, fill="#E5484D", stroke=WHITE, stroke_width=4))
        out.append(line(62, 64, 72, 76, stroke=WHITE, stroke_width=4.5, stroke_linecap="round"))
        out.append(line(72, 64, 62, 76, stroke=WHITE, stroke_width=4.5, stroke_linecap="round"))
        out.append(path("M76 64 C76 58 88 58 88 64 C88 68 82 70 76 77 H89", fill="none", stroke=WHITE,
                        stroke_width=4.5, stroke_linecap="round", stroke_linejoin="round"))
    else:
        out.append(polygon(star_points(50, 32, 12, 5.5), fill="#FFF6C8", stroke="#FFF6C8", stroke_width=2,
                           stroke_linejoin="round"))
    return out


@sprite("iconScore")
def icon_score():
    s = Svg(100, 100)
    s.add(trophy(s, False))
    return s


@sprite("iconCombo")
def icon_combo():
    s = Svg(100, 100)
    s.add(trophy(s, True))
    return s


@sprite("iconDouble")
def icon_double():
    # two full rows of small blocks: clear two lines at once
    s = Svg(100, 100)
    for row, y in enumerate((18, 54)):
        for i in range(4):
            col = BLOCK_COLOURS[(i + row * 3) % 7]
            s.add(glossy_square(s, 6 + i * 22, y, 22, col))
    s.add(sparkle(88, 16, 12, WHITE))
    s.add(sparkle(12, 88, 9, WHITE))
    s.add(rect(2, 44, 96, 8, 4, fill="#FFF6C8", fill_opacity=0.9))
    return s


# ----------------------------------------------------------------------------
# Boosters
# ----------------------------------------------------------------------------

@sprite("booster_change")
def booster_change():
    # new shapes for the tray: three little pieces and a turning arrow
    s = Svg(120, 120)
    s.add(circle(60, 60, 50, fill="none", stroke=INK, stroke_width=14, stroke_opacity=0.35))
    s.add(path("M22 52 A40 40 0 0 1 92 38", fill="none", stroke="#FFD23F", stroke_width=9, stroke_linecap="round"))
    s.add(polygon([(100, 24), (102, 50), (80, 44)], fill="#FFD23F", stroke="#FFD23F", stroke_width=4,
                  stroke_linejoin="round"))
    s.add(path("M98 68 A40 40 0 0 1 28 82", fill="none", stroke="#FFD23F", stroke_width=9, stroke_linecap="round"))
    s.add(polygon([(20, 96), (18, 70), (40, 76)], fill="#FFD23F", stroke="#FFD23F", stroke_width=4,
                  stroke_linejoin="round"))
    for (x, y, c) in [(38, 46, 0), (60, 46, 1), (60, 68, 2)]:
        s.add(glossy_square(s, x - 11 + 4, y - 11 + 4, 22, BLOCK_COLOURS[c]))
    return s


@sprite("booster_single")
def booster_single():
    # clear one cell: a hammer
    s = Svg(120, 120)
    s.add(group([
        rect(52, 40, 16, 70, 7, fill=INK),
        rect(55, 42, 10, 66, 5, fill=s.lin([(0, "#D9A066"), (1, "#9C6432")], 55, 0, 65, 0)),
        rect(22, 14, 76, 34, 10, fill=INK),
        rect(25, 17, 70, 28, 8, fill=s.vlin([(0, "#C9CEE8"), (1, "#7C83A8")], 17, 45)),
        rect(30, 20, 60, 8, 4, fill=WHITE, fill_opacity=0.6),
        rect(20, 12, 12, 38, 5, fill="#5A607F"),
        rect(88, 12, 12, 38, 5, fill="#5A607F"),
    ], "rotate(-30 60 60)"))
    s.add(sparkle(100, 96, 12, "#FFD23F"))
    return s


@sprite("booster_color")
def booster_color():
    # clear one colour: a magic wand over a coloured drop
    s = Svg(120, 120)
    s.add(path("M40 30 C40 30 14 62 14 78 C14 94 26 104 40 104 C54 104 66 94 66 78 C66 62 40 30 40 30 Z",
               fill=INK, stroke=INK, stroke_width=6, stroke_linejoin="round"))
    s.add(path("M40 30 C40 30 14 62 14 78 C14 94 26 104 40 104 C54 104 66 94 66 78 C66 62 40 30 40 30 Z",
               fill=s.lin([(0, BLOCK_COLOURS[1]), (0.5, BLOCK_COLOURS[6]), (1, BLOCK_COLOURS[0])], 14, 40, 66, 104)))
    s.add(ellipse(30, 78, 5, 10, fill=WHITE, fill_opacity=0.6, transform="rotate(20 30 78)"))
    s.add(line(56, 96, 98, 30, stroke=INK, stroke_width=14, stroke_linecap="round"))
    s.add(line(56, 96, 98, 30, stroke="#F5F1FF", stroke_width=8, stroke_linecap="round"))
    s.add(line(90, 43, 98, 30, stroke="#FFD23F", stroke_width=8, stroke_linecap="round"))
    s.add(sparkle(100, 24, 16, "#FFF3A0"))
    s.add(sparkle(78, 18, 8, WHITE))
    return s


@sprite("booster_area")
def booster_area():
    # clear a 5 x 5 area: bomb over a small grid
    s = Svg(120, 120)
    for i in range(5):
        for j in range(5):
            s.add(rect(10 + i * 20, 14 + j * 20, 18, 18, 4, fill="#FFD23F" if (1 <= i <= 3 and 1 <= j <= 3) else "#8C7FE0",
                       fill_opacity=0.8))
    s.add(bomb_body(s, 58, 66, 28))
    return s


# ----------------------------------------------------------------------------
# Backgrounds
# ----------------------------------------------------------------------------

def floating_squares(s, seed, count, w, h, op_scale=1.0, colourful=True):
    rnd = Lcg(seed)
    out = []
    for i in range(count):
        size = rnd.uniform(60, 190)
        x = rnd.uniform(-40, w - size + 40)
        y = rnd.uniform(-40, h - size + 40)
        rot = rnd.uniform(-25, 25)
        op = rnd.uniform(0.04, 0.1) * op_scale
        col = BLOCK_COLOURS[i % 7] if (colourful and i % 3 == 0) else WHITE
        if col != WHITE:
            op *= 1.4
        cx, cy = x + size / 2, y + size / 2
        out.append(rect(x, y, size, size, size * 0.22, fill=col, fill_opacity=op,
                        transform="rotate(%s %s %s)" % (num(rot), num(cx), num(cy))))
        out.append(rect(x + size * 0.14, y + size * 0.1, size * 0.72, size * 0.24, size * 0.12, fill=WHITE,
                        fill_opacity=op * 0.9, transform="rotate(%s %s %s)" % (num(rot), num(cx), num(cy))))
    return out


def background(seed, count, glow_y, op_scale=1.0):
    s = Svg(1080, 1920)
    s.add(rect(0, 0, 1080, 1920, fill=s.vlin([(0, BG_TOP), (0.45, BG_MID), (1, BG_BOTTOM)], 0, 1920)))
    s.add(rect(0, 0, 1080, 1920, fill=s.rad([(0, "#8C6CFF", 0.45), (0.5, "#6C4FE0", 0.14), (1, "#6C4FE0", 0)],
                                            540, glow_y, 900)))
    s.add(floating_squares(s, seed, count, 1080, 1920, op_scale))
    # faint sparkles
    rnd = Lcg(seed + 99)
    for _ in range(22):
        x, y = rnd.uniform(30, 1050), rnd.uniform(30, 1890)
        s.add(sparkle(x, y, rnd.uniform(5, 12), WHITE, rnd.uniform(0.15, 0.4)))
    s.add(rect(0, 1500, 1080, 420, fill=s.vlin([(0, "#120C3A", 0), (1, "#120C3A", 0.55)], 1500, 1920)))
    return s


SPRITES["bg_home"] = lambda: background(101, 26, 560)
SPRITES["bg_play"] = lambda: background(202, 16, 300, 0.7)
SPRITES["bg_loading"] = lambda: background(303, 22, 860)


@sprite("logo")
def logo():
    # A title plate with a fan of blocks tucked behind it; the game writes the
    # name on the plate.
    s = Svg(800, 360)
    size = 80
    for i in range(7):
        x = 400 + (i - 3) * 84 - size / 2.0
        y = 96 + 3 * (i - 3) ** 2
        s.add(group(glossy_square(s, x, y, size, BLOCK_COLOURS[i]),
                    "rotate(%s %s %s)" % (num((i - 3) * 4), num(x + size / 2.0), num(y + size))))
    for j, c in enumerate((5, 1, 6)):
        x = 400 + (j - 1) * 84 - size / 2.0
        y = 22 + 3 * (j - 1) ** 2
        s.add(group(glossy_square(s, x, y, size, BLOCK_COLOURS[c]),
                    "rotate(%s %s %s)" % (num((j - 1) * 4), num(x + size / 2.0), num(y + size))))
    s.add(rect(26, 168, 748, 186, 60, fill="#000000", fill_opacity=0.25))
    s.add(rect(16, 150, 768, 196, 62, fill="#2A1C78"))
    s.add(rect(16, 144, 768, 196, 62, fill=WHITE))
    s.add(rect(24, 152, 752, 180, 56, fill=s.vlin([(0, "#7A5CFF"), (0.55, "#5A3FD9"), (1, "#4129B0")], 152, 332)))
    s.add(rect(46, 162, 708, 58, 29, fill=s.vlin([(0, WHITE, 0.4), (1, WHITE, 0.02)], 162, 220)))
    s.add(rect(27, 155, 746, 174, 53, fill="none", stroke=WHITE, stroke_opacity=0.25, stroke_width=3))
    s.add(sparkle(70, 92, 18, WHITE, 0.95))
    s.add(sparkle(732, 70, 22, WHITE, 0.95))
    s.add(sparkle(772, 122, 10, WHITE, 0.8))
    s.add(sparkle(30, 140, 9, WHITE, 0.8))
    return s


# ----------------------------------------------------------------------------
# Panels, bars and buttons
# ----------------------------------------------------------------------------

@sprite("panel")
def panel():
    s = Svg(900, 1000)
    s.add(rect(10, 24, 880, 976, 64, fill="#000000", fill_opacity=0.28))
    s.add(rect(0, 14, 900, 980, 64, fill="#5B46C4"))
    s.add(rect(0, 0, 900, 980, 64, fill=s.vlin([(0, "#8F7BFF"), (1, "#6A55DB")], 0, 980)))
    s.add(rect(2, 2, 896, 976, 62, fill="none", stroke=WHITE, stroke_opacity=0.35, stroke_width=4))
    s.add(rect(26, 26, 848, 928, 44, fill="#4B37B0"))
    s.add(rect(30, 30, 840, 920, 42, fill=s.vlin([(0, "#F7F5FF"), (1, "#E2DCFA")], 30, 950)))
    s.add(rect(30, 30, 840, 36, 18, fill=s.vlin([(0, "#5B46C4", 0.18), (1, "#5B46C4", 0)], 30, 66)))
    return s


@sprite("panel_header")
def panel_header():
    s = Svg(760, 170)
    # ribbon tails
    for side in (-1, 1):
        cx = 380 + side * 330
        tail = [(cx - side * 40, 60), (cx + side * 50, 60), (cx + side * 22, 112), (cx + side * 50, 164),
                (cx - side * 40, 164)]
        s.add(polygon(tail, fill="#B9382E", stroke="#B9382E", stroke_width=8, stroke_linejoin="round"))
        edge = 380 + side * 300
        s.add(polygon([(edge, 136), (edge + side * 40, 164), (edge, 164)], fill="#7E2019", stroke="#7E2019",
                      stroke_width=4, stroke_linejoin="round"))
    s.add(rect(60, 22, 640, 134, 40, fill="#9E2A22"))
    s.add(rect(60, 14, 640, 130, 40, fill=s.vlin([(0, "#FF8A6A"), (0.5, "#F0604A"), (1, "#D9473A")], 14, 144)))
    s.add(rect(62, 16, 636, 126, 38, fill="none", stroke=WHITE, stroke_opacity=0.35, stroke_width=3))
    s.add(rect(84, 22, 592, 46, 23, fill=s.vlin([(0, WHITE, 0.45), (1, WHITE, 0.03)], 22, 68)))
    return s


BUTTONS = {"green": "#3CC464", "blue": "#3B8FF0", "orange": "#FF9F1C"}

for _name, _col in BUTTONS.items():
    for _pressed in (False, True):
        def _make_btn(col=_col, pressed=_pressed):
            s = Svg(420, 150)
            s.add(pill_button(s, 420, 150, col, pressed))
            return s
        SPRITES["btn_%s%s" % (_name, "_pressed" if _pressed else "")] = _make_btn

ROUND_BUTTON = "#7B61FF"
SPRITES["btn_round"] = lambda: _round(False)
SPRITES["btn_round_pressed"] = lambda: _round(True)


def _round(pressed):
    s = Svg(150, 150)
    s.add(round_button(s, 150, ROUND_BUTTON, pressed))
    return s


@sprite("bar_back")
def bar_back():
    s = Svg(700, 60)
    s.add(rect(0, 0, 700, 60, 30, fill="#140F3D"))
    s.add(rect(2, 2, 696, 56, 28, fill=s.vlin([(0, "#0E0A2E"), (1, "#2A2270")], 2, 58)))
    s.add(rect(2, 2, 696, 56, 28, fill="none", stroke=WHITE, stroke_opacity=0.18, stroke_width=2))
    return s


@sprite("bar_fill")
def bar_fill():
    # Only vertical shading, so cropping the bar from the right never cuts a feature.
    s = Svg(700, 60)
    s.add(rect(4, 6, 692, 50, 25, fill="#1E9E4A"))
    s.add(rect(4, 4, 692, 46, 23, fill=s.vlin([(0, "#9CF27A"), (0.5, "#4CD964"), (1, "#2DB552")], 4, 50)))
    s.add(rect(22, 10, 656, 12, 6, fill=WHITE, fill_opacity=0.5))
    return s


@sprite("topbar")
def topbar():
    s = Svg(1080, 220)
    d = "M0 0 H1080 V160 C1080 186 1060 200 1034 200 H46 C20 200 0 186 0 160 Z"
    d2 = "M0 0 H1080 V150 C1080 176 1060 190 1034 190 H46 C20 190 0 176 0 150 Z"
    s.add(path("M0 0 H1080 V170 C1080 196 1060 216 1034 216 H46 C20 216 0 196 0 170 Z", fill="#000000",
               fill_opacity=0.25))
    s.add(path(d, fill="#3A2A99"))
    s.add(path(d2, fill=s.vlin([(0, "#7A5CFF"), (1, "#5A40DA")], 0, 190)))
    s.add(path("M20 176 H1060", stroke=WHITE, stroke_opacity=0.2, stroke_width=3, stroke_linecap="round"))
    s.add(rect(30, 10, 1020, 50, 25, fill=s.vlin([(0, WHITE, 0.22), (1, WHITE, 0)], 10, 60)))
    return s


@sprite("pill")
def pill():
    s = Svg(300, 90)
    s.add(rect(0, 4, 300, 86, 43, fill="#FFFFFF", fill_opacity=0.18))
    s.add(rect(0, 0, 300, 86, 43, fill="#1A124F"))
    s.add(rect(3, 3, 294, 80, 40, fill=s.vlin([(0, "#120C3A"), (1, "#2B2178")], 3, 83)))
    s.add(rect(3, 3, 294, 80, 40, fill="none", stroke="#000000", stroke_opacity=0.25, stroke_width=2))
    return s


# ----------------------------------------------------------------------------
# The card form
# ----------------------------------------------------------------------------

@sprite("field_box")
def field_box():
    """One entry field: a white well in a violet frame, a faint shade under its top edge."""
    s = Svg(400, 100)
    s.add(rect(0, 4, 400, 96, 26, fill="#5B46C4", fill_opacity=0.35))
    s.add(rect(0, 0, 400, 96, 26, fill=BG_TOP))
    s.add(rect(3, 3, 394, 90, 23, fill=WHITE))
    s.add(rect(3, 3, 394, 14, 7, fill="#5B46C4", fill_opacity=0.08))
    return s


@sprite("card_cvc")
def card_cvc():
    """The back of a card for the security-code help: the stripe, the signature strip and,
    ringed in orange, the box with the three digits."""
    s = Svg(500, 300)
    s.add(rect(6, 12, 488, 288, 34, fill="#000000", fill_opacity=0.28))
    s.add(rect(0, 0, 488, 288, 34, fill=BLOCK_COLOURS[4]))
    s.add(rect(4, 4, 480, 280, 30, fill="none", stroke=WHITE, stroke_opacity=0.35, stroke_width=4))
    s.add(rect(0, 46, 488, 58, fill="#1A124F"))
    s.add(rect(40, 140, 300, 56, 8, fill="#F7F5FF"))
    s.add(rect(352, 132, 108, 72, 14, fill="none", stroke=BLOCK_COLOURS[0], stroke_width=8))
    s.add(rect(360, 140, 92, 56, 8, fill=WHITE))
    for x in (380, 406, 432):
        s.add(circle(x, 168, 9, fill="#3B2A7A"))
    return s


def badge(face, edge):
    """A round badge standing on a darker edge of its own colour."""
    return [circle(50, 54, 44, fill=edge), circle(50, 50, 44, fill=face)]


@sprite("mark_right")
def mark_right():
    s = Svg(100, 100)
    s.add(badge(BLOCK_COLOURS[2], "#00664A"))
    s.add(path("M28 52 L44 68 L73 36", fill="none", stroke=WHITE, stroke_width=12, stroke_linecap="round",
               stroke_linejoin="round"))
    return s


@sprite("mark_wrong")
def mark_wrong():
    s = Svg(100, 100)
    s.add(badge(BLOCK_COLOURS[5], "#8A3C00"))
    s.add(rect(43, 22, 14, 38, 7, fill=WHITE))
    s.add(circle(50, 74, 8, fill=WHITE))
    return s


@sprite("icon_help")
def icon_help():
    s = Svg(100, 100)
    s.add(badge(BLOCK_COLOURS[1], "#004D80"))
    s.add(path("M36 38 Q36 24 50 24 Q64 24 64 37 Q64 46 54 50 Q50 52 50 60", fill="none", stroke=WHITE,
               stroke_width=11, stroke_linecap="round"))
    s.add(circle(50, 76, 7, fill=WHITE))
    return s


# ----------------------------------------------------------------------------
# White glyphs for round buttons
# ----------------------------------------------------------------------------

def glyph(draw):
    """A white glyph with a soft darker copy below it, so it reads on any button."""
    def fn():
        s = Svg(100, 100)
        s.add(group(draw(INK, 0.35), "translate(0 4)"))
        s.add(draw(WHITE, 1))
        return s
    return fn


def _g_play(c, op):
    return [polygon([(36, 24), (76, 50), (36, 76)], fill=c, fill_opacity=op, stroke=c, stroke_opacity=op,
                    stroke_width=12, stroke_linejoin="round")]


def _g_pause(c, op):
    return [rect(26, 22, 18, 56, 7, fill=c, fill_opacity=op), rect(56, 22, 18, 56, 7, fill=c, fill_opacity=op)]


def _g_home(c, op):
    return [polygon([(50, 18), (84, 48), (16, 48)], fill=c, fill_opacity=op, stroke=c,
                    stroke_opacity=op, stroke_width=10, stroke_linejoin="round"),
            path("M26 46 V78 C26 80 28 82 30 82 H42 V62 H58 V82 H70 C72 82 74 80 74 78 V46 Z",
                 fill=c, fill_opacity=op)]


def _g_replay(c, op):
    return [path("M74 62 A28 28 0 1 1 60 24", fill="none", stroke=c, stroke_opacity=op,
                 stroke_width=12, stroke_linecap="round"),
            polygon([(52, 8), (76, 26), (50, 40)], fill=c, fill_opacity=op, stroke=c,
                    stroke_opacity=op, stroke_width=6, stroke_linejoin="round")]


def _g_next(c, op):
    return [polygon([(26, 24), (62, 50), (26, 76)], fill=c, fill_opacity=op, stroke=c,
                    stroke_opacity=op, stroke_width=10, stroke_linejoin="round"),
            rect(66, 22, 14, 56, 6, fill=c, fill_opacity=op)]


def _g_close(c, op):
    return [line(28, 28, 72, 72, stroke=c, stroke_opacity=op, stroke_width=15, stroke_linecap="round"),
            line(72, 28, 28, 72, stroke=c, stroke_opacity=op, stroke_width=15, stroke_linecap="round")]


def _g_lock(c, op):
    # A padlock: the payment page's bar shows it beside a page reached over https.
    return [path("M34 46 V34 C34 14 66 14 66 34 V46", fill="none", stroke=c, stroke_opacity=op,
                 stroke_width=10, stroke_linecap="round"),
            rect(22, 44, 56, 42, 9, fill=c, fill_opacity=op)]


def _g_plus(c, op):
    return [line(50, 22, 50, 78, stroke=c, stroke_opacity=op, stroke_width=16, stroke_linecap="round"),
            line(22, 50, 78, 50, stroke=c, stroke_opacity=op, stroke_width=16, stroke_linecap="round")]


def _speaker(c, op):
    return [polygon([(14, 38), (30, 38), (50, 20), (50, 80), (30, 62), (14, 62)],
                    fill=c, fill_opacity=op, stroke=c, stroke_opacity=op, stroke_width=6, stroke_linejoin="round")]


def _g_sound_on(c, op):
    return _speaker(c, op) + [
        path("M62 38 A14 14 0 0 1 62 62", fill="none", stroke=c, stroke_opacity=op,
             stroke_width=8, stroke_linecap="round"),
        path("M72 26 A28 28 0 0 1 72 74", fill="none", stroke=c, stroke_opacity=op,
             stroke_width=8, stroke_linecap="round")]


def _g_sound_off(c, op):
    return _speaker(c, op) + [
        line(62, 38, 86, 62, stroke=c, stroke_opacity=op, stroke_width=9, stroke_linecap="round"),
        line(86, 38, 62, 62, stroke=c, stroke_opacity=op, stroke_width=9, stroke_linecap="round")]


def _note(c, op):
    return [path("M40 72 V24 L78 16 V64", fill="none",
                 stroke=c, stroke_opacity=op, stroke_width=8, stroke_linejoin="round", stroke_linecap="round"),
            path("M40 30 L78 22", stroke=c, stroke_opacity=op, stroke_width=12,
                 stroke_linecap="round"),
            ellipse(30, 74, 13, 10, fill=c, fill_opacity=op, transform="rotate(-20 30 74)"),
            ellipse(68, 66, 13, 10, fill=c, fill_opacity=op, transform="rotate(-20 68 66)")]


def _g_music_on(c, op):
    return _note(c, op)


def _g_music_off(c, op):
    # the slash is cut out of the note by a ring of the button colour
    return _note(c, op) + [
        line(16, 16, 86, 86, stroke=ROUND_BUTTON if c == WHITE else c, stroke_opacity=op,
             stroke_width=18, stroke_linecap="round"),
        line(16, 16, 86, 86, stroke=c, stroke_opacity=op, stroke_width=9, stroke_linecap="round")]


def _g_language(c, op):
    # a globe: the rim, a meridian and two parallels
    kw = dict(fill="none", stroke=c, stroke_opacity=op, stroke_width=7)
    return [circle(50, 50, 32, **kw), ellipse(50, 50, 14, 32, **kw),
            line(18, 50, 82, 50, stroke=c, stroke_opacity=op, stroke_width=6),
            path("M24 34 H76 M24 66 H76", fill="none", stroke=c, stroke_opacity=op, stroke_width=5)]


def _g_check(c, op):
    return [polyline([(24, 52), (42, 70), (78, 30)], fill="none", stroke=c, stroke_opacity=op,
                     stroke_width=14, stroke_linecap="round", stroke_linejoin="round")]


def symbol_switch(on):
    """The block-mark switch: four squares in block colours. On, each carries its colour's
    mark in white; off, the squares are plain and a slash crosses them, so the state reads at a
    glance and the picture still says what it is about."""
    def fn():
        s = Svg(100, 100)
        side, gap = 36, 6
        for k in range(4):
            x = 14 + (k % 2) * (side + gap)
            y = 12 + (k // 2) * (side + gap)
            s.add(rect(x, y + 4, side, side, 8, fill=INK, fill_opacity=0.35))
            s.add(rect(x, y, side, side, 8, fill=BLOCK_COLOURS[k], stroke=WHITE, stroke_width=3))
            if on:
                for part in block_symbol(k, x + side / 2, y + side / 2 + 1, 10, fill=WHITE):
                    s.add(part)
        if not on:
            s.add(line(14, 14, 86, 86, stroke=ROUND_BUTTON, stroke_width=20, stroke_linecap="round"))
            s.add(line(14, 14, 86, 86, stroke=WHITE, stroke_width=10, stroke_linecap="round"))
        return s
    return fn


SPRITES["icon_symbols_on"] = symbol_switch(True)
SPRITES["icon_symbols_off"] = symbol_switch(False)


for _name, _fn in [("icon_language", _g_language), ("icon_check", _g_check)]:
    SPRITES[_name] = glyph(_fn)


@sprite("icon_mail")
def icon_mail():
    """An envelope in strokes over the glyphs' soft darker copy; each copy sets its stroke once,
    on its group."""
    def envelope():
        return [rect(18, 28, 64, 46, 8), polyline([(20, 32), (50, 54), (80, 32)])]
    s = Svg(100, 100)
    s.add(group(envelope(), "translate(0 4)", fill="none", stroke=INK, stroke_opacity=0.35, stroke_width=9,
                stroke_linejoin="round", stroke_linecap="round"))
    s.add(group(envelope(), fill="none", stroke=WHITE, stroke_width=9, stroke_linejoin="round",
                stroke_linecap="round"))
    return s


for _name, _fn in [("icon_play", _g_play), ("icon_pause", _g_pause), ("icon_home", _g_home),
                   ("icon_replay", _g_replay), ("icon_next", _g_next), ("icon_close", _g_close),
                   ("icon_plus", _g_plus), ("icon_lock", _g_lock), ("sprSoundOn", _g_sound_on), ("sprSoundOff", _g_sound_off),
                   ("sprMusicOn", _g_music_on), ("sprMusicOff", _g_music_off)]:
    SPRITES[_name] = glyph(_fn)


# ----------------------------------------------------------------------------
# Tutorial hand
# ----------------------------------------------------------------------------

def hand(s, pressed):
    """A pointing hand, index finger up. Drawn as outline pass then fill pass."""
    dy = 10 if pressed else 0
    skin = "#FFE3C8"
    skin_shade = "#F2BE94"

    def parts(over):
        st = (lambda **kw: over) if over is not None else (lambda **kw: kw)
        return [
            rect(78, 14 + dy, 40, 124, 20, **st(fill=skin)),                 # index finger
            rect(112, 92 + dy, 36, 64, 18, **st(fill=skin)),                 # middle
            rect(140, 104 + dy, 34, 58, 17, **st(fill=skin)),                # ring
            rect(164, 118 + dy, 30, 50, 15, **st(fill=skin)),                # little
            path("M76 112 C52 96 34 104 40 122 C46 138 62 150 74 170 C86 194 104 214 140 216 "
                 "C172 218 194 196 194 160 L194 140 L78 116 Z".replace(
                     "M76 112", "M76 %s" % num(112 + dy)),
                 **st(fill=skin)),                                           # palm and thumb
        ]
    out = []
    out.append(ellipse(130, 226, 60, 10, fill="#000000", fill_opacity=0.2))
    out += parts(dict(fill=INK, stroke=INK, stroke_width=10, stroke_linejoin="round"))
    out += parts(None)
    # knuckle creases and nail
    out.append(path("M118 %s V%s" % (num(118 + dy), num(134 + dy)), stroke=skin_shade, stroke_width=4,
                    stroke_linecap="round"))
    out.append(path("M146 %s V%s" % (num(128 + dy), num(144 + dy)), stroke=skin_shade, stroke_width=4,
                    stroke_linecap="round"))
    out.append(path("M170 %s V%s" % (num(140 + dy), num(154 + dy)), stroke=skin_shade, stroke_width=4,
                    stroke_linecap="round"))
    out.append(rect(86, 20 + dy, 24, 22, 10, fill=WHITE, fill_opacity=0.6))
    out.append(path("M60 %s C70 %s 80 %s 88 %s" % (num(150 + dy), num(160 + dy), num(164 + dy), num(160 + dy)),
                    fill="none", stroke=skin_shade, stroke_width=4, stroke_linecap="round"))
    return out


@sprite("tutorial_hand")
def tutorial_hand():
    s = Svg(220, 260)
    s.add(group(hand(s, False), "translate(0 20)"))
    return s


@sprite("tutorial_hand_pressed")
def tutorial_hand_pressed():
    s = Svg(220, 260)
    s.add(circle(98, 44, 24, fill="none", stroke=WHITE, stroke_width=5, stroke_opacity=0.85))
    s.add(circle(98, 44, 38, fill="none", stroke=WHITE, stroke_width=3, stroke_opacity=0.45))
    s.add(group(hand(s, True), "translate(0 20)"))
    return s


# ----------------------------------------------------------------------------
# Level map
# ----------------------------------------------------------------------------
#
# Eight pieces stack bottom (map_bg_1) to top (map_bg_8) into one long map,
# a day's walk: spring meadow, lakes and reeds, orchard and forest, rolling
# hills, autumn valley, snowy foothills, evening mountains, starry night.
# The level buttons sit on the trail, so the middle of every piece stays calm
# and the detail lives towards the sides.

MAP_W, MAP_H = 1080, 1920
# The trail enters and leaves every piece at the middle of the seam, heading
# the same way, so the pieces stack into one unbroken road.
TRAIL = "#F6E7B8"
TRAIL_EDGE = "#C9A66B"
# Up in the evening sky the trail turns into a glowing lilac road.
SKY_TRAIL = "#C9B8FF"
SKY_TRAIL_EDGE = "#8C6CFF"
# Gradients hold their end colour over the outermost rows, so the rasteriser's
# colour table cannot shift the seam colour by a step.
SEAM_PAD = 24
# Ground colour at each join, bottom of piece 1 first.
SEAMS = ["#5CBF5F", "#4FB36E", "#5FA95A", "#6CB457", "#A4B653", "#D2D9C6", "#E3EBF5", "#3B2F86", "#120E3A"]
# Nothing but the trail and the flat ground comes this close to a join.
SEAM_KEEP = 44


def trail_points(amp=250, steps=48):
    """Centre line of the trail, bottom to top. Sampled a little past both seams
    from the same periodic curve, so neighbouring pieces draw identical ends."""
    p = []
    for i in range(-2, steps + 3):
        t = i / float(steps)           # 0 at the bottom seam, 1 at the top seam
        p.append((540 + amp * math.sin(2 * math.pi * t), MAP_H - t * MAP_H))
    return p


# While set, the pieces are drawn as the land beside the map: the same ground and props with
# no trail, for the sides of a screen wider than the map, where a second road would lead
# nowhere.
LAND_ONLY = False


def draw_trail(s, edge=TRAIL_EDGE, fill=TRAIL):
    if LAND_ONLY:
        return []
    d = smooth_open(trail_points())
    return [path(d, fill="none", stroke=edge, stroke_width=120, stroke_linecap="butt", stroke_linejoin="round"),
            path(d, fill="none", stroke=fill, stroke_width=100, stroke_linecap="butt", stroke_linejoin="round"),
            path(d, fill="none", stroke=WHITE, stroke_opacity=0.25, stroke_width=30, stroke_linecap="butt",
                 stroke_linejoin="round")]


def draw_sky_trail(s, ground_y, sky_y):
    """Trail that is a sandy path below ground_y and a lilac road above sky_y."""
    if LAND_ONLY:
        return []
    edge = s.vlin([(0, SKY_TRAIL_EDGE), (1, TRAIL_EDGE)], sky_y, ground_y)
    fill = s.vlin([(0, SKY_TRAIL), (1, TRAIL)], sky_y, ground_y)
    return draw_trail(s, edge, fill)


def trail_x(y):
    t = (MAP_H - y) / float(MAP_H)
    return 540 + 250 * math.sin(2 * math.pi * t)


def away_from_trail(x, y, margin):
    return abs(x - trail_x(y)) > margin


def trail_dist(x, y):
    """Shortest distance from a point to the trail's centre line."""
    best = 1e9
    for k in range(-12, 13):
        yy = y + k * 8
        best = min(best, math.hypot(x - trail_x(yy), y - yy))
    return best


class Layout:
    """Finds spots for decorations off the trail and off each other; the fixed
    random source puts them in the same place on every run."""

    def __init__(self, seed):
        self.rnd = Lcg(seed)
        self.taken = []

    def block(self, x, y, r):
        self.taken.append((x, y, r))

    def free(self, x, y, r, margin):
        if trail_dist(x, y) < margin + r:
            return False
        return all(math.hypot(x - a, y - b) > (r + c) * 0.9 for a, b, c in self.taken)

    def scatter(self, n, rmin, rmax, margin, x0=30, x1=MAP_W - 30, y0=None, y1=None, lift=1.3):
        """lift: how far the prop reaches above its foot, in radii (trees are tall)."""
        out = []
        for _ in range(n * 60):
            if len(out) >= n:
                break
            r = self.rnd.uniform(rmin, rmax)
            x = self.rnd.uniform(x0, x1)
            top = y0 if y0 is not None else SEAM_KEEP + r * lift
            bot = y1 if y1 is not None else MAP_H - SEAM_KEEP - r
            y = self.rnd.uniform(top, bot)
            x, y = round(x), round(y)
            if self.free(x, y, r, margin):
                self.block(x, y, r)
                out.append((x, y, r))
        return out


class Props:
    """Decorations drawn back to front: whatever stands lower on the screen is
    nearer the player and overlaps what stands behind it."""

    def __init__(self):
        self.items = []

    def add(self, y, elems):
        self.items.append((y, len(self.items), elems))

    def draw(self, s):
        for _, _, elems in sorted(self.items, key=lambda it: (it[0], it[1])):
            s.add(elems)


def at(x, y, k, elems):
    """Draws a prop made at its own small size, moved and scaled into place."""
    tf = "translate(%s %s)" % (num(x), num(y))
    if abs(k - 1) > 0.004:
        tf += " scale(%s)" % num(k)
    return group(elems, tf)


def tree(x, y, r, leaf="#3E9E4A"):
    return [ellipse(x, y + r * 1.05, r * 0.9, r * 0.25, fill="#000000", fill_opacity=0.15),
            rect(x - r * 0.14, y, r * 0.28, r * 0.95, r * 0.1, fill="#7A4E2D"),
            circle(x, y - r * 0.2, r, fill=shade(leaf, 0.8)),
            circle(x, y - r * 0.3, r * 0.92, fill=leaf),
            circle(x - r * 0.3, y - r * 0.6, r * 0.38, fill=lighten(leaf, 0.25))]


def fruit_tree(x, y, r, leaf, fruit):
    out = tree(x, y, r, leaf)
    for (dx, dy) in [(-0.45, -0.05), (0.4, -0.45), (0.5, 0.15), (-0.05, 0.3), (-0.55, -0.6)]:
        fx, fy = x + dx * r, y - r * 0.3 + dy * r * 0.9
        out.append(circle(round(fx), round(fy), r * 0.14, fill=fruit))
    return out


def bush(x, y, r, leaf="#46A84F"):
    return [ellipse(x, y + r * 0.55, r * 1.5, r * 0.3, fill="#000000", fill_opacity=0.12),
            circle(x - r * 0.7, y, r * 0.7, fill=leaf), circle(x + r * 0.7, y, r * 0.7, fill=leaf),
            circle(x, y - r * 0.3, r * 0.85, fill=lighten(leaf, 0.12)),
            circle(x - r * 0.25, y - r * 0.6, r * 0.28, fill=lighten(leaf, 0.35))]


def flower(x, y, col):
    out = []
    for k in range(5):
        a = 2 * math.pi * k / 5
        out.append(circle(x + 7 * math.cos(a), y + 7 * math.sin(a), 5.5, fill=col))
    out.append(circle(x, y, 4.5, fill="#FFD23F"))
    return out


def pine(x, y, h, leaf="#2E8A4F", snow=False):
    """Fir of three rounded tiers; y is the foot of the trunk."""
    out = [ellipse(x, y + 2, h * 0.3, h * 0.08, fill="#000000" if not snow else "#6F86B8",
                   fill_opacity=0.16 if not snow else 0.22),
           rect(x - h * 0.06, y - h * 0.16, h * 0.12, h * 0.18, h * 0.03, fill="#7A4E2D")]
    rim = shade(leaf, 0.72)
    for i in range(3):
        top = y - h + i * h * 0.24
        th = h * 0.46
        hw = h * (0.2 + 0.075 * i)
        tri = [(x, top), (x + hw, top + th), (x - hw, top + th)]
        out.append(polygon([(px, py + h * 0.035) for px, py in tri], fill=rim, stroke=rim,
                           stroke_width=h * 0.07, stroke_linejoin="round"))
        out.append(polygon(tri, fill=leaf, stroke=leaf, stroke_width=h * 0.07, stroke_linejoin="round"))
        # the sunny side of the tier; in snow the caps catch the light instead
        if not snow:
            out.append(polygon([(x, top + th * 0.1), (x - hw * 0.8, top + th * 0.92), (x - hw * 0.25, top + th * 0.92)],
                               fill=lighten(leaf, 0.18), stroke=lighten(leaf, 0.18), stroke_width=h * 0.03,
                               stroke_linejoin="round"))
        if snow:
            f = 0.5
            cap = [(x, top - h * 0.02), (x + hw * f + h * 0.02, top + th * f),
                   (x + hw * 0.25, top + th * (f - 0.1)), (x, top + th * (f + 0.06)),
                   (x - hw * 0.3, top + th * (f - 0.08)), (x - hw * f - h * 0.02, top + th * f)]
            out.append(polygon(cap, fill="#F7FBFF", stroke="#F7FBFF", stroke_width=h * 0.05,
                               stroke_linejoin="round"))
    return out


def grass(s, seed, n, col, top=SEAM_KEEP + 20, bottom=MAP_H - SEAM_KEEP, margin=90, op=0.7):
    # one path for every tuft keeps the file small
    d = " ".join("M%d %d l-5 -14 m5 14 l0 -16 m0 16 l5 -14" % (round(x), round(y))
                 for (x, y, r) in scatter(seed, n, margin, top, bottom))
    s.add(path(d, fill="none", stroke=col, stroke_width=3, stroke_linecap="round", stroke_opacity=op))


def soft_patches(s, seed, n, col=WHITE, op=0.06, top=140, bottom=MAP_H - 140):
    rnd = Lcg(seed)
    for i in range(n):
        x, y = rnd.uniform(0, MAP_W), rnd.uniform(top, bottom)
        s.add(ellipse(x, y, rnd.uniform(120, 260), rnd.uniform(40, 80), fill=col, fill_opacity=op))


def scatter(seed, n, margin_trail, top=80, bottom=MAP_H - 80):
    rnd = Lcg(seed)
    out = []
    tries = 0
    while len(out) < n and tries < n * 40:
        tries += 1
        x, y = rnd.uniform(40, MAP_W - 40), rnd.uniform(top, bottom)
        if away_from_trail(x, y, margin_trail):
            out.append((x, y, rnd.next()))
    return out


def map_base(s, bottom, top, mid=None):
    stops = [(0, top), (1, bottom)] if mid is None else [(0, top), (0.5, mid), (1, bottom)]
    s.add(rect(0, 0, MAP_W, MAP_H, fill=s.vlin(stops, SEAM_PAD, MAP_H - SEAM_PAD)))


def map_ground(s, stops):
    """Ground gradient given bottom to top as (y, colour); the seam rows stay flat."""
    span = float(MAP_H - 2 * SEAM_PAD)
    out = [(max(0.0, min(1.0, (y - SEAM_PAD) / span)), c) for y, c in sorted(stops)]
    s.add(rect(0, 0, MAP_W, MAP_H, fill=s.vlin(out, SEAM_PAD, MAP_H - SEAM_PAD)))


@sprite("map_bg_1")
def map_bg_1():
    # spring meadow
    s = Svg(MAP_W, MAP_H)
    map_base(s, SEAMS[0], SEAMS[1], "#6CC866")
    rnd = Lcg(41)
    for i in range(14):
        x, y = rnd.uniform(0, MAP_W), rnd.uniform(140, MAP_H - 140)
        s.add(ellipse(x, y, rnd.uniform(120, 260), rnd.uniform(40, 80), fill="#FFFFFF", fill_opacity=0.06))
    for (x, y, r) in scatter(42, 90, 90, 60, MAP_H - 60):
        s.add(path("M%s %s l-5 -14 M%s %s l0 -16 M%s %s l5 -14" % (num(x), num(y), num(x), num(y), num(x), num(y)),
                   stroke="#3F9A45", stroke_width=3, stroke_linecap="round", stroke_opacity=0.7))
    s.add(draw_trail(s))
    cols = ["#FFFFFF", "#FF8FB1", "#FFD23F", "#B99CFF"]
    for i, (x, y, r) in enumerate(scatter(43, 40, 110, 80, MAP_H - 80)):
        s.add(flower(x, y, cols[i % 4]))
    for (x, y, r) in scatter(44, 9, 180, 160, MAP_H - 200):
        s.add(tree(x, y, 50 + r * 30, "#3E9E4A"))
    for (x, y, r) in scatter(45, 10, 140, 120, MAP_H - 120):
        s.add(bush(x, y, 28 + r * 14))
    return s


def reeds(x, y, n, seed):
    """A clump of reeds with brown cattails at a lake shore."""
    rnd = Lcg(seed)
    out = []
    for k in range(n):
        dx = (k - (n - 1) / 2.0) * 11 + rnd.uniform(-3, 3)
        hgt = rnd.uniform(54, 76)
        bend = rnd.uniform(-10, 10)
        out.append(path("M%s %s q%s -%s %s -%s" % (num(x + dx), num(y), num(bend * 0.3), num(hgt * 0.6), num(bend),
                                                     num(hgt)),
                        fill="none", stroke="#2E8A3C", stroke_width=5, stroke_linecap="round"))
        if k % 2 == 0:
            out.append(ellipse(x + dx + bend * 0.92, y - hgt * 0.82, 6, 14, fill="#8A5A36"))
    return out


def lily(x, y, r, bloom):
    out = [path("M%s %s a%s %s 0 1 0 0.1 0 Z" % (num(x + r), num(y), num(r), num(r * 0.7)), fill="#3FAE5A"),
           line(x, y, x + r * 0.9, y - r * 0.35, stroke="#2E8A3C", stroke_width=3)]
    if bloom:
        out += [circle(x - r * 0.2, y - r * 0.15, r * 0.42, fill="#FF8FB1"),
                circle(x - r * 0.2, y - r * 0.15, r * 0.18, fill="#FFD23F")]
    return out


def duck(r, chick=False):
    body = "#FFD23F" if chick else WHITE
    rim = "#E0A020" if chick else "#BFC6DA"
    return [ellipse(0, r * 0.5, r * 1.3, r * 0.32, fill="#2A78C0", fill_opacity=0.35),
            ellipse(0, r * 0.08, r * 1.1, r * 0.62, fill=rim),
            ellipse(0, 0, r * 1.05, r * 0.56, fill=body),
            path("M%s %s l%s -%s" % (num(r * 0.9), num(-r * 0.1), num(r * 0.35), num(r * 0.4)), stroke=body,
                 stroke_width=r * 0.4, stroke_linecap="round"),
            circle(-r * 0.55, -r * 0.55, r * 0.42, fill=body, stroke=rim, stroke_width=r * 0.06),
            polygon([(-r * 0.9, -r * 0.6), (-r * 1.3, -r * 0.48), (-r * 0.9, -r * 0.38)], fill="#F28A24",
                    stroke="#F28A24", stroke_width=r * 0.1, stroke_linejoin="round"),
            circle(-r * 0.62, -r * 0.66, r * 0.08, fill="#3A3358")]


def lake(s, x, y, rx, ry, seed):
    sq = ry / float(rx)
    return [path(blob_path(x, y + 10, rx + 18, 6, 0.08, seed, 0, sq), fill="#D9C98F"),
            path(blob_path(x, y + 4, rx + 2, 6, 0.08, seed, 0, sq), fill="#2F86C4"),
            path(blob_path(x, y, rx, 6, 0.08, seed, 0, sq), fill=s.vlin([(0, "#7FD3F5"), (1, "#3A9FDB")], y - ry, y + ry)),
            ellipse(x - rx * 0.2, y - ry * 0.4, rx * 0.4, ry * 0.11, fill=WHITE, fill_opacity=0.45),
            ellipse(x + rx * 0.28, y + ry * 0.12, rx * 0.25, ry * 0.07, fill=WHITE, fill_opacity=0.3)]


def jetty(x, y, n):
    """Little wooden pier running out from the shore, plank by plank."""
    out = [rect(x - 22, y - n * 16 + 6, 44, n * 16, 6, fill="#2A78C0", fill_opacity=0.3)]
    for k in range(n):
        yy = y - k * 16
        out.append(rect(x - 24, yy - 14, 48, 14, 4, fill="#C98A4A", stroke="#8A5529", stroke_width=3))
    for dx in (-20, 20):
        out.append(rect(x + dx - 4, y - n * 16 - 4, 8, 18, 3, fill="#8A5529"))
    return out


@sprite("map_bg_2")
def map_bg_2():
    # lakes and reeds
    s = Svg(MAP_W, MAP_H)
    map_base(s, SEAMS[1], SEAMS[2], "#58B66A")
    soft_patches(s, 51, 10)
    grass(s, 52, 50, "#3C944A")
    lakes = [(250, 1430, 200, 130, 3), (830, 470, 190, 120, 5), (910, 1010, 120, 80, 8), (130, 810, 110, 75, 9)]
    lay = Layout(53)
    props = Props()
    for (x, y, rx, ry, seed) in lakes:
        s.add(lake(s, x, y, rx, ry, seed))
        lay.block(x, y, rx + 20)
    s.add(draw_trail(s))
    # the water's own life: lily pads, reeds along the shores, a duck family
    for (x, y, r, b) in [(170, 1400, 16, True), (300, 1490, 14, False), (380, 1390, 15, True), (220, 1480, 12, False),
                         (760, 430, 16, True), (880, 520, 14, False), (940, 440, 13, True), (700, 500, 12, False),
                         (880, 990, 13, True), (140, 800, 12, False)]:
        s.add(at(x, y, 1, lily(0, 0, r, b)))
    for (x, y, n, seed) in [(400, 1500, 5, 1), (90, 1380, 4, 2), (980, 520, 5, 3), (680, 440, 4, 4),
                            (1000, 1050, 4, 5), (60, 850, 3, 6)]:
        s.add(reeds(x, y, n, seed))
    s.add(at(250, 1396, 1, duck(24)))
    s.add(at(304, 1412, 1, duck(13, True)))
    s.add(at(342, 1424, 1, duck(13, True)))
    s.add(at(790, 614, 1, jetty(0, 0, 6)))
    for (x, y, r) in lay.scatter(9, 44, 62, 150):
        props.add(y, at(x, y, r / 50.0, tree(0, 0, 50, "#2F9A5A")))
    for (x, y, r) in lay.scatter(9, 22, 32, 110, lift=1.0):
        props.add(y, at(x, y, r / 30.0, bush(0, 0, 30, "#46A84F")))
    scatter_flowers(lay, props, 22, ["#FFFFFF", "#FFD23F", "#B99CFF"])
    props.draw(s)
    return s


def basket(x, y, r, fruit):
    out = [ellipse(x, y + r * 0.75, r * 1.1, r * 0.25, fill="#000000", fill_opacity=0.15)]
    for (dx, dy) in [(-0.45, -0.35), (0.05, -0.5), (0.5, -0.3), (-0.15, -0.15), (0.3, -0.05)]:
        out.append(circle(x + dx * r, y + dy * r, r * 0.3, fill=fruit, stroke=shade(fruit, 0.75), stroke_width=r * 0.05))
        out.append(circle(x + dx * r - r * 0.1, y + dy * r - r * 0.12, r * 0.08, fill=WHITE, fill_opacity=0.7))
    out.append(path("M%s %s L%s %s Q%s %s %s %s Q%s %s %s %s Z" % (
        num(x - r), num(y - r * 0.1), num(x + r), num(y - r * 0.1), num(x + r * 0.8), num(y + r * 0.8), num(x),
        num(y + r * 0.8), num(x - r * 0.8), num(y + r * 0.8), num(x - r), num(y - r * 0.1)),
        fill="#B97A3E", stroke="#8A5529", stroke_width=4, stroke_linejoin="round"))
    out.append(rect(x - r * 0.95, y - r * 0.18, r * 1.9, r * 0.22, r * 0.1, fill="#D9A262"))
    for k in range(3):
        yy = y + r * (0.2 + 0.2 * k)
        out.append(line(x - r * (0.86 - 0.06 * k), yy, x + r * (0.86 - 0.06 * k), yy, stroke="#8A5529",
                        stroke_width=2.5, stroke_opacity=0.6))
    return out


def mushroom(x, y, r, cap="#E8513F"):
    return [ellipse(x, y + r * 0.15, r * 0.7, r * 0.2, fill="#000000", fill_opacity=0.15),
            rect(x - r * 0.25, y - r * 0.5, r * 0.5, r * 0.65, r * 0.2, fill="#FFF2DC"),
            path("M%s %s A%s %s 0 0 1 %s %s Z" % (num(x - r * 0.75), num(y - r * 0.4), num(r * 0.75), num(r * 0.7),
                                                  num(x + r * 0.75), num(y - r * 0.4)),
                 fill=cap, stroke=shade(cap, 0.75), stroke_width=r * 0.1),
            circle(x - r * 0.3, y - r * 0.72, r * 0.12, fill=WHITE), circle(x + r * 0.2, y - r * 0.85, r * 0.1, fill=WHITE),
            circle(x + r * 0.42, y - r * 0.55, r * 0.09, fill=WHITE)]


def forest_edge(lay, props, seed, greens, fir):
    """Trees crowding in from both edges, half off the page."""
    rnd = Lcg(seed)
    for side in (0, 1):
        y = SEAM_KEEP + 120 + side * 50
        k = side
        while y < MAP_H - SEAM_KEEP - 80:
            x = round(rnd.uniform(-20, 50))
            if side:
                x = MAP_W - x
            r = rnd.uniform(55, 80)
            if y - 1.25 * r > SEAM_KEEP and y + r < MAP_H - SEAM_KEEP:
                if k % 3 == 2:
                    h = r * 2.4
                    if y - h > SEAM_KEEP:
                        props.add(y, at(x, y + r * 0.8, h / 100.0, pine(0, 0, 100, fir)))
                else:
                    props.add(y, at(x, y, r / 50.0, tree(0, 0, 50, greens[k % len(greens)])))
                lay.block(x, y, r)
            y = round(y + rnd.uniform(105, 150))
            k += 1


def scatter_flowers(lay, props, n, cols, margin=100):
    for i, (x, y, r) in enumerate(lay.scatter(n, 10, 10, margin, lift=1.0)):
        props.add(y - 20, at(x, y, 1, flower(0, 0, cols[i % len(cols)])))


@sprite("map_bg_3")
def map_bg_3():
    # orchard rows between two edges of forest
    s = Svg(MAP_W, MAP_H)
    map_ground(s, [(MAP_H, SEAMS[2]), (1200, "#5EAE57"), (600, "#64B258"), (0, SEAMS[3])])
    soft_patches(s, 31, 12)
    grass(s, 32, 55, "#3C8F42")
    s.add(draw_trail(s))
    lay = Layout(33)
    props = Props()
    # the orchards fill the two wide bends of the trail, in tidy rows
    for (cy, fruit, leaf, side) in [(1440, "#E8433A", "#4AA650", 1), (480, "#FFA62B", "#3FA05A", -1)]:
        for row in range(3):
            y = cy - 170 + row * 170
            for col in range(5):
                x = 130 + col * 135 + (70 if row % 2 else 0)
                if side < 0:
                    x = MAP_W - x
                r = 40
                if 100 < x < MAP_W - 100 and lay.free(x, y, r, 120) and SEAM_KEEP + 2 * r < y < MAP_H - 2 * r:
                    lay.block(x, y, r)
                    props.add(y, at(x, y, 1, fruit_tree(0, 0, 40, leaf, fruit)))
    # a basket of the harvest beside each orchard
    for (x, y, fruit) in [(560, 1700, "#E8433A"), (470, 250, "#FFA62B")]:
        if lay.free(x, y, 30, 80):
            lay.block(x, y, 36)
            props.add(y, at(x, y, 1, basket(0, 0, 30, fruit)))
    forest_edge(lay, props, 34, ["#2F8A4A", "#3A9A50", "#2A7D45", "#358F4C"], "#2E7D4F")
    for (x, y, r) in lay.scatter(8, 44, 60, 150):
        props.add(y, at(x, y, r / 50.0, tree(0, 0, 50, "#3A9A50")))
    for (x, y, r) in lay.scatter(10, 24, 34, 110, lift=1.0):
        props.add(y, at(x, y, r / 30.0, bush(0, 0, 30, "#46A84F")))
    for i, (x, y, r) in enumerate(lay.scatter(6, 16, 22, 110, lift=1.0)):
        props.add(y, at(x, y, r / 20.0, mushroom(0, 0, 20, ["#E8513F", "#F28A3C"][i % 2])))
    scatter_flowers(lay, props, 16, ["#FFFFFF", "#FF8FB1", "#FFD23F"])
    props.draw(s)
    return s


def mound(s, x, y, rx, ry, col):
    """A rolling hill seen from above: lit crown, darker foot."""
    foot = shade(col, 0.78)
    return [ellipse(x, y + ry * 0.2, rx * 1.02, ry * 1.02, fill="#000000", fill_opacity=0.08),
            ellipse(x, y + ry * 0.13, rx, ry, fill=foot),
            ellipse(x, y, rx, ry, fill=s.vlin([(0, lighten(col, 0.3)), (0.55, col), (1, mix(col, foot, 0.45))],
                                             y - ry, y + ry)),
            ellipse(x - rx * 0.18, y - ry * 0.52, rx * 0.5, ry * 0.24, fill=WHITE, fill_opacity=0.16)]


def field(x, y, w, h, angle, col, rows):
    """A patch of crops: rounded plot, hedge rim, furrows."""
    rim = shade(col, 0.78)
    out = [rect(-w / 2 + 4, -h / 2 + 10, w, h, 26, fill="#000000", fill_opacity=0.1),
           rect(-w / 2, -h / 2, w, h, 26, fill=col, stroke=rim, stroke_width=8),
           rect(-w / 2 + 12, -h / 2 + 10, w - 24, h * 0.35, 18, fill=WHITE, fill_opacity=0.12)]
    step = h / float(rows + 1)
    for k in range(1, rows + 1):
        yy = -h / 2 + k * step
        out.append(line(-w / 2 + 24, yy, w / 2 - 24, yy, stroke=shade(col, 0.84), stroke_width=6,
                        stroke_linecap="round", stroke_opacity=0.6))
    return group(out, "translate(%s %s) rotate(%s)" % (num(x), num(y), num(angle)))


def sheep(r, seed, flip=False):
    f = -1 if flip else 1
    out = [ellipse(0, r * 0.75, r * 1.1, r * 0.25, fill="#000000", fill_opacity=0.15)]
    for dx in (-0.55, -0.2, 0.25, 0.55):
        out.append(rect(dx * r - r * 0.08, r * 0.2, r * 0.16, r * 0.5, r * 0.08, fill="#4A4058"))
    out.append(path(blob_path(0, r * 0.08, r * 0.95, 7, 0.14, seed, 0.3, 0.72), fill="#CFD4E6"))
    out.append(path(blob_path(0, 0, r * 0.92, 7, 0.14, seed, 0.3, 0.7), fill="#FFFFFF"))
    hx = f * r * 0.9
    out.append(ellipse(hx, -r * 0.05, r * 0.34, r * 0.4, fill="#4A4058"))
    out.append(ellipse(hx - f * r * 0.05, -r * 0.35, r * 0.2, r * 0.1, fill="#4A4058",
                       transform="rotate(%s %s %s)" % (num(-f * 25), num(hx), num(-r * 0.35))))
    out.append(circle(hx + f * r * 0.1, -r * 0.1, r * 0.06, fill=WHITE))
    out.append(ellipse(-f * r * 0.25, -r * 0.35, r * 0.35, r * 0.14, fill=WHITE, fill_opacity=0.8))
    return out


def windmill(s, x, y, k):
    """Windmill standing on a hilltop; y is the foot of the tower, k its scale."""
    out = [ellipse(x, y + 6 * k, 70 * k, 16 * k, fill="#000000", fill_opacity=0.16)]
    body = [(x - 44 * k, y), (x - 28 * k, y - 150 * k), (x + 28 * k, y - 150 * k), (x + 44 * k, y)]
    out.append(polygon([(px, py + 5 * k) for px, py in body], fill="#C9A57A", stroke="#C9A57A", stroke_width=10 * k,
                       stroke_linejoin="round"))
    out.append(polygon(body, fill=s.lin([(0, "#FFF4DE"), (1, "#E8D2AE")], x - 44 * k, 0, x + 44 * k, 0),
                       stroke="#FFF4DE", stroke_width=8 * k, stroke_linejoin="round"))
    out.append(rect(x - 14 * k, y - 44 * k, 28 * k, 44 * k, 14 * k, fill="#8A5529"))
    out.append(circle(x, y - 100 * k, 11 * k, fill="#7FC4F0", stroke="#8A5529", stroke_width=4 * k))
    roof = [(x - 40 * k, y - 146 * k), (x, y - 200 * k), (x + 40 * k, y - 146 * k)]
    out.append(polygon(roof, fill="#E0604A", stroke="#E0604A", stroke_width=14 * k, stroke_linejoin="round"))
    out.append(polygon([(x, y - 196 * k), (x - 34 * k, y - 150 * k), (x - 14 * k, y - 150 * k)], fill="#F08A6E"))
    hub = (x, y - 150 * k)
    for a in (20, 110, 200, 290):
        blade = [rect(hub[0] - 5 * k, hub[1] - 120 * k, 10 * k, 120 * k, 5 * k, fill="#8A5529"),
                 rect(hub[0] + 5 * k, hub[1] - 114 * k, 30 * k, 84 * k, 6 * k, fill="#FFF8EA", stroke="#B08A5E",
                      stroke_width=4 * k),
                 line(hub[0] + 5 * k, hub[1] - 86 * k, hub[0] + 35 * k, hub[1] - 86 * k, stroke="#B08A5E",
                      stroke_width=3 * k),
                 line(hub[0] + 5 * k, hub[1] - 58 * k, hub[0] + 35 * k, hub[1] - 58 * k, stroke="#B08A5E",
                      stroke_width=3 * k)]
        out.append(group(blade, "rotate(%s %s %s)" % (a, num(hub[0]), num(hub[1]))))
    out.append(circle(hub[0], hub[1], 12 * k, fill="#8A5529"))
    out.append(circle(hub[0] - 3 * k, hub[1] - 3 * k, 4 * k, fill=WHITE, fill_opacity=0.6))
    return out


@sprite("map_bg_4")
def map_bg_4():
    # rolling hills, patchwork fields, a windmill and a flock of sheep
    s = Svg(MAP_W, MAP_H)
    map_ground(s, [(MAP_H, SEAMS[3]), (1100, "#7CB852"), (0, SEAMS[4])])
    lay = Layout(43)
    props = Props()
    # the hills roll in from both edges
    hills = [(-30, 1480, 300, 230, "#72BC55"), (1120, 1080, 290, 250, "#7CBF58"), (-30, 700, 250, 210, "#86C05A"),
             (1130, 300, 300, 220, "#90C058")]
    for (x, y, rx, ry, col) in hills:
        s.add(mound(s, x, y, rx, ry, col))
        lay.block(x, y, min(rx, ry) * 0.8)
    grass(s, 44, 60, "#4E9A40")
    # patchwork fields fill the wide bends of the trail
    for (x, y, w, h, a, col) in [(300, 1250, 280, 170, -8, "#E6CF62"), (400, 1540, 220, 190, 6, "#A3D66C"),
                                 (780, 640, 270, 160, 7, "#DDC25C"), (700, 330, 220, 180, -6, "#A8D46E")]:
        s.add(field(x, y, w, h, a, col, 4))
        lay.block(x, y, max(w, h) * 0.52)
    s.add(draw_trail(s))
    wx, wy = 930, 1070
    lay.block(wx, wy - 100, 150)
    props.add(wy, windmill(s, wx, wy, 0.95))
    # a flock grazing in the lower bend, a few more up by the windmill
    for i, (x, y, r) in enumerate(lay.scatter(6, 26, 30, 100, x0=60, x1=640, y0=1680, y1=1840)):
        props.add(y, at(x, y, r / 30.0, sheep(30, 11 + i, i % 2 == 1)))
    for i, (x, y, r) in enumerate(lay.scatter(4, 24, 28, 100, x0=620, x1=1040, y0=820, y1=960)):
        props.add(y, at(x, y, r / 30.0, sheep(30, 21 + i, i % 2 == 0)))
    # trees stand on the hilltops
    for (x, y, r) in [(110, 1420, 50), (40, 1540, 42), (120, 650, 46), (1000, 260, 48), (1050, 380, 40)]:
        props.add(y, at(x, y, r / 50.0, tree(0, 0, 50, "#3E9E4A")))
    for (x, y, r) in lay.scatter(6, 42, 56, 150):
        props.add(y, at(x, y, r / 50.0, tree(0, 0, 50, "#4AA44C")))
    for (x, y, r) in lay.scatter(10, 22, 32, 110, lift=1.0):
        props.add(y, at(x, y, r / 30.0, bush(0, 0, 30, "#55AE4E")))
    scatter_flowers(lay, props, 24, ["#FFFFFF", "#FFD23F", "#FF8FB1"])
    props.draw(s)
    return s


def hay_bale(r):
    out = [ellipse(r * 0.2, r * 0.9, r * 1.5, r * 0.28, fill="#000000", fill_opacity=0.15),
           rect(-r * 1.1, -r, r * 1.9, r * 2, r * 0.5, fill="#D9A23A"),
           rect(-r * 1.1, -r, r * 1.9, r * 0.9, r * 0.45, fill="#EDC25A")]
    for k in range(3):
        xx = -r * 0.8 + k * r * 0.45
        out.append(line(xx, -r * 0.85, xx, r * 0.85, stroke="#C08A2A", stroke_width=3, stroke_opacity=0.6))
    out.append(circle(r * 0.8, 0, r, fill="#C98F2A"))
    out.append(circle(r * 0.8, -2, r * 0.94, fill="#F2CB62"))
    out.append(circle(r * 0.8, -2, r * 0.62, fill="none", stroke="#C98F2A", stroke_width=3.5))
    out.append(circle(r * 0.8, -2, r * 0.3, fill="none", stroke="#C98F2A", stroke_width=3.5))
    out.append(ellipse(r * 0.55, -r * 0.5, r * 0.3, r * 0.14, fill=WHITE, fill_opacity=0.4))
    return out


def pumpkin(r):
    body = "#F28A24"
    rim = "#C45A14"
    return [ellipse(0, r * 0.75, r * 1.15, r * 0.25, fill="#000000", fill_opacity=0.15),
            ellipse(-r * 0.45, 3, r * 0.6, r * 0.78, fill=rim),
            ellipse(r * 0.45, 3, r * 0.6, r * 0.78, fill=rim),
            ellipse(-r * 0.45, 0, r * 0.56, r * 0.74, fill=body),
            ellipse(r * 0.45, 0, r * 0.56, r * 0.74, fill=body),
            ellipse(0, 0, r * 0.52, r * 0.8, fill=lighten(body, 0.12), stroke=rim, stroke_width=2),
            path("M-3 %s q2 -%s %s -%s" % (num(-r * 0.7), num(r * 0.3), num(r * 0.18), num(r * 0.42)),
                 fill="none", stroke="#5E7A2A", stroke_width=r * 0.16, stroke_linecap="round"),
            ellipse(r * 0.35, -r * 0.82, r * 0.28, r * 0.13, fill="#6FA83A",
                    transform="rotate(-20 %s %s)" % (num(r * 0.35), num(-r * 0.82))),
            ellipse(-r * 0.12, -r * 0.42, r * 0.16, r * 0.1, fill=WHITE, fill_opacity=0.45)]


def scarecrow():
    """Keeps watch over the pumpkins; the foot of the pole is the origin."""
    return [ellipse(0, 4, 40, 10, fill="#000000", fill_opacity=0.15),
            rect(-5, -120, 10, 124, 5, fill="#8A5529"),
            rect(-58, -100, 116, 10, 5, fill="#8A5529"),
            path("M-30 -102 L30 -102 L36 -40 L-36 -40 Z", fill="#4F8FD0", stroke="#3A6FA8", stroke_width=5,
                 stroke_linejoin="round"),
            line(-12, -96, -14, -46, stroke="#3A6FA8", stroke_width=4),
            rect(-40, -40, 80, 10, 5, fill="#D9A23A"),
            circle(0, -124, 22, fill="#F2D9A0", stroke="#C9A066", stroke_width=4),
            circle(-7, -127, 3, fill="#4A3A2A"), circle(7, -127, 3, fill="#4A3A2A"),
            path("M-8 -116 Q0 -110 8 -116", fill="none", stroke="#4A3A2A", stroke_width=3, stroke_linecap="round"),
            rect(-34, -144, 68, 9, 4, fill="#B5713F"),
            path("M-20 -140 Q-18 -170 0 -170 Q18 -170 20 -140 Z", fill="#C98A4A", stroke="#B5713F", stroke_width=4,
                 stroke_linejoin="round"),
            polygon([(-62, -98), (-72, -90), (-62, -88)], fill="#EDC25A"),
            polygon([(62, -98), (72, -90), (62, -88)], fill="#EDC25A")]


def fence(points):
    """Split-rail fence along a line of posts."""
    out = []
    for i in range(len(points) - 1):
        (x1, y1), (x2, y2) = points[i], points[i + 1]
        out.append(line(x1, y1 - 30, x2, y2 - 30, stroke="#8A5529", stroke_width=8, stroke_linecap="round"))
        out.append(line(x1, y1 - 14, x2, y2 - 14, stroke="#8A5529", stroke_width=8, stroke_linecap="round"))
        out.append(line(x1, y1 - 32, x2, y2 - 32, stroke="#C98A4A", stroke_width=4, stroke_linecap="round"))
    for (x, y) in points:
        out.append(ellipse(x, y + 2, 12, 4, fill="#000000", fill_opacity=0.15))
        out.append(rect(x - 6, y - 44, 12, 46, 5, fill="#A86A3A", stroke="#7A4E2D", stroke_width=3))
    return out


def leaf_fall(s, seed, n, cols, top, bottom, margin=80):
    rnd = Lcg(seed)
    k = 0
    for _ in range(n * 20):
        if k >= n:
            break
        x, y = round(rnd.uniform(20, MAP_W - 20)), round(rnd.uniform(top, bottom))
        a = round(rnd.uniform(0, 180))
        if trail_dist(x, y) < margin:
            continue
        col = cols[k % len(cols)]
        s.add(ellipse(x, y, 9, 4.5, fill=col, fill_opacity=0.85, transform="rotate(%d %d %d)" % (a, x, y)))
        k += 1


@sprite("map_bg_5")
def map_bg_5():
    # autumn valley: golden stubble, copper trees, the first frost up the slope
    s = Svg(MAP_W, MAP_H)
    map_ground(s, [(MAP_H, SEAMS[4]), (1600, "#C2B853"), (1200, "#DDB656"), (760, "#E6BE62"), (420, "#E6D08E"),
                   (160, "#E4DDBD"), (0, SEAMS[5])])
    soft_patches(s, 51, 12, op=0.08, bottom=MAP_H - 300)
    soft_patches(s, 52, 8, op=0.18, top=100, bottom=360)
    leaf_fall(s, 53, 90, ["#E8742A", "#D9482B", "#F2B430", "#C7652A"], SEAM_KEEP + 300, MAP_H - SEAM_KEEP - 10)
    grass(s, 54, 40, "#A0863A", top=420, op=0.55)
    s.add(draw_trail(s))
    lay = Layout(55)
    props = Props()
    # hay bales on the harvested field in the lower bend, behind a fence
    for (x, y, r) in [(150, 1330, 34), (330, 1420, 30), (170, 1560, 32), (400, 1640, 28), (90, 1770, 30)]:
        if lay.free(x, y, r * 1.3, 90):
            lay.block(x, y, r * 1.4)
            props.add(y, at(x, y, r / 30.0, hay_bale(30)))
    posts = [(40 + i * 78, 1180 + i * 6) for i in range(6)]
    posts = [p for p in posts if trail_dist(p[0], p[1]) > 130]
    props.add(1180, fence(posts))
    for (x, y) in posts:
        lay.block(x, y - 20, 30)
    # a pumpkin patch in the upper bend, with its scarecrow
    props.add(540, at(880, 540, 1, scarecrow()))
    lay.block(880, 470, 70)
    for (x, y, r) in [(760, 470, 30), (990, 470, 30), (840, 620, 28), (960, 650, 32), (730, 640, 24),
                      (1010, 330, 26), (800, 330, 24)]:
        if lay.free(x, y, r, 90):
            lay.block(x, y, r * 1.3)
            props.add(y, at(x, y, r / 30.0, pumpkin(30)))
    autumn = ["#F08A24", "#D9482B", "#F2C230", "#E86A2A"]
    k = 0
    for (x, y, r) in lay.scatter(12, 42, 60, 150, y0=720, y1=MAP_H - SEAM_KEEP - 70):
        props.add(y, at(x, y, r / 50.0, tree(0, 0, 50, autumn[k % 4])))
        k += 1
    # up in the frost the copper trees give way to the first firs
    for i, (x, y, r) in enumerate(lay.scatter(6, 40, 50, 150, y0=SEAM_KEEP + 130, y1=720)):
        if i % 2 == 0:
            props.add(y, at(x, y + r * 0.8, r * 0.024, pine(0, 0, 100, "#3E8A5A")))
        else:
            props.add(y, at(x, y, r / 50.0, tree(0, 0, 50, "#E8A33A")))
    for (x, y, r) in lay.scatter(9, 22, 30, 110, lift=1.0, y0=600):
        props.add(y, at(x, y, r / 30.0, bush(0, 0, 30, "#E0662F")))
    # the first snow lies in little drifts up the slope
    for (x, y, r) in lay.scatter(7, 30, 44, 110, lift=0.8, y0=SEAM_KEEP + 40, y1=360):
        props.add(y - 40, at(x, y, r / 50.0, drift(65, 22)))
    for i, (x, y, r) in enumerate(lay.scatter(7, 16, 22, 110, lift=1.0, y0=600)):
        props.add(y, at(x, y, r / 20.0, mushroom(0, 0, 20, ["#B8552E", "#E8513F"][i % 2])))
    props.draw(s)
    return s


def drift(rx, ry):
    return [ellipse(0, ry * 0.3, rx, ry, fill="#C4D3EC"),
            ellipse(0, 0, rx, ry, fill="#F8FBFF"),
            ellipse(-rx * 0.25, -ry * 0.35, rx * 0.45, ry * 0.25, fill=WHITE)]


def snow_rock(r, seed):
    return [ellipse(0, r * 0.6, r * 1.1, r * 0.3, fill="#6F86B8", fill_opacity=0.25),
            path(blob_path(0, 3, r, 5, 0.12, seed, 0.4, 0.7), fill="#6B7696"),
            path(blob_path(0, 0, r * 0.96, 5, 0.12, seed, 0.4, 0.68), fill="#9AA5C2"),
            path(blob_path(-r * 0.05, -r * 0.35, r * 0.75, 5, 0.18, seed + 1, 0.2, 0.42), fill="#F8FBFF")]


def snowman(r):
    return [ellipse(0, r * 0.95, r * 1.2, r * 0.28, fill="#6F86B8", fill_opacity=0.25),
            circle(0, r * 0.35, r, fill="#C6D4EE"), circle(-2, r * 0.3, r * 0.95, fill="#F8FBFF"),
            circle(0, -r * 0.85, r * 0.68, fill="#C6D4EE"), circle(-2, -r * 0.88, r * 0.64, fill="#F8FBFF"),
            rect(-r * 0.7, -r * 0.42, r * 1.4, r * 0.24, r * 0.12, fill="#E0485A"),
            rect(r * 0.2, -r * 0.4, r * 0.24, r * 0.6, r * 0.1, fill="#E0485A"),
            polygon([(r * 0.05, -r * 0.9), (r * 0.55, -r * 0.82), (r * 0.05, -r * 0.74)],
                    fill="#F28A24", stroke="#F28A24", stroke_width=3, stroke_linejoin="round"),
            circle(-r * 0.22, -r * 1.05, r * 0.08, fill="#3A3358"),
            circle(r * 0.18, -r * 1.08, r * 0.08, fill="#3A3358"),
            circle(0, r * 0.1, r * 0.08, fill="#3A3358"), circle(0, r * 0.45, r * 0.08, fill="#3A3358")]


def cabin():
    """Log cabin with snow on the roof and a warm window; the origin is the front foot."""
    out = [ellipse(0, 8, 120, 22, fill="#6F86B8", fill_opacity=0.25),
           rect(-90, -90, 180, 96, 10, fill="#8A5529"),
           rect(-90, -96, 180, 96, 10, fill="#B5713F")]
    for j in range(4):
        yy = -80 + j * 22
        out.append(line(-84, yy, 84, yy, stroke="#8A5529", stroke_width=3, stroke_opacity=0.6))
    out.append(circle(-42, -52, 40, fill="#FFD66B", fill_opacity=0.18))
    out.append(rect(-62, -70, 40, 36, 6, fill="#FFD66B", stroke="#8A5529", stroke_width=5))
    out.append(line(-42, -70, -42, -34, stroke="#8A5529", stroke_width=4))
    out.append(rect(20, -62, 38, 66, 8, fill="#6E3F1F"))
    out.append(circle(50, -28, 3.5, fill="#FFD66B"))
    out.append(rect(46, -170, 26, 60, 4, fill="#9AA5C2"))
    out.append(rect(42, -176, 34, 14, 6, fill="#F8FBFF"))
    roof = [(-112, -90), (0, -170), (112, -90)]
    out.append(polygon([(px, py + 8) for px, py in roof], fill="#9FB4DA", stroke="#9FB4DA", stroke_width=16,
                       stroke_linejoin="round"))
    out.append(polygon(roof, fill="#F8FBFF", stroke="#F8FBFF", stroke_width=16, stroke_linejoin="round"))
    out.append(polygon([(-4, -160), (-92, -96), (-52, -96)], fill=WHITE))
    for j, (dx, dy, rr) in enumerate([(62, -196, 12), (72, -226, 16), (60, -262, 20)]):
        out.append(circle(dx, dy, rr, fill=WHITE, fill_opacity=0.7 - 0.15 * j))
    return out


def frozen_pond(s, x, y, rx, ry, seed):
    out = [path(blob_path(x, y + 8, rx + 16, 6, 0.08, seed, 0, ry / float(rx)), fill="#F8FBFF"),
           path(blob_path(x, y + 4, rx + 2, 6, 0.08, seed, 0, ry / float(rx)), fill="#8FB5E0"),
           path(blob_path(x, y, rx, 6, 0.08, seed, 0, ry / float(rx)),
                fill=s.vlin([(0, "#DDF1FF"), (1, "#9FD0F2")], y - ry, y + ry))]
    for (dx, dy, w) in [(-0.35, -0.3, 0.35), (0.1, 0.05, 0.5), (0.3, 0.4, 0.25)]:
        out.append(line(x + dx * rx, y + dy * ry, x + (dx + w) * rx, y + (dy - w * 0.4) * ry, stroke=WHITE,
                        stroke_width=6, stroke_linecap="round", stroke_opacity=0.75))
    return out


def skater():
    """A child skating on the pond, scarf flying."""
    return [ellipse(0, 4, 22, 6, fill="#6F86B8", fill_opacity=0.3),
            line(-6, -4, -14, 2, stroke="#3A3358", stroke_width=6, stroke_linecap="round"),
            line(6, -4, 14, 0, stroke="#3A3358", stroke_width=6, stroke_linecap="round"),
            path("M-14 -10 Q0 -48 14 -10 Z", fill="#4F8FD0", stroke="#3A6FA8", stroke_width=4,
                 stroke_linejoin="round"),
            circle(0, -46, 12, fill="#F2D2B0"),
            path("M-12 -50 A12 12 0 0 1 12 -50 Z", fill="#E0485A"),
            circle(0, -62, 5, fill=WHITE),
            path("M-8 -36 L14 -38 L30 -44 L26 -34 L12 -32 Z", fill="#FFC93C", stroke="#E0A020", stroke_width=2,
                 stroke_linejoin="round")]


@sprite("map_bg_6")
def map_bg_6():
    # snowy foothills: firs in snow, a frozen pond, a warm cabin
    s = Svg(MAP_W, MAP_H)
    map_ground(s, [(MAP_H, SEAMS[5]), (1680, "#E6EBE8"), (1380, "#EEF3FA"), (500, "#EAF0F9"), (0, SEAMS[6])])
    # the snow closes in over the last frosty ground
    rnd = Lcg(61)
    for _ in range(14):
        x, y = rnd.uniform(0, MAP_W), rnd.uniform(1560, MAP_H - 120)
        s.add(ellipse(x, y, rnd.uniform(90, 200), rnd.uniform(26, 50), fill="#FBFCFF", fill_opacity=0.6))
    soft_patches(s, 62, 14, col="#C8D6EE", op=0.22, bottom=MAP_H - 200)
    lay = Layout(63)
    props = Props()
    px, py = 250, 1440
    s.add(frozen_pond(s, px, py, 190, 115, 4))
    lay.block(px, py, 200)
    s.add(draw_trail(s))
    props.add(1450, at(300, 1450, 1, skater()))
    cx, cy = 840, 520
    lay.block(cx, cy - 80, 150)
    props.add(cy, at(cx, cy, 1, cabin()))
    props.add(720, at(700, 720, 34 / 30.0, snowman(30)))
    lay.block(700, 700, 50)
    # firs stand in clusters along the edges
    for (x, y, r) in lay.scatter(16, 38, 56, 150, lift=2.2):
        props.add(y, at(x, y + r * 0.9, r * 0.026, pine(0, 0, 100, "#2E7D5A", snow=True)))
    for i, (x, y, r) in enumerate(lay.scatter(7, 24, 34, 110, lift=1.0)):
        props.add(y, at(x, y, r / 30.0, snow_rock(30, 5 + i)))
    for (x, y, r) in lay.scatter(8, 40, 60, 110, lift=0.8):
        props.add(y - 40, at(x, y, r / 50.0, drift(65, 22)))
    props.draw(s)
    for _ in range(26):
        x, y = rnd.uniform(20, MAP_W - 20), rnd.uniform(SEAM_KEEP + 20, MAP_H - SEAM_KEEP - 20)
        size, op = rnd.uniform(5, 9), rnd.uniform(0.5, 0.9)
        if trail_dist(x, y) > 120 and all(math.hypot(x - a, y - b) > c + 12 for a, b, c in lay.taken):
            s.add(sparkle(x, y, size, "#A9C4EE", op))
    return s


def peak(cx, base, w, h, col, shadow, snow, cap=0.34):
    """A mountain in side view with a lit face, a shaded face and a snow cap."""
    top = (cx, base - h)
    left, right = (cx - w / 2, base), (cx + w / 2, base)
    out = [polygon([left, top, right], fill=col, stroke=col, stroke_width=18, stroke_linejoin="round"),
           polygon([top, right, (cx + w * 0.08, base)], fill=shadow, stroke=shadow, stroke_width=6,
                   stroke_linejoin="round")]
    f = cap
    cl = (cx - w / 2 * f, base - h * (1 - f))
    cr = (cx + w / 2 * f, base - h * (1 - f))
    notch = (cx + w * 0.12 * f, base - h * (1 - f * 0.75))
    out.append(polygon([top, cr, notch, (cx, base - h * (1 - f * 1.1)), (cx - w * 0.14 * f, base - h * (1 - f * 0.7)),
                        cl], fill=snow, stroke=snow, stroke_width=12, stroke_linejoin="round"))
    out.append(polygon([top, cr, notch, (cx + 4, base - h * (1 - f))], fill=mix(snow, shadow, 0.35),
                       stroke=mix(snow, shadow, 0.35), stroke_width=4, stroke_linejoin="round"))
    return out


def ridge(base_y, amp, seed, step=30):
    rnd = Lcg(seed)
    ph = rnd.uniform(0, 6.28)
    p = []
    for i in range(0, 37 + 2):
        x = i * step - step
        y = base_y - amp * (0.5 + 0.5 * math.sin(ph + x / 170.0)) * (0.75 + 0.25 * math.sin(x / 93.0 + seed))
        p.append((x, y))
    return p


def ridge_path(p, bottom):
    return "M%s %s " % (num(p[0][0]), num(bottom)) + smooth_open(p).replace("M", "L", 1) + \
        " L%s %s Z" % (num(p[-1][0]), num(bottom))


def cloud(x, y, w, col, op, under=None):
    """Puffy cloud with a flat base: round bumps along the top, a darker underside."""
    h = w * 0.22
    n = 4
    step = w / n
    bumps = [0.62, 0.85, 0.75, 0.58]

    def outline(dy):
        x0, y0 = x - w / 2, y + dy
        d = "M%s %s A%s %s 0 0 1 %s %s" % (num(x0), num(y0 + h), num(h / 2), num(h / 2), num(x0), num(y0))
        for i in range(n):
            r = step * bumps[i]
            d += " A%s %s 0 0 1 %s %s" % (num(r), num(r), num(x0 + (i + 1) * step), num(y0))
        d += " A%s %s 0 0 1 %s %s Z" % (num(h / 2), num(h / 2), num(x0 + w), num(y0 + h))
        return d
    out = []
    if under:
        out.append(path(outline(8), fill=under, fill_opacity=op))
    out.append(path(outline(0), fill=col, fill_opacity=op))
    return out


def crescent(cx, cy, r, bx, by, br, n=36):
    """Moon crescent: the disc (cx, cy, r) with the disc (bx, by, br) taken away."""
    d = math.hypot(bx - cx, by - cy)
    th = math.atan2(by - cy, bx - cx)
    a = (r * r - br * br + d * d) / (2 * d)
    al = math.acos(max(-1.0, min(1.0, a / r)))
    p = []
    for i in range(n + 1):
        ang = th + al + (2 * math.pi - 2 * al) * i / n
        p.append((cx + r * math.cos(ang), cy + r * math.sin(ang)))
    qx, qy = p[-1]
    px, py = p[0]
    phi_q = math.atan2(qy - by, qx - bx)
    phi_p = math.atan2(py - by, px - bx)
    back = th + math.pi

    def rel(v):
        return (v - back + math.pi) % (2 * math.pi) - math.pi
    dq, dp = rel(phi_q), rel(phi_p)
    for i in range(1, n):
        ang = back + dq + (dp - dq) * i / n
        p.append((bx + br * math.cos(ang), by + br * math.sin(ang)))
    return p


@sprite("map_bg_7")
def map_bg_7():
    # evening mountains: the snowfield climbs into peaks against a sunset
    s = Svg(MAP_W, MAP_H)
    map_ground(s, [(0, SEAMS[7]), (330, "#5A3FA6"), (600, "#9C5CB4"), (800, "#E98696"), (960, "#FFC08A"),
                   (1080, "#FFE0A6"), (1300, SEAMS[6]), (MAP_H, SEAMS[6])])
    # sun going down behind the range (one sun: the land beside the map has none)
    if not LAND_ONLY:
        s.add(circle(830, 930, 230, fill=s.rad([(0, "#FFE7A8", 0.55), (0.45, "#FFE7A8", 0.25), (1, "#FFE7A8", 0)],
                                               830, 930, 230)))
        s.add(circle(830, 930, 92, fill=s.vlin([(0, "#FFF3C4"), (1, "#FFC46B")], 838, 1022)))
    # pink evening clouds
    for (cx, cy, w, op) in [(150, 720, 210, 0.55), (880, 600, 280, 0.5), (860, 300, 200, 0.35), (990, 820, 150, 0.5)]:
        s.add(cloud(cx, cy, w, "#FFD6E0", op, "#C2629A"))
    rnd = Lcg(71)
    for _ in range(40):
        x, y = rnd.uniform(10, 1070), rnd.uniform(SEAM_KEEP, 520)
        s.add(circle(round(x), round(y), rnd.uniform(1.5, 3.2), fill=WHITE, fill_opacity=rnd.uniform(0.3, 0.8)))
    for _ in range(8):
        x, y = rnd.uniform(30, 1050), rnd.uniform(SEAM_KEEP + 20, 420)
        s.add(sparkle(x, y, rnd.uniform(6, 11), "#FFF6C8", rnd.uniform(0.5, 0.9)))
    # far range, lilac with pale snow
    for (cx, base, w, h) in [(-20, 1130, 460, 330), (250, 1130, 520, 420), (600, 1130, 480, 300),
                             (900, 1130, 540, 400), (1120, 1130, 420, 300)]:
        s.add(peak(cx, base, w, h, "#9A7CC8", "#7C5EB0", "#F4EEFF"))
    # near range, cooler
    for (cx, base, w, h) in [(90, 1230, 420, 330), (430, 1230, 380, 230), (760, 1230, 440, 300),
                             (1060, 1230, 380, 260)]:
        s.add(peak(cx, base, w, h, "#7D86C8", "#626BB0", "#EEF2FF", 0.4))
    # snowy foothills in front
    for (base_y, amp, col, seed) in [(1230, 110, "#C9D4EE", 3), (1330, 90, "#DCE4F4", 5)]:
        p = ridge(base_y, amp, seed)
        s.add(path(ridge_path(p, MAP_H - 200), fill=col))
        s.add(path(smooth_open([(x, y + 10) for x, y in p]), fill="none", stroke=WHITE, stroke_opacity=0.5,
                   stroke_width=8, stroke_linecap="round"))
    # the snowfield runs down to the join below
    s.add(rect(0, 1360, MAP_W, MAP_H - 1360, fill=s.vlin([(0, SEAMS[6], 0), (0.35, SEAMS[6], 1), (1, SEAMS[6])],
                                                        1360, MAP_H - SEAM_PAD)))
    # a few birds heading home
    for (bx, by, k) in [(660, 770, 1.0), (700, 745, 0.8), (628, 735, 0.7)]:
        s.add(path("M%s %s q%s -%s %s 0 q%s -%s %s 0" % (num(bx - 16 * k), num(by), num(8 * k), num(10 * k),
                                                         num(16 * k), num(8 * k), num(10 * k), num(16 * k)),
                   fill="none", stroke="#7A4A8A", stroke_width=3.5, stroke_linecap="round", stroke_linejoin="round"))
    s.add(draw_sky_trail(s, 1260, 520))
    lay = Layout(72)
    props = Props()
    for (x, y, r) in lay.scatter(12, 34, 50, 150, y0=1420, lift=2.2):
        props.add(y, at(x, y + r * 0.9, r * 0.026, pine(0, 0, 100, "#2E6F66", snow=True)))
    for (x, y, r) in lay.scatter(6, 40, 60, 110, lift=0.8, y0=1420):
        props.add(y - 40, at(x, y, r / 50.0, drift(65, 22)))
    props.draw(s)
    return s


@sprite("map_bg_8")
def map_bg_8():
    # starry night: moon, a ringed planet, constellations and a shooting star
    s = Svg(MAP_W, MAP_H)
    map_base(s, SEAMS[7], SEAMS[8], "#221A5E")
    s.add(rect(0, 0, MAP_W, MAP_H, fill=s.rad([(0, "#6C4FE0", 0.25), (1, "#6C4FE0", 0)], 300, 900, 700)))
    s.add(rect(0, 0, MAP_W, MAP_H, fill=s.rad([(0, "#3FA0D8", 0.14), (1, "#3FA0D8", 0)], 900, 1420, 440)))
    rnd = Lcg(81)
    for _ in range(130):
        x, y = rnd.uniform(10, 1070), rnd.uniform(SEAM_KEEP, MAP_H - SEAM_KEEP)
        r = rnd.uniform(1.5, 4)
        s.add(circle(round(x), round(y), r, fill=WHITE, fill_opacity=rnd.uniform(0.35, 0.9)))
    for _ in range(16):
        x, y = rnd.uniform(40, 1040), rnd.uniform(SEAM_KEEP + 40, MAP_H - SEAM_KEEP - 40)
        if trail_dist(x, y) > 90:
            s.add(sparkle(x, y, rnd.uniform(8, 16), "#FFF6C8", rnd.uniform(0.6, 0.95)))
    # two constellations in the open sky of the bends
    for stars in [[(120, 1300), (200, 1380), (300, 1350), (380, 1440), (300, 1540), (170, 1520)],
                  [(760, 620), (850, 560), (960, 600), (1000, 700), (900, 760)]]:
        s.add(polyline(stars, fill="none", stroke="#C9B8FF", stroke_width=3, stroke_opacity=0.45,
                       stroke_linejoin="round", stroke_linecap="round"))
        for (x, y) in stars:
            s.add(circle(x, y, 9, fill="#FFF6C8", fill_opacity=0.2))
            s.add(sparkle(x, y, 9, "#FFF6C8", 0.95))
    # the moon, the planets and the shooting star are one of a kind: the land beside the map's
    # sky has stars only
    if not LAND_ONLY:
        # moon
        s.add(circle(820, 300, 200, fill=s.rad([(0.55, "#FFF6C8", 0.22), (1, "#FFF6C8", 0)], 820, 300, 200)))
        s.add(polygon(crescent(820, 300, 120, 866, 270, 104), fill=s.rad([(0, "#FFFBE6"), (1, "#FFE08A")], 780, 320, 140),
                      stroke="#FFE08A", stroke_width=2, stroke_linejoin="round"))
        for (x, y, r) in [(736, 352, 12), (770, 400, 8), (716, 300, 7)]:
            s.add(circle(x, y, r, fill="#F2CF6E", fill_opacity=0.7))
        # a ringed planet
        s.add(circle(170, 900, 70, fill=s.rad([(0, "#FF9FC8"), (1, "#C0508A")], 150, 875, 90)))
        s.add(ellipse(170, 902, 118, 24, fill="none", stroke="#FFD6EA", stroke_width=8, stroke_opacity=0.85,
                      transform="rotate(-18 170 902)"))
        s.add(ellipse(145, 872, 22, 12, fill=WHITE, fill_opacity=0.3))
        # a small blue world far away
        s.add(circle(980, 1180, 34, fill=s.rad([(0, "#9FE3FF"), (1, "#3C7FD0")], 970, 1168, 42)))
        s.add(ellipse(970, 1168, 12, 7, fill=WHITE, fill_opacity=0.4))
        # shooting star
        s.add(path("M880 1720 L1010 1640", fill="none", stroke="#FFF6C8", stroke_width=5, stroke_opacity=0.35,
                   stroke_linecap="round"))
        s.add(path("M940 1683 L1010 1640", fill="none", stroke="#FFF6C8", stroke_width=5, stroke_opacity=0.7,
                   stroke_linecap="round"))
        s.add(sparkle(1012, 1638, 14, WHITE, 0.95))
    # soft night clouds
    for (cx, cy, w) in [(860, 1000, 220), (190, 1760, 240), (150, 200, 180)]:
        s.add(cloud(cx, cy, w, "#8C7CE8", 0.22, "#2A1F70"))
    # the trail is a starry road here, its colours carried on from below
    if LAND_ONLY:
        return s
    d = smooth_open(trail_points())
    s.add(path(d, fill="none", stroke=SKY_TRAIL_EDGE, stroke_width=120, stroke_linecap="butt", stroke_linejoin="round"))
    s.add(path(d, fill="none", stroke=s.vlin([(0, "#7A64D8"), (1, SKY_TRAIL)], SEAM_PAD, MAP_H - SEAM_PAD),
               stroke_width=100, stroke_linecap="butt", stroke_linejoin="round"))
    s.add(path(d, fill="none", stroke=WHITE, stroke_opacity=0.25, stroke_width=30, stroke_linecap="butt",
               stroke_linejoin="round"))
    for i, (x, y) in enumerate(trail_points()[3:-3:3]):
        s.add(sparkle(x + (18 if i % 2 else -18), y, 7, WHITE, 0.6))
    return s


def level_button(s, base, ring=False, locked=False):
    c = 85
    out = []
    if ring:
        out.append(circle(c, c, 82, fill=s.rad([(0.75, "#FFF6C8", 0.8), (1, "#FFF6C8", 0)], c, c, 84)))
        out.append(circle(c, c, 74, fill="none", stroke=WHITE, stroke_width=6))
    rim = shade(base, 0.66, 1.1)
    r = 62
    cy = c - 4
    out.append(ellipse(c, c + r - 2, r * 0.9, 12, fill="#000000", fill_opacity=0.22))
    out.append(circle(c, cy + 9, r, fill=shade(base, 0.45, 1.15)))
    out.append(circle(c, cy + 6, r, fill=rim))
    out.append(circle(c, cy, r, fill=s.vlin([(0, lighten(base, 0.35)), (0.55, base), (1, mix(base, rim, 0.3))],
                                            cy - r, cy + r)))
    out.append(circle(c, cy, r - 2, fill="none", stroke=WHITE, stroke_opacity=0.4, stroke_width=3))
    out.append(ellipse(c, cy - r * 0.5, r * 0.66, r * 0.34,
                       fill=s.vlin([(0, WHITE, 0.55), (1, WHITE, 0.04)], cy - r * 0.84, cy - r * 0.16)))
    if locked:
        # a small padlock tucked at the lower right, leaving room for the number
        lx, ly = c + 40, cy + 40
        out.append(circle(lx, ly, 24, fill="#4A4670", stroke=WHITE, stroke_width=4))
        out.append(path("M%s %s V%s A8 8 0 0 1 %s %s V%s" % (num(lx - 8), num(ly - 2), num(ly - 8), num(lx + 8),
                                                           num(ly - 8), num(ly - 2)),
                        fill="none", stroke=WHITE, stroke_width=4, stroke_linecap="round"))
        out.append(rect(lx - 12, ly - 3, 24, 17, 4, fill=WHITE))
        out.append(circle(lx, ly + 5, 2.5, fill="#4A4670"))
    return out


@sprite("level_locked")
def level_locked():
    s = Svg(170, 170)
    s.add(level_button(s, "#8E8AB0", locked=True))
    return s


@sprite("level_unlocked")
def level_unlocked():
    s = Svg(170, 170)
    s.add(level_button(s, "#FF9F1C"))
    return s


@sprite("level_current")
def level_current():
    s = Svg(170, 170)
    s.add(level_button(s, "#3CC464", ring=True))
    return s


def land_only(piece):
    def make():
        global LAND_ONLY
        LAND_ONLY = True
        try:
            return piece()
        finally:
            LAND_ONLY = False
    return make


for _k in range(1, 9):
    SPRITES["map_land_%d" % _k] = land_only(SPRITES["map_bg_%d" % _k])


@sprite("map_marker")
def map_marker():
    s = Svg(120, 160)
    d = "M60 150 C52 132 14 100 14 62 C14 34 34 14 60 14 C86 14 106 34 106 62 C106 100 68 132 60 150 Z"
    s.add(ellipse(60, 152, 26, 7, fill="#000000", fill_opacity=0.25))
    s.add(path(d, fill=INK, stroke=INK, stroke_width=8, stroke_linejoin="round"))
    s.add(path(d, fill=s.vlin([(0, "#FF7A6A"), (1, "#D93A2B")], 14, 150)))
    s.add(circle(60, 60, 26, fill=WHITE))
    s.add(polygon(star_points(60, 61, 17, 7.5), fill=GOLD, stroke=GOLD, stroke_width=3, stroke_linejoin="round"))
    s.add(ellipse(36, 44, 8, 13, fill=WHITE, fill_opacity=0.45, transform="rotate(30 36 44)"))
    return s


@sprite("map_path_dot")
def map_path_dot():
    s = Svg(40, 40)
    s.add(circle(20, 23, 15, fill=TRAIL_EDGE))
    s.add(circle(20, 20, 15, fill=s.vlin([(0, WHITE), (1, "#F2DDA0")], 5, 35)))
    s.add(ellipse(15, 14, 5, 3, fill=WHITE, fill_opacity=0.9))
    return s


# ----------------------------------------------------------------------------

def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "assets", "sprites")
    os.makedirs(out_dir, exist_ok=True)
    for name in sorted(SPRITES):
        svg = SPRITES[name]()
        with open(os.path.join(out_dir, name + ".svg"), "w", encoding="utf-8", newline="\n") as f:
            f.write(svg.text())
    print("wrote %d sprites to %s" % (len(SPRITES), os.path.normpath(out_dir)))


if __name__ == "__main__":
    main()
