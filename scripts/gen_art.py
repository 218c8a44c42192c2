#!/usr/bin/env python3
"""Generate the game's pictures as SVG files under assets/art/.

Run from the repository root:

    python3 scripts/gen_art.py

The pictures are generated once and committed; the game reads the SVG files and
renders them (SDL2_image, nanosvg inside) at the size the screen needs. They
are plain SVG, so they can be edited by hand too, but then this script would
overwrite the edit: change the drawing here instead. The output is
deterministic and uses the standard library only.

Only what nanosvg understands is used: paths, rects, circles, ellipses,
polygons, linear and radial gradients, transforms, opacity and the even-odd
fill rule (no <use>, no filters, no masks, no text).

Files:
    assets/art/<name>.svg        the sprite "ui:<name>"
    assets/art/parts/card.svg    a card's stock and frame, the same on every card
    assets/art/parts/card_face.svg  the colour in the frame and the number tab,
                                 laid over the stock; the front end fills
                                 {{pastel}}, {{pastelLight}}, {{tabWidth}} and
                                 {{tabHeight}} per card
    assets/art/parts/card_tab.svg  the number tab alone ({{tabWidth}},
                                 {{tabHeight}}, in a box of {{tabBoxWidth}} x
                                 {{tabBoxHeight}}), for the window, which
                                 draws card_face's colour itself
    assets/art/parts/harp.svg    El arpa's picture (the card has no emoji)
    assets/art/parts/medallion.svg  the picture of a card whose emoji is
                                 missing from the font ({{deep}},
                                 {{deepLight}}); its initial is drawn on top
    assets/art/parts/board.svg   a board's frame; the cards go in its cells
"""

import math
import os
import sys

INK = (52, 28, 20)
CREAM = (255, 246, 228)
WHITE = (255, 255, 255)
BLACK = (0, 0, 0)
ROSA = (228, 0, 124)
MARIGOLD = (255, 166, 0)
GOLD = (226, 172, 46)
GOLD_LIGHT = (255, 224, 120)
GOLD_DARK = (160, 104, 20)
FLAG_COLOURS = [(228, 0, 124), (255, 166, 0), (0, 170, 180), (140, 200, 40),
                (140, 60, 210), (235, 45, 50), (255, 214, 0), (30, 120, 235)]


def hexc(c):
    return "#%02x%02x%02x" % tuple(int(round(v)) for v in c[:3])


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def n(v):
    """A number as short as it can be written."""
    s = "%.2f" % v
    s = s.rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


def paint(colour, alpha=1.0):
    """fill="..." with its opacity, for a colour or a gradient reference."""
    if isinstance(colour, str):
        return 'fill="%s"' % colour
    out = 'fill="%s"' % hexc(colour)
    if alpha < 1:
        out += ' fill-opacity="%s"' % n(alpha)
    return out


class Svg:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.defs = []
        self.body = []
        self.ids = 0

    def gradient_id(self):
        self.ids += 1
        return "g%d" % self.ids

    def stops(self, stops):
        out = []
        for offset, colour, alpha in stops:
            out.append('<stop offset="%s" stop-color="%s"%s/>' % (
                n(offset), hexc(colour),
                ' stop-opacity="%s"' % n(alpha) if alpha < 1 else ""))
        return "".join(out)

    def linear(self, x1, y1, x2, y2, stops):
        gid = self.gradient_id()
        self.defs.append(
            '<linearGradient id="%s" gradientUnits="userSpaceOnUse" x1="%s" y1="%s" x2="%s" '
            'y2="%s">%s</linearGradient>' % (gid, n(x1), n(y1), n(x2), n(y2), self.stops(stops)))
        return "url(#%s)" % gid

    def radial(self, cx, cy, r, stops):
        gid = self.gradient_id()
        self.defs.append(
            '<radialGradient id="%s" gradientUnits="userSpaceOnUse" cx="%s" cy="%s" r="%s">'
            '%s</radialGradient>' % (gid, n(cx), n(cy), n(r), self.stops(stops)))
        return "url(#%s)" % gid

    def add(self, element):
        self.body.append(element)

    def text(self):
        head = ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" '
                'viewBox="0 0 %d %d">\n' % (self.w, self.h, self.w, self.h))
        defs = "<defs>\n%s\n</defs>\n" % "\n".join(self.defs) if self.defs else ""
        return head + defs + "\n".join(self.body) + "\n</svg>\n"


