"""The ice candy: its shapes, colour layers, frost, sticks, and the pieces of its choice scenes.

Every shape is drawn on one 240 x 300 canvas, its middle at the canvas' middle, so the layers
line up the same way on each: the red flesh "red_N" (200 x 230) sits on the shape's middle, the
white line "white_N" and the green rind "green_N" (both 200 x 60, smile-curved bands) lie 0.85
and 1.0 units below it (the heart takes them higher, where it is wide enough), and the frost
"freez_N" (240 x 300) lies over the whole candy. Sticks hang below the shape, drawn behind it:
"1" and "2" (50 x 360) about 0.3 to 0.45 units below its middle, showing their wood in the lower
260 px only, so the top never peeps out of a narrow shape; "3" (90 x 240), a short chunky
handle, about 1.2 to 1.3 below.
"""

import math

from common import *  # noqa: F401,F403
from menus import B, CH, CW, L, R, T, bg_canvas, bunting, gingham, polka, sparkle4

F = "candy"
SW, SH = 240, 300  # shape canvas
ICE = "#ffd3dd"    # the plain ice under the colour layers
ICE_SHADE = "#ffb8c8"


# ------------------------------------------------------------------ shapes (240 x 300)
def shape_round():
    return ("M120 14 C186 14 222 66 222 140 C222 214 196 284 120 284 "
            "C44 284 18 214 18 140 C18 66 54 14 120 14 Z")


def shape_square():
    return ("M56 22 L184 22 Q222 22 222 60 L222 244 Q222 282 184 282 L56 282 Q18 282 18 244 "
            "L18 60 Q18 22 56 22 Z")


def shape_rocket():
    return ("M120 6 C168 40 196 92 198 160 L198 226 L230 262 Q234 284 212 282 L190 276 "
            "L186 284 L54 284 L50 276 L28 282 Q6 284 10 262 L42 226 L42 160 C44 92 72 40 120 6 Z")


def shape_heart():
    return ("M120 288 C92 262 8 200 8 116 C8 56 44 20 84 20 C104 20 116 32 120 48 "
            "C124 32 136 20 156 20 C196 20 232 56 232 116 C232 200 148 262 120 288 Z")


def shape_star():
    return rounded_star(120, 158, 122, 82, 5, -90)


def shape_creamy():
    """A soft-serve swirl: scalloped cloud edges all round."""
    pts = []
    k = 14
    for i in range(k):
        a = 2 * math.pi * i / k - math.pi / 2
        pts.append((120 + 104 * math.cos(a), 150 + 134 * math.sin(a)))
    d = [f"M{n(pts[0][0])} {n(pts[0][1])}"]
    for i in range(k):
        p, q = pts[i], pts[(i + 1) % k]
        mx, my = (p[0] + q[0]) / 2, (p[1] + q[1]) / 2
        ox, oy = mx - 120, my - 150
        ln = math.hypot(ox, oy)
        cx, cy = mx + ox / ln * 26, my + oy / ln * 26
        d.append(f"Q{n(cx)} {n(cy)} {n(q[0])} {n(q[1])}")
    return " ".join(d) + " Z"


SHAPES = [("1-Round", shape_round, "round ice candy"), ("2-Square", shape_square, "square ice candy"),
          ("3-Rocket", shape_rocket, "rocket ice candy with fins"), ("6-Heart", shape_heart, "heart ice candy"),
          ("7-Star", shape_star, "star ice candy"), ("8-Creamy Shape", shape_creamy, "soft-serve swirl ice candy")]


def shape_picture(d):
    def inset(fill, k, dx=0, dy=0):
        return g(g(path(d, fill), -120, -150), 120 + dx, 150 + dy, sx=k, sy=k)

    return (path(d, ICE_SHADE, 6) + inset(ICE, 0.86, -6, -8)
            + ellipse(74, 84, 16, 34, WHITE, op=0.8, rot=18) + circle(84, 134, 7, WHITE, op=0.8)
            + path(d, None, 6))


# ------------------------------------------------------------------ colour layers
BAND_W, BAND_H = 200, 60


def band(top_col, dark, h, pattern):
    """A smile-curved band: its middle lowest, its ends raised; ends rounded."""
    y0 = 14
    d = (f"M20 {y0} Q100 {y0 + 36} 180 {y0} Q190 {y0 + 2} 188 {y0 + h * 0.5} "
         f"Q184 {y0 + h} 178 {y0 + h + 2} Q100 {y0 + h + 36} 22 {y0 + h + 2} "
         f"Q14 {y0 + h} 12 {y0 + h * 0.5} Q10 {y0 + 2} 20 {y0} Z")
    return path(d, top_col, 4) + pattern + path(d, None, 4) + path(
        f"M30 {y0 + 5} Q100 {y0 + 36} 168 {y0 + 5}", None, 3, stroke=WHITE, op=0.7)