def rect(x, y, w, h, r, fill, extra=""):
    rr = min(r, w / 2, h / 2)
    corner = ' rx="%s"' % n(rr) if rr > 0 else ""
    return '<rect x="%s" y="%s" width="%s" height="%s"%s %s%s/>' % (
        n(x), n(y), n(w), n(h), corner, fill, extra)


def circle(cx, cy, r, fill):
    return '<circle cx="%s" cy="%s" r="%s" %s/>' % (n(cx), n(cy), n(r), fill)


def ellipse(cx, cy, rx, ry, degrees, fill):
    turn = ' transform="rotate(%s %s %s)"' % (n(degrees), n(cx), n(cy)) if degrees else ""
    return '<ellipse cx="%s" cy="%s" rx="%s" ry="%s"%s %s/>' % (
        n(cx), n(cy), n(rx), n(ry), turn, fill)


def polygon(points, fill, extra=""):
    return '<polygon points="%s" %s%s/>' % (
        " ".join("%s,%s" % (n(x), n(y)) for x, y in points), fill, extra)


def stroke(points, width, colour, alpha=1.0):
    return ('<polyline points="%s" fill="none" stroke="%s"%s stroke-width="%s" '
            'stroke-linecap="round" stroke-linejoin="round"/>' % (
                " ".join("%s,%s" % (n(x), n(y)) for x, y in points),
                colour if isinstance(colour, str) else hexc(colour),
                ' stroke-opacity="%s"' % n(alpha) if alpha < 1 else "", n(width)))


def circle_path(cx, cy, r):
    """A circle as a sub-path (two arcs), for cut-outs in an even-odd path."""
    return "M%s %sA%s %s 0 1 0 %s %sA%s %s 0 1 0 %s %sZ" % (
        n(cx - r), n(cy), n(r), n(r), n(cx + r), n(cy), n(r), n(r), n(cx - r), n(cy))


def poly_path(points):
    return "M" + "L".join("%s %s" % (n(x), n(y)) for x, y in points) + "Z"


# -------------------------------------------------------------------------------------------
# The menu's pictures.

def flag(svg, top_x, top_y, w, h, degrees, colour, pattern):
    """A papel picado flag hanging from (top_x, top_y), turned by `degrees`; the cut-outs are
    holes."""
    l, t = top_x - w / 2, top_y
    inset, teeth = w * 0.06, 6
    body = [(l, t), (l + w, t)]
    for i in range(teeth * 2, -1, -1):
        fx = i / (teeth * 2)
        body.append((l + inset + (w - 2 * inset) * fx, t + h - (0 if i % 2 == 0 else h * 0.07)))
    d = [poly_path(body)]
    # A flower in the middle, diamonds above it, little triangles over the hem.
    cx, cy, pr = top_x, t + h * 0.48, w * 0.075
    d.append(circle_path(cx, cy, pr))
    for k in range(6):
        a = k * math.pi / 3 + (pattern % 2) * 0.5
        d.append(circle_path(cx + math.cos(a) * pr * 2.3, cy + math.sin(a) * pr * 2.3, pr * 0.85))
    for k in range(4):
        dx, dy, s = l + w * (0.2 + 0.2 * k), t + h * 0.14, w * 0.05
        d.append(poly_path([(dx, dy - s), (dx + s, dy), (dx, dy + s), (dx - s, dy)]))
    for k in range(5):
        dx, dy, s = l + w * (0.16 + 0.17 * k), t + h * 0.8, w * 0.045
        d.append(poly_path([(dx - s, dy - s), (dx + s, dy - s), (dx, dy + s)]))
    path = "".join(d)
    turn = "rotate(%s %s %s)" % (n(degrees), n(top_x), n(top_y))
    svg.add('<path d="%s" fill-rule="evenodd" fill="#000000" fill-opacity="0.2" '
            'transform="translate(3 5) %s"/>' % (path, turn))
    fill = svg.linear(l, t, l, t + h, [(0, mix(colour, WHITE, 0.18), 1), (1, colour, 1)])
    svg.add('<path d="%s" fill-rule="evenodd" fill="%s" opacity="0.96" transform="%s"/>' % (
        path, fill, turn))


def background():
    W, H = 720, 1280
    s = Svg(W, H)
    sky = s.linear(0, 0, 0, H, [(0, (104, 0, 72), 1), (0.55, (206, 28, 96), 1),
                                (1, (255, 142, 28), 1)])
    s.add(rect(0, 0, W, H, 0, 'fill="%s"' % sky))
    # A warm glow behind where the sun turns, and faint rays from it.
    gx, gy = W / 2, 207
    glow = s.radial(gx, gy, 420, [(0, (255, 200, 90), 0.45), (1, (255, 200, 90), 0)])
    s.add(circle(gx, gy, 420, 'fill="%s"' % glow))
    rays = s.radial(gx, gy, 1100, [(0, (255, 230, 160), 0.1), (1, (255, 230, 160), 0)])
    for k in range(18):
        a0 = (k + 0.25) * math.pi / 9
        a1 = a0 + math.pi / 28
        s.add(polygon([(gx, gy), (gx + math.cos(a0) * 1100, gy + math.sin(a0) * 1100),
                       (gx + math.cos(a1) * 1100, gy + math.sin(a1) * 1100)],
                      'fill="%s"' % rays))
    # A band of little diamonds near the bottom, like an embroidered hem.
    for k in range(19):
        x, y = k * 40, H - 40
        col = FLAG_COLOURS[k % len(FLAG_COLOURS)]
        s.add(polygon([(x, y - 11), (x + 11, y), (x, y + 11), (x - 11, y)],
                      paint(mix(col, WHITE, 0.25))))
        s.add(circle(x + 20, y, 3, paint((255, 246, 228), 0.8)))

    # The string of papel picado across the top, sagging in the middle.
    def string_y(x):
        u = (x - W / 2) / (W / 2)
        return 14 + 34 * (1 - u * u)

    s.add(stroke([(x, string_y(x)) for x in range(-10, W + 11, 8)], 3, (250, 240, 220), 0.9))
    flags, fw, fh = 8, 76, 104
    for k in range(flags):
        x = (k + 0.5) * W / flags
        slope = (string_y(x + 1) - string_y(x - 1)) / 2
        flag(s, x, string_y(x) - 2, fw, fh, math.degrees(math.atan(slope)), FLAG_COLOURS[k], k)
    return s