def band_curve_y(x, y0, depth=36):
    """The y of a band's upper edge at x (the quadratic from (20, y0) to (180, y0))."""
    t = (x - 20) / 160
    return y0 + 2 * t * (1 - t) * depth


def green(k):
    cols = [(RIND, RIND_DARK), ("#7fcf5a", "#4e9c3a"), (RIND_DARK, "#1f6a36")][k]
    pat = ""
    if k == 0:
        for x in range(34, 180, 22):
            y = band_curve_y(x, 14)
            pat += line(x, y + 6, x + 4, y + 20, cols[1], 6)
    elif k == 1:
        for x in range(36, 180, 28):
            y = band_curve_y(x, 14)
            pat += path(f"M{x - 8} {n(y + 12)} Q{x} {n(y + 4)} {x + 8} {n(y + 12)}", None, 4, stroke=RIND_PALE)
    else:
        for x in range(32, 180, 20):
            y = band_curve_y(x, 14)
            pat += circle(x, y + 12, 3.5, RIND_LIGHT)
    return band(cols[0], cols[1], 18, pat)


def white(k):
    col = [RIND_PALE, "#fffaf0", "#e6fff4"][k]
    pat = ""
    if k == 1:
        for x in range(34, 180, 24):
            pat += circle(x, band_curve_y(x, 14) + 9, 2.5, "#ffd6e0")
    elif k == 2:
        pat += path("M26 26 Q60 46 100 50 Q140 46 174 26", None, 3, stroke="#b8ecd6")
    return band(col, col, 14, pat)


RED_W, RED_H = 200, 230


def red(k):
    col, deep = [(RED, RED_DEEP), ("#ff7f9c", "#e65f80"), ("#e23a5a", "#b82a48")][k]
    # the flesh stops short of the canvas bottom, so it hides under the bands on the heart too
    d = ("M100 8 C156 8 190 48 190 100 C190 156 166 194 100 196 C34 194 10 156 10 100 "
         "C10 48 44 8 100 8 Z")
    out = [path(d, col, 4), path("M100 40 C140 40 164 68 164 112 C164 160 142 190 100 192", None, 9, stroke=deep, op=0.35),
           ellipse(60, 62, 13, 30, WHITE, op=0.45, rot=20)]
    spots = [(72, 66, -15), (128, 62, 15), (52, 118, -25), (100, 100, 0), (148, 116, 25), (78, 160, -10),
             (122, 160, 10)]
    for x, y, a in spots:
        if k == 2:
            out.append(path(heart_path(x, y, 8), SEED))
        else:
            out.append(seed_shape(x, y, 0.8 if k == 1 else 0.9, a))
    out.append(path(d, None, 4))
    return "".join(out)


def freez(k):
    """Frost over the whole candy: flakes and glints, no fill, so it suits every shape."""
    out = []
    if k == 0:
        for x, y, r in ((76, 76, 14), (166, 90, 12), (100, 214, 10), (154, 196, 15), (124, 130, 9), (62, 160, 10)):
            out.append(flake(x, y, r, "#e8f6ff"))
    elif k == 1:
        for i in range(18):
            a = i * 2.4
            rr = 24 + (i * 37) % 76
            out.append(circle(120 + rr * math.cos(a) * 0.9, 150 + rr * math.sin(a) * 1.1, 4 + i % 3, WHITE, op=0.9))
        out.append(path("M60 76 Q76 56 104 50", None, 8, stroke=WHITE, op=0.7))
    else:
        for x, y, r in ((80, 80, 16), (160, 120, 18), (92, 190, 14), (146, 226, 12)):
            out.append(path(sparkle4(x, y, r), "#dff3ff", 3, stroke="#7cc4f4"))
        out.append(path("M60 120 Q64 84 92 64", None, 9, stroke="#eaf8ff", op=0.8))
    return "".join(out)


def flake(cx, cy, r, col):
    out = []
    for i in range(3):
        a = math.radians(i * 60)
        dx, dy = r * math.cos(a), r * math.sin(a)
        out.append(line(cx - dx, cy - dy, cx + dx, cy + dy, "#7cc4f4", 6))
        out.append(line(cx - dx, cy - dy, cx + dx, cy + dy, col, 3))
    return "".join(out)


# ------------------------------------------------------------------ sticks
def stick_plain(col, light, stripes=None):
    out = [rect(6, 100, 38, 254, 18, col, 5), rect(14, 110, 8, 220, 4, light, op=0.7)]
    if stripes:
        for y in range(120, 340, 30):
            out.append(path(f"M8 {y} L42 {y - 14} L42 {y + 2} L8 {y + 16} Z", stripes))
        out.append(rect(6, 100, 38, 254, 18, None, 5))
    return "".join(out)