def sun():
    S = 512
    C = S / 2
    s = Svg(S, S)
    # Rays: long and short in turn, each a thin triangle with a soft two-tone fill.
    long_fill = s.radial(C, C, 250, [(0, (255, 150, 0), 1), (1, (240, 96, 0), 1)])
    short_fill = s.radial(C, C, 208, [(0, (255, 204, 40), 1), (1, (255, 168, 20), 1)])
    for k in range(24):
        long_ray = k % 2 == 0
        a = k * math.pi / 12
        half = math.pi / (22 if long_ray else 28)
        tip, base = (250 if long_ray else 208), 140
        s.add(polygon([(C + math.cos(a - half) * base, C + math.sin(a - half) * base),
                       (C + math.cos(a) * tip, C + math.sin(a) * tip),
                       (C + math.cos(a + half) * base, C + math.sin(a + half) * base)],
                      'fill="%s"' % (long_fill if long_ray else short_fill)))
    s.add(circle(C, C, 156, paint((240, 110, 0))))
    disc = s.radial(C - 40, C - 50, 210, [(0, (255, 240, 130), 1), (1, (255, 176, 20), 1)])
    s.add(circle(C, C, 148, 'fill="%s"' % disc))
    # A ring of small triangles and a flower in the middle.
    s.add('<path d="%s%s" fill-rule="evenodd" %s/>' % (
        circle_path(C, C, 122), circle_path(C, C, 112), paint((235, 110, 10))))
    for k in range(16):
        a, r0, r1, half = k * math.pi / 8, 100, 82, 0.12
        s.add(polygon([(C + math.cos(a - half) * r0, C + math.sin(a - half) * r0),
                       (C + math.cos(a) * r1, C + math.sin(a) * r1),
                       (C + math.cos(a + half) * r0, C + math.sin(a + half) * r0)],
                      paint((240, 120, 10))))
    for k in range(8):
        a = k * math.pi / 4
        s.add(ellipse(C + math.cos(a) * 40, C + math.sin(a) * 40, 30, 13, math.degrees(a),
                      paint((255, 130, 20), 0.9)))
    s.add(circle(C, C, 24, paint(ROSA)))
    s.add(circle(C - 6, C - 7, 8, paint(WHITE, 0.5)))
    return s


def bean():
    s = Svg(128, 96)
    s.add(ellipse(66, 54, 54, 34, -14, paint(BLACK, 0.28)))
    body = s.radial(50, 36, 70, [(0, (168, 96, 52), 1), (1, (84, 40, 18), 1)])
    s.add(ellipse(62, 47, 54, 34, -14, 'fill="%s"' % body))
    # The hilum: the pale mark on the bean's side.
    s.add(ellipse(66, 58, 14, 4.5, -14, paint((236, 214, 180))))
    s.add(ellipse(66, 58, 8, 2, -14, paint((120, 70, 40))))
    # The highlight.
    s.add(ellipse(44, 32, 18, 8, -24, paint(WHITE, 0.45)))
    s.add(ellipse(40, 30, 7, 3, -24, paint(WHITE, 0.6)))
    return s


def room_button(light, dark, tick):
    """A rounded button with a glossy top and an icon on its left: a play arrow or a tick."""
    W, H = 600, 180
    s = Svg(600, 192)
    s.add(rect(0, 10, W, H, H / 2, paint(BLACK, 0.28)))
    s.add(rect(0, 0, W, H, H / 2, paint(mix(dark, BLACK, 0.35))))
    face = s.linear(0, 0, 0, H, [(0, light, 1), (1, dark, 1)])
    s.add(rect(5, 5, W - 10, H - 10, H / 2 - 5, 'fill="%s"' % face))
    gloss = s.linear(0, 10, 0, 10 + H * 0.42, [(0, WHITE, 0.45), (1, WHITE, 0.08)])
    s.add(rect(22, 10, W - 44, H * 0.42, H * 0.21, 'fill="%s"' % gloss))
    ix, iy, r = 78, H / 2, 42
    s.add(circle(ix, iy + 3, r, paint(BLACK, 0.2)))
    s.add(circle(ix, iy, r, paint(WHITE, 0.95)))
    if tick:
        s.add(stroke([(ix - 20, iy + 2), (ix - 6, iy + 17), (ix + 21, iy - 15)], 11, dark))
    else:
        s.add(polygon([(ix - 13, iy - 22), (ix + 24, iy), (ix - 13, iy + 22)], paint(dark)))
    return s


def studs(s, w, h, step, inset, radius, first_y):
    """Marigold studs round a frame of w x h: `step` apart and `inset` in from each edge, the
    side rows starting at `first_y`."""
    x = step
    while x <= w - step:
        s.add(circle(x, inset, radius, paint(MARIGOLD)))
        s.add(circle(x, h - inset, radius, paint(MARIGOLD)))
        x += step
    y = first_y
    while y <= h - step:
        s.add(circle(inset, y, radius, paint(MARIGOLD)))
        s.add(circle(w - inset, y, radius, paint(MARIGOLD)))
        y += step


def board_background():
    W, H = 600, 960
    s = Svg(W, H)
    frame = s.linear(0, 0, 0, H, [(0, (214, 24, 84), 1), (1, (150, 8, 62), 1)])
    s.add(rect(0, 0, W, H, 34, 'fill="%s"' % frame))
    studs(s, W, H, 30, 12, 4, 42)
    s.add(rect(24, 24, W - 48, H - 48, 20, paint((255, 236, 208))))
    return s


def badge(ready):
    s = Svg(128, 128)
    base = (40, 170, 80) if ready else (245, 160, 20)
    s.add(circle(64, 67, 58, paint(BLACK, 0.22)))
    face = s.radial(48, 44, 80, [(0, mix(base, WHITE, 0.3), 1), (1, base, 1)])
    s.add(circle(64, 63, 58, 'fill="%s"' % face))
    if ready:
        s.add(stroke([(36, 64), (56, 84), (92, 44)], 13, WHITE))
    else:
        s.add('<path d="%s%s" fill-rule="evenodd" %s/>' % (
            circle_path(64, 63, 38), circle_path(64, 63, 30), paint(WHITE)))
        s.add(stroke([(64, 63), (64, 40)], 8, WHITE))
        s.add(stroke([(64, 63), (80, 72)], 8, WHITE))
    return s


# -------------------------------------------------------------------------------------------
# The parts cards and boards are composed from.

CARD_W, CARD_H = 250, 400
FRAME_X, FRAME_Y, FRAME_W, FRAME_H = 14, 14, CARD_W - 28, 318


def card():
    """A printed card's stock, the same on every card: cream, with a thin dark border and the
    dark rule of the frame its colour and picture go in."""
    s = Svg(CARD_W, CARD_H)
    s.add(rect(0, 0, CARD_W, CARD_H, 16, paint(INK)))
    s.add(rect(3, 3, CARD_W - 6, CARD_H - 6, 13, paint(CREAM)))
    s.add(rect(FRAME_X, FRAME_Y, FRAME_W, FRAME_H, 0, paint(INK)))
    return s


def tab_rect():
    """The tab a card's number goes on, at its place on the card."""
    return ('<rect x="%s" y="%s" width="{{tabWidth}}" height="{{tabHeight}}" rx="8.25" '
            'fill="%s" fill-opacity="0.9" stroke="%s" stroke-opacity="0.6" stroke-width="1.5"/>'
            % (n(FRAME_X + 6.75), n(FRAME_Y + 6.75), hexc(CREAM), hexc(INK)))


def card_face():
    """What is printed on the stock for each card: the soft colour inside the frame and the tab
    the number goes on. The colour covers the frame's inside on whole pixels, so laid over the
    stock it gives the pixels the two would give drawn as one picture."""
    s = Svg(CARD_W, CARD_H)
    s.defs.append('<radialGradient id="pastel" gradientUnits="userSpaceOnUse" cx="125" cy="170" '
                  'r="190"><stop offset="0" stop-color="{{pastelLight}}"/>'
                  '<stop offset="1" stop-color="{{pastel}}"/></radialGradient>')
    s.add(rect(FRAME_X + 2, FRAME_Y + 2, FRAME_W - 4, FRAME_H - 4, 0, 'fill="url(#pastel)"'))
    s.add(tab_rect())
    return s