def stick_three():
    out = [rect(24, 0, 42, 160, 14, WOOD_LIGHT, 5),
           circle(45, 190, 40, "#ff9fb3", 5), circle(45, 190, 24, "#ffd6e0"),
           path(heart_path(45, 192, 14), "#ff6f9a"),
           ellipse(32, 176, 8, 5, WHITE, op=0.8, rot=-30), rect(32, 10, 8, 130, 4, WHITE, op=0.5)]
    return "".join(out)


# ------------------------------------------------------------------ scene pieces
def bottle(col, dark):
    """A squeeze bottle of colour: the choice button of a colour step (160 x 200)."""
    return (ellipse(80, 190, 56, 8, "#000000", op=0.1)
            + path("M64 14 L96 14 L100 44 L60 44 Z", "#fff6e6", 5)
            + rect(30, 42, 100, 146, 34, col, 6) + rect(30, 92, 100, 44, 0, WHITE, op=0.85)
            + circle(80, 114, 15, col, 4) + rect(30, 42, 100, 146, 34, None, 6)
            + rect(44, 56, 14, 70, 7, WHITE, op=0.5) + circle(80, 10, 7, dark, 4))


def push_button(col, dark, light):
    """The round press button of a colour step (150 x 150): a drop on a big soft button."""
    return (circle(75, 80, 64, dark, 6) + circle(75, 72, 56, col)
            + ellipse(56, 44, 22, 10, light, op=0.9, rot=-25)
            + path("M75 44 C90 66 98 78 98 90 C98 104 88 112 75 112 C62 112 52 104 52 90 C52 78 60 66 75 44 Z",
                   WHITE, 5) + circle(75, 72, 56, None, 6, stroke=OL))


def candy_bg(wall, dots, table, table_top=760):
    out = [rect(L, T, R - L, B - T, 0, wall), polka(dots, 10, 70, 0.9, 0, table_top), bunting(40)]
    out.append(gingham(table_top, col=table))
    return out


def look_tile(S=150, col="#ffd6e0", shade="#f0a9bb"):
    """A choice tile for the candy's looks: tinted, so a white line or a frost shows on it."""
    return (rect(6, 10, S - 12, S - 14, 28, shade, 5) + rect(6, 6, S - 12, S - 18, 28, col, 5)
            + ellipse(S * 0.32, S * 0.18, S * 0.16, S * 0.05, WHITE, op=0.7))


def make():
    for name, fn, what in SHAPES:
        write(f"{F}/{name}.svg", SW, SH, shape_picture(fn()), f"shape \"{name}\": {what} (plain ice)")
    for k in range(3):
        write(f"{F}/green_{k + 1}.svg", BAND_W, BAND_H, green(k),
              f"colour layer \"green_{k + 1}\": the rind band, look {k + 1}")
        write(f"{F}/white_{k + 1}.svg", BAND_W, BAND_H, white(k),
              f"colour layer \"white_{k + 1}\": the white line band, look {k + 1}")
        write(f"{F}/red_{k + 1}.svg", RED_W, RED_H, red(k), f"colour layer \"red_{k + 1}\": the flesh, look {k + 1}")
        write(f"{F}/freez_{k + 1}.svg", SW, SH, freez(k), f"frost layer \"freez_{k + 1}\": look {k + 1}")
    write(f"{F}/sticks/1.svg", 50, 360, stick_plain(WOOD_LIGHT, WHITE), "stick \"1\": plain wood")
    write(f"{F}/sticks/2.svg", 50, 360, stick_plain("#ffffff", WHITE, "#ff6f9a"), "stick \"2\": pink candy stripes")
    write(f"{F}/sticks/3.svg", 90, 240, stick_three(), "stick \"3\": a short handle with a pink heart knob")
    for name, col, dark in (("green", RIND, RIND_DARK), ("white", "#fffdf6", "#c9d9ee"), ("red", RED, RED_DEEP)):
        write(f"{F}/bottle_{name}.svg", 160, 200, bottle(col, dark), f"squeeze bottle of {name} (a colour's choice)")
    for name, cols in (("green", B_GREEN), ("white", B_BLUE), ("red", B_RED)):
        write(f"{F}/push_{name}.svg", 150, 150, push_button(*cols), f"push button of the {name} step")
    write(f"{F}/look_tile.svg", 150, 150, look_tile(), "choice tile of a look: a pink rounded square")
    for name, args, what in (("selection_bg", ("#fff1df", "#ffd9b8", "#ff8fa8"), "shape scene: peach wall, pink table"),
                             ("color_bg", ("#e9f7ff", "#cdeafc", "#7fd8b8"), "colouring scene: sky wall, mint table"),
                             ("stick_bg", ("#fff6d6", "#ffe69a", "#ffb0c8"), "stick scene: butter wall, pink table")):
        write(f"{F}/{name}.svg", CW, CH, bg_canvas("".join(candy_bg(*args))), what)