class CardTab:
    """The number tab alone, in a box of {{tabBoxWidth}} x {{tabBoxHeight}} from the card's
    (20, 20), where its stroke starts: the window draws the face's colour itself (the same
    gradient for every card, in each card's colours) and lays this over it."""

    def text(self):
        x = FRAME_X + 6
        return ('<svg xmlns="http://www.w3.org/2000/svg" width="{{tabBoxWidth}}" '
                'height="{{tabBoxHeight}}" viewBox="%d %d {{tabBoxWidth}} {{tabBoxHeight}}">\n%s\n'
                '</svg>\n' % (x, x, tab_rect()))


def harp():
    """A harp in gold: the column, the curved neck, the sound box and the strings between
    them, in a box of 200 x 280."""
    s = Svg(200, 280)

    def cubic(p0, p1, p2, p3, steps=48):
        pts = []
        for i in range(steps + 1):
            t = i / steps
            u = 1 - t
            pts.append(tuple(u * u * u * p0[j] + 3 * u * u * t * p1[j] + 3 * u * t * t * p2[j] +
                             t * t * t * p3[j] for j in range(2)))
        return pts

    neck = cubic((30, 40), (70, -14), (120, 74), (178, 50))
    box = [(38, 264), (72, 264), (186, 62), (164, 46)]
    gold = s.linear(0, 0, 200, 280, [(0, GOLD_LIGHT, 1), (1, GOLD, 1)])
    gold_deep = s.linear(40, 260, 180, 50, [(0, GOLD, 1), (1, GOLD_DARK, 1)])

    # Shadows first, then the frame.
    shadow = 'transform="translate(4 4)"'
    s.add(polygon(box, paint(BLACK, 0.22), " " + shadow))
    s.add(rect(21, 40, 18, 214, 7, paint(BLACK, 0.22), " " + shadow))
    s.add(rect(10, 250, 76, 20, 8, paint(BLACK, 0.22), " " + shadow))
    s.add(stroke([(x + 4, y + 4) for x, y in neck], 17, BLACK, 0.22))

    def neck_y(x):
        for (ax, ay), (bx, by) in zip(neck, neck[1:]):
            if ax <= x <= bx or bx <= x <= ax:
                t = 0 if bx == ax else (x - ax) / (bx - ax)
                return ay + (by - ay) * t
        return neck[-1][1]

    def box_y(x):  # the box's inner edge, from (38, 264) to (164, 46)
        return 264 + (46 - 264) * (x - 38) / 126

    # Strings, from the underside of the neck down to the sound box.
    for k in range(9):
        x = 52 + 12.5 * k
        top, bottom = neck_y(x) + 6, box_y(x) - 2
        if bottom - top < 8:
            continue
        s.add(stroke([(x + 1, top), (x + 1, bottom)], 3, INK, 0.35))
        s.add(stroke([(x, top), (x, bottom)], 1.8, (250, 246, 235)))

    s.add(polygon(box, 'fill="%s"' % gold_deep))
    s.add(stroke([(58, 252), (168, 62)], 3, GOLD_LIGHT, 0.8))
    s.add(rect(21, 40, 18, 214, 7, 'fill="%s"' % gold))
    s.add(stroke([(27, 48), (27, 244)], 3, WHITE, 0.45))
    s.add(rect(10, 250, 76, 20, 8, 'fill="%s"' % gold_deep))
    s.add(stroke(neck, 16, gold))
    s.add(stroke([(x, y - 4) for x, y in neck[4:-4]], 3, WHITE, 0.45))
    # The scroll at the top of the column and the pegs along the neck.
    s.add(circle(30, 36, 13, paint(GOLD_DARK)))
    s.add(circle(30, 36, 8, paint(GOLD_LIGHT)))
    for k in range(9):
        x = 52 + 12.5 * k
        s.add(circle(x, neck_y(x) - 1, 2.2, paint(GOLD_DARK)))
    return s


def medallion():
    """A medallion for a card whose emoji the font lacks: the front end prints the initial of
    the card's name in its cream middle."""
    s = Svg(180, 180)
    c = 88
    s.add(circle(c + 4, c + 5, 82, paint(BLACK, 0.2)))
    s.defs.append('<radialGradient id="deep" gradientUnits="userSpaceOnUse" cx="%s" cy="%s" '
                  'r="110"><stop offset="0" stop-color="{{deepLight}}"/>'
                  '<stop offset="1" stop-color="{{deep}}"/></radialGradient>' % (c - 20, c - 24))
    s.add(circle(c, c, 82, 'fill="url(#deep)"'))
    star = []
    for i in range(24):
        t = -math.pi / 2 + math.pi * i / 12
        r = 74 if i % 2 == 0 else 48
        star.append((c + r * math.cos(t), c + r * math.sin(t)))
    s.add(polygon(star, paint(MARIGOLD)))
    s.add(circle(c, c, 44, paint(CREAM)))
    return s


def board():
    """A board's frame: rosa, studded with marigold, dark behind the 4 x 4 cells."""
    cell_w, cell_h, gap, frame = 150, 240, 6, 16
    W = frame * 2 + cell_w * 4 + gap * 3
    H = frame * 2 + cell_h * 4 + gap * 3
    s = Svg(W, H)
    face = s.linear(0, 0, 0, H, [(0, (238, 60, 130), 1), (1, (196, 16, 64), 1)])
    s.add(rect(0, 0, W, H, 26, 'fill="%s"' % face))
    studs(s, W, H, 24, 6, 2.5, 24)
    s.add(rect(frame - 4, frame - 4, W - 2 * frame + 8, H - 2 * frame + 8, 10,
               paint((110, 0, 44))))
    return s


# -------------------------------------------------------------------------------------------
# The game screen's pictures.

def bean_body(s, cx, cy, scale, degrees):
    """A bean centred at (cx, cy), `scale` times the menu's 128 x 96 bean, turned by
    `degrees`: its shadow, its body, its pale mark and its highlight."""
    k = scale

    def at(dx, dy):
        a = math.radians(degrees)
        return (cx + k * (dx * math.cos(a) - dy * math.sin(a)),
                cy + k * (dx * math.sin(a) + dy * math.cos(a)))

    sx, sy = at(4, 7)
    s.add(ellipse(sx, sy, 54 * k, 34 * k, degrees - 14, paint(BLACK, 0.35)))
    body = s.radial(*at(-12, -11), 70 * k, [(0, (176, 100, 54), 1), (1, (78, 36, 16), 1)])
    s.add(ellipse(cx, cy, 54 * k, 34 * k, degrees - 14, 'fill="%s"' % body))
    hx, hy = at(4, 11)
    s.add(ellipse(hx, hy, 14 * k, 4.5 * k, degrees - 14, paint((236, 214, 180))))
    s.add(ellipse(hx, hy, 8 * k, 2 * k, degrees - 14, paint((120, 70, 40))))
    gx, gy = at(-18, -15)
    s.add(ellipse(gx, gy, 18 * k, 8 * k, degrees - 24, paint(WHITE, 0.45)))
    gx, gy = at(-22, -17)
    s.add(ellipse(gx, gy, 7 * k, 3 * k, degrees - 24, paint(WHITE, 0.6)))


def placed_bean():
    """A bean put on a card: larger than the counter's, ringed in cream so it stands out on
    any picture, with a shadow under it."""
    s = Svg(160, 128)
    s.add(ellipse(84, 71, 66, 46, -14, paint(BLACK, 0.32)))
    s.add(ellipse(80, 64, 66, 46, -14, paint(CREAM)))
    s.add(ellipse(80, 64, 60, 40, -14, paint((60, 24, 10))))
    bean_body(s, 80, 62, 1.0, 0)
    return s


def card_frame():
    """The card panel's frame: marigold and gold round the called card, like the board's."""
    W, H = 300, 470
    s = Svg(W, H)
    s.add(rect(0, 6, W, H - 6, 26, paint(BLACK, 0.3)))
    face = s.linear(0, 0, 0, H, [(0, GOLD_LIGHT, 1), (0.5, MARIGOLD, 1), (1, GOLD_DARK, 1)])
    s.add(rect(0, 0, W, H - 6, 26, 'fill="%s"' % face))
    s.add(rect(5, 5, W - 10, H - 16, 22, paint((110, 0, 44))))
    s.add(rect(9, 9, W - 18, H - 24, 19, paint(CREAM)))
    return s


def loteria_button():
    """The Loteria button: a glossy rosa pill with a gold rim and a star at each end."""
    W, H = 700, 210
    s = Svg(W, 222)
    s.add(rect(0, 12, W, H, H / 2, paint(BLACK, 0.3)))
    rim = s.linear(0, 0, 0, H, [(0, GOLD_LIGHT, 1), (1, GOLD_DARK, 1)])
    s.add(rect(0, 0, W, H, H / 2, 'fill="%s"' % rim))
    face = s.linear(0, 0, 0, H, [(0, (255, 70, 150), 1), (1, (180, 0, 80), 1)])
    s.add(rect(9, 9, W - 18, H - 18, H / 2 - 9, 'fill="%s"' % face))
    gloss = s.linear(0, 14, 0, 14 + H * 0.4, [(0, WHITE, 0.5), (1, WHITE, 0.06)])
    s.add(rect(40, 14, W - 80, H * 0.4, H * 0.2, 'fill="%s"' % gloss))
    for cx in (62, W - 62):
        points = []
        for i in range(10):
            r = 34 if i % 2 == 0 else 14
            a = math.radians(-90 + i * 36)
            points.append((cx + r * math.cos(a), H / 2 + r * math.sin(a)))
        s.add(polygon(points, paint(GOLD_LIGHT)))
    return s


def sheet():
    """The sheet of the exit menu and the end panels: cream, in a rosa frame, with a row of
    papel picado along its top."""
    W, H = 860, 640
    s = Svg(W, H)
    s.add(rect(0, 10, W, H - 10, 60, paint(BLACK, 0.3)))
    frame = s.linear(0, 0, 0, H, [(0, (238, 60, 130), 1), (1, (170, 8, 70), 1)])
    s.add(rect(0, 0, W, H - 10, 60, 'fill="%s"' % frame))
    studs(s, W, H - 10, 40, 11, 4, 60)
    s.add(rect(22, 22, W - 44, H - 54, 42, paint(CREAM)))
    flags = 9
    step = (W - 120) / flags
    for i in range(flags):
        x = 60 + i * step
        colour = FLAG_COLOURS[i % len(FLAG_COLOURS)]
        s.add(polygon([(x + 6, 22), (x + step - 6, 22), (x + step - 6, 62),
                       (x + step / 2, 76), (x + 6, 62)], paint(colour, 0.9)))
    return s


PICTURES = {
    "background.svg": background,
    "sun.svg": sun,
    "bean.svg": bean,
    "host_button.svg": lambda: room_button((110, 214, 96), (24, 140, 52), False),
    "client_button.svg": lambda: room_button((100, 176, 255), (26, 90, 206), True),
    "boardBackground.svg": board_background,
    "ready.svg": lambda: badge(True),
    "waiting.svg": lambda: badge(False),
    "placed_bean.svg": placed_bean,
    "card_frame.svg": card_frame,
    "loteria_button.svg": loteria_button,
    "sheet.svg": sheet,
    "parts/card.svg": card,
    "parts/card_face.svg": card_face,
    "parts/card_tab.svg": CardTab,
    "parts/harp.svg": harp,
    "parts/medallion.svg": medallion,
    "parts/board.svg": board,
}


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "art")
    for name, make in PICTURES.items():
        path = os.path.join(root, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="ascii", newline="\n") as f:
            f.write(make().text())
    print("wrote %d pictures to %s" % (len(PICTURES), os.path.normpath(root)), file=sys.stderr)


if __name__ == "__main__":
    main()
