"""Title art, mascot, loading dots, recipe cards, decorations, panels and the menu backgrounds."""

import math

from common import *  # noqa: F401,F403
from treats import cupcake, ice_candy, slice_full, whole_melon


def chef_hat(cx, base_y, w=150):
    h = w * 0.62
    out = [circle(cx - w * 0.32, base_y - h * 0.62, w * 0.26, WHITE, 6),
           circle(cx + w * 0.32, base_y - h * 0.62, w * 0.26, WHITE, 6),
           circle(cx, base_y - h * 0.85, w * 0.32, WHITE, 6),
           rect(cx - w * 0.42, base_y - h * 0.62, w * 0.84, h * 0.5, 8, WHITE),
           rect(cx - w * 0.46, base_y - h * 0.22, w * 0.92, h * 0.34, 12, "#f4f0f2", 6),
           line(cx - w * 0.2, base_y - h * 0.18, cx - w * 0.2, base_y + h * 0.06, "#e1d6dc", 5),
           line(cx + w * 0.12, base_y - h * 0.18, cx + w * 0.12, base_y + h * 0.06, "#e1d6dc", 5)]
    return "".join(out)


def big_eyes(cx, cy, s=1.0, gap=46):
    out = []
    for sx in (-1, 1):
        x = cx + sx * gap * s
        out.append(ellipse(x, cy, 22 * s, 27 * s, WHITE, 5 * s))
        out.append(ellipse(x + 3 * s, cy + 4 * s, 13 * s, 16 * s, SEED))
        out.append(circle(x + 7 * s, cy - 3 * s, 5 * s, WHITE))
        out.append(circle(x - 1 * s, cy + 10 * s, 2.5 * s, WHITE))
    return "".join(out)


def title():
    cx, cy = 260, 320
    out = [ellipse(cx, cy + 178, 170, 22, "#e9b98f", op=0.6),
           # arms behind
           path("M78 330 Q30 300 44 250", None, 22, stroke=OL), path("M78 330 Q30 300 44 250", None, 13, stroke=RIND_LIGHT),
           circle(44, 246, 20, RIND_LIGHT, 5),
           # a wooden spoon held up on the right
           rect(430, 150, 22, 150, 10, WOOD_LIGHT, 5, rot=18),
           ellipse(454, 130, 30, 42, WOOD_LIGHT, 5, rot=18),
           ellipse(448, 122, 10, 16, WHITE, op=0.4, rot=18),
           path("M442 330 Q492 300 468 262", None, 22, stroke=OL), path("M442 330 Q492 300 468 262", None, 13, stroke=RIND_LIGHT),
           circle(466, 258, 20, RIND_LIGHT, 5),
           whole_melon(cx, cy, 200, 172),
           big_eyes(cx, cy - 20, 1.15),
           ellipse(cx - 98, cy + 30, 24, 15, PINK, op=0.9), ellipse(cx + 98, cy + 30, 24, 15, PINK, op=0.9),
           path(f"M{cx - 44} {cy + 30} Q{cx} {cy + 36} {cx + 44} {cy + 30} Q{cx + 40} {cy + 92} {cx} {cy + 92} "
                f"Q{cx - 40} {cy + 92} {cx - 44} {cy + 30} Z", "#c2405a", 6),
           ellipse(cx, cy + 76, 22, 11, "#ff8fa0"),
           path(f"M{cx - 30} {cy + 36} Q{cx} {cy + 42} {cx + 30} {cy + 36} L{cx + 28} {cy + 46} "
                f"Q{cx} {cy + 52} {cx - 28} {cy + 46} Z", WHITE),
           chef_hat(cx, cy - 150, 200)]
    # sparkles around
    for x, y, r in ((60, 90, 18), (470, 420, 14), (40, 440, 12), (480, 40, 16)):
        out.append(path(sparkle4(x, y, r), "#ffe066", 3))
    return "".join(out)


def sparkle4(cx, cy, r):
    k = r * 0.28
    return (f"M{n(cx)} {n(cy - r)} Q{n(cx + k)} {n(cy - k)} {n(cx + r)} {n(cy)} Q{n(cx + k)} {n(cy + k)} "
            f"{n(cx)} {n(cy + r)} Q{n(cx - k)} {n(cy + k)} {n(cx - r)} {n(cy)} Q{n(cx - k)} {n(cy - k)} "
            f"{n(cx)} {n(cy - r)} Z")


def mascot():
    """A watermelon slice waving hello."""
    cx, y0 = 200, 150
    R, H = 150, 150
    out = [ellipse(cx, 372, 120, 14, "#e9b98f", op=0.6),
           # legs
           rect(140, 270, 24, 82, 12, RIND_DARK, 5), rect(236, 270, 24, 82, 12, RIND_DARK, 5),
           ellipse(148, 352, 30, 16, "#ff6f9a", 5), ellipse(252, 352, 30, 16, "#ff6f9a", 5),
           # left arm resting, right arm waving
           path("M64 190 Q30 230 46 262", None, 22, stroke=OL), path("M64 190 Q30 230 46 262", None, 13, stroke=RIND_LIGHT),
           circle(48, 266, 18, RIND_LIGHT, 5),
           path("M336 176 Q378 130 360 70", None, 22, stroke=OL), path("M336 176 Q378 130 360 70", None, 13, stroke=RIND_LIGHT),
           circle(360, 62, 20, RIND_LIGHT, 5),
           path("M318 44 Q306 60 316 76", None, 5, stroke="#f2a33c"), path("M396 44 Q410 60 400 78", None, 5, stroke="#f2a33c"),
           slice_full(cx, y0, R, H, seeds=False, sw=6),
           big_eyes(cx, y0 + 44, 0.8, 44),
           ellipse(cx - 74, y0 + 74, 16, 10, PINK_LIGHT, op=0.9), ellipse(cx + 74, y0 + 74, 16, 10, PINK_LIGHT, op=0.9),
           path(f"M{cx - 26} {y0 + 74} Q{cx} {y0 + 78} {cx + 26} {y0 + 74} Q{cx + 22} {y0 + 110} {cx} {y0 + 110} "
                f"Q{cx - 22} {y0 + 110} {cx - 26} {y0 + 74} Z", "#a8304a", 5),
           ellipse(cx, y0 + 100, 12, 6, "#ff8fa0")]
    for x, y, a in ((cx - 100, y0 + 22, -30), (cx + 100, y0 + 22, 30), (cx - 40, y0 + 120, -10), (cx + 44, y0 + 120, 10)):
        out.append(seed_shape(x, y, 0.9, a))
    # a leaf-hat on top of the slice
    out.append(path(f"M{cx - 6} {y0} Q{cx - 40} {y0 - 60} {cx - 80} {y0 - 40} Q{cx - 44} {y0 - 10} {cx - 6} {y0} Z", RIND_LIGHT, 5))
    out.append(path(f"M{cx - 8} {y0} Q{cx + 4} {y0 - 30} {cx + 20} {y0 - 50}", None, 5, stroke=OL))
    return "".join(out)


DOT_COLS = [RED, RIND, "#ffb62e"]


def dots(up=-1):
    out = []
    for i in range(3):
        y = 40 - (18 if i == up else 0)
        out.append(ellipse(40 + i * 80, 70, 20, 5, "#000000", op=0.1))
        out.append(circle(40 + i * 80, y, 24, DOT_COLS[i], 5))
        out.append(circle(32 + i * 80, y - 8, 7, WHITE, op=0.6))
    return "".join(out)


def loading_bar(fill=False):
    if fill:
        return (rect(4, 4, 472, 40, 20, RED, 0) + rect(14, 10, 452, 10, 5, "#ff9db0", op=0.9)
                + "".join(seed_shape(40 + i * 60, 26, 0.6, 90) for i in range(8)))
    return rect(4, 4, 492, 52, 26, "#fff6e6", 6) + rect(14, 12, 472, 16, 8, WHITE, op=0.6)


def card(kind):
    W, H = 300, 400
    cols = {"cupcake": ("#ff8fb0", "#d4587e", "#ffe4ec"),
            "candy": ("#6cc3f0", "#3b8fc6", "#e2f4ff"),
            "slice": ("#6ccb64", "#3c9a48", "#e9f9df")}[kind]
    main, dark, light = cols
    out = [rect(8, 16, W - 16, H - 22, 34, dark, 6), rect(8, 8, W - 16, H - 22, 34, main, 6),
           rect(26, 26, W - 52, H - 92, 24, light, 4, stroke=dark)]
    # sunburst behind the treat
    for i in range(12):
        a0 = math.radians(i * 30)
        a1 = math.radians(i * 30 + 14)
        cx, cy, r = W / 2, 170, 120
        out.append(poly([(cx, cy), (cx + r * math.cos(a0), cy + r * math.sin(a0)),
                         (cx + r * math.cos(a1), cy + r * math.sin(a1))], WHITE, op=0.55))
    out.append(circle(W / 2, 170, 88, WHITE, op=0.7))
    if kind == "cupcake":
        out.append(cupcake(W / 2, 190, 1.05))
    elif kind == "candy":
        out.append(ice_candy(W / 2, 170, 0.78))
    else:
        out.append(slice_full(W / 2, 130, 110, 100, seeds=True, sw=5))
    # three dots of the card's colour at the bottom: a friendly "press me" bar without words
    out.append(rect(60, H - 58, W - 120, 34, 17, WHITE, 5))
    for i in range(3):
        out.append(circle(W / 2 - 36 + i * 36, H - 41, 8, main))
    for x, y in ((46, 48), (252, 60), (254, 290)):
        out.append(path(sparkle4(x, y, 12), "#ffe066", 3))
    return "".join(out)


def sun():
    out = []
    for i in range(12):
        a = math.radians(i * 30)
        out.append(g(path("M-13 4 Q0 -26 13 4 Z", "#ffb62e", 4), 100 + 74 * math.cos(a), 100 + 74 * math.sin(a),
                     rot=i * 30 + 90))
    out.append(circle(100, 100, 62, SUN, 6))
    out.append(ellipse(78, 74, 18, 9, WHITE, op=0.6, rot=-30))
    out.append(face(100, 96, 1.0, "smile"))
    return "".join(out)


def cherry():
    out = [path("M70 80 Q80 30 112 14", None, 6, stroke=RIND_DARK),
           path("M118 96 Q116 46 112 14", None, 6, stroke=RIND_DARK),
           path("M112 14 Q140 0 156 20 Q132 30 112 14 Z", RIND_LIGHT, 4),
           circle(64, 124, 44, RED, 5), circle(126, 140, 40, RED_DEEP, 5),
           ellipse(48, 106, 12, 7, WHITE, op=0.6, rot=-30), ellipse(112, 122, 10, 6, WHITE, op=0.6, rot=-30),
           face(64, 120, 0.65, "smile"), face(126, 136, 0.6, "smile")]
    return "".join(out)


def pause_panel(W=480, H=620):
    out = [rect(8, 18, W - 16, H - 26, 44, "#e08a5a", 6), rect(8, 8, W - 16, H - 26, 44, "#fff3e0", 6),
           # a ribbon header with a pause sign, no words
           path(f"M30 24 L{W - 30} 24 L{W - 14} 64 L{W - 30} 104 L30 104 L14 64 Z", "#ff6f9a", 6),
           rect(W / 2 - 24, 44, 16, 42, 6, WHITE, 4), rect(W / 2 + 8, 44, 16, 42, 6, WHITE, 4),
           rect(40, 130, W - 80, H - 190, 30, "#ffe6cc", 4, stroke="#f4c9a0")]
    for x, y in ((60, 560), (420, 560)):
        out.append(path(sparkle4(x, y, 12), "#ffcc33", 3))
    return "".join(out)


def choice_bar(W=660, H=210):
    return (rect(6, 14, W - 12, H - 20, 40, WOOD_DARK, 6) + rect(6, 6, W - 12, H - 20, 40, WOOD_LIGHT, 6)
            + rect(22, 22, W - 44, H - 52, 28, "#fff3df", 4, stroke="#e6b987")
            + "".join(circle(26 + i * ((W - 52) / 11), H - 24, 4, WOOD_DARK, op=0.7) for i in range(12)))


def choice_tile(S=150):
    return (rect(6, 10, S - 12, S - 14, 28, "#f2c9d4", 5) + rect(6, 6, S - 12, S - 18, 28, WHITE, 5)
            + ellipse(S * 0.32, S * 0.18, S * 0.16, S * 0.05, "#ffe4ec"))


# ------------------------------------------------------------------ backgrounds

# Every background is laid out on a 700 x 1100 stage (7 x 11 units, what a 9:16 phone sees with
# room to spare); the picture goes on past it by EX on each side and EY above and below, so a
# 3:4 tablet (7.5 units wide) and a 9:20 phone (about 12.9 units tall) see it end to end too. The
# objects of a scene line up with the stage, which sits in the middle of the canvas.
BW, BH = 700, 1100
EX, EY = 50, 150
CW, CH = BW + 2 * EX, BH + 2 * EY
L, T, R, B = -EX, -EY, BW + EX, BH + EY  # the canvas' edges in stage coordinates


def bg_canvas(body):
    """The stage drawing moved into the middle of the full canvas."""
    return g(body, EX, EY)


def tiles(x0, y0, x1, y1, step, col=WALL_LIGHT, line_col=TILE_LINE):
    out = [rect(x0, y0, x1 - x0, y1 - y0, 0, col)]
    x = x0
    while x <= x1:
        out.append(line(x, y0, x, y1, line_col, 3))
        x += step
    y = y0
    while y <= y1:
        out.append(line(x0, y, x1, y, line_col, 3))
        y += step
    return "".join(out)


def window(x, y, w, h):
    out = [rect(x - 12, y - 12, w + 24, h + 24, 22, WHITE, 6),
           rect(x, y, w, h, 12, SKY, 4),
           circle(x + w * 0.74, y + h * 0.3, h * 0.14, SUN),
           ellipse(x + w * 0.3, y + h * 0.32, w * 0.16, h * 0.07, WHITE),
           ellipse(x + w * 0.38, y + h * 0.27, w * 0.1, h * 0.07, WHITE),
           path(f"M{x} {y + h * 0.8} Q{x + w * 0.3} {y + h * 0.6} {x + w * 0.6} {y + h * 0.78} "
                f"Q{x + w * 0.8} {y + h * 0.68} {x + w} {y + h * 0.75} L{x + w} {y + h} L{x} {y + h} Z", RIND_LIGHT),
           line(x + w / 2, y, x + w / 2, y + h, WHITE, 10),
           line(x, y + h / 2, x + w, y + h / 2, WHITE, 10),
           rect(x, y, w, h, 12, None, 4)]
    # curtains, scalloped
    for side in (-1, 1):
        cx = x - 20 if side < 0 else x + w + 20
        inner = cx + side * -60
        d = (f"M{cx + side * 30} {y - 30} L{inner} {y - 30} Q{inner + side * 20} {y + h * 0.45} "
             f"{inner - side * 10} {y + h + 20} L{cx + side * 30} {y + h + 20} Z")
        out.append(path(d, "#ff9fb3", 5))
        out.append(path(f"M{inner + side * 22} {y} Q{inner + side * 30} {y + h * 0.5} {inner + side * 18} {y + h}",
                        None, 4, stroke="#f07d97"))
    out.append(rect(x - 60, y - 44, w + 120, 22, 11, WOOD_DARK, 5))
    out.append(rect(x - 30, y + h + 10, w + 60, 26, 10, WHITE, 5))
    return "".join(out)


def counter(top, bottom=B, doors=True):
    out = [rect(L - 10, top, R - L + 20, 34, 10, WOOD_LIGHT, 6),
           rect(L - 10, top + 30, R - L + 20, bottom - top, 0, WOOD, 6)]
    if doors:
        dw = (BW - 60) / 3
        for i in range(3):
            x = 30 + i * (dw + 0)
            out.append(rect(x + 8, top + 60, dw - 16, bottom - top - 40, 20, "#eab07a", 5))
            out.append(circle(x + dw / 2, top + 100, 10, "#fff3df", 4))
    return "".join(out)


def bunting(y, cols=(RED, RIND, "#ffcc33", "#4fb3f0", PINK)):
    # the string is one parabola from (-10, y) to (BW + 10, y), sagging 30 in the middle; past
    # the stage it goes on along the same curve
    def sag(x):
        u = (x + 10) / (BW + 20)
        return y + 120 * u * (1 - u)

    def slope(x):
        u = (x + 10) / (BW + 20)
        return 120 * (1 - 2 * u) / (BW + 20)

    def piece(a, b):
        c = (a + b) / 2
        return f"Q{n(c)} {n(sag(a) + slope(a) * (c - a))} {n(b)} {n(sag(b))}"

    d = (f"M{n(L - 10)} {n(sag(L - 10))} {piece(L - 10, -10)} Q{BW / 2} {y + 60} {BW + 10} {y} "
         f"{piece(BW + 10, R + 10)}")
    out = [path(d, None, 4, stroke=OL)]
    for i in range(-1, 12):
        x = 10 + i * 66
        t = x / BW
        yy = y + 60 * 4 * t * (1 - t) * 0.5 * 2 * 0.5 + 60 * (4 * t * (1 - t)) * 0.5
        out.append(path(f"M{n(x)} {n(yy)} L{n(x + 52)} {n(yy + 2)} L{n(x + 26)} {n(yy + 56)} Z", cols[i % len(cols)], 4))
    return "".join(out)


def polka(col, r=9, step=70, op=0.5, y0=0, y1=BH):
    """Dots on a wall from y0 to y1; a wall that starts at the stage's top goes on above it."""
    out = []
    j0 = -2 * (EY // (2 * step) + 1) if y0 <= 0 else 0
    for j in range(j0, (y1 - y0 - 20 + step - 1) // step):
        y = y0 + 20 + j * step
        x = 20 + (step // 2 if j % 2 else 0)
        while x - step > L - r:
            x -= step
        while x < R + r:
            out.append(circle(x, y, r, col, op=op))
            x += step
    return "".join(out)


def gingham(y0, y1=B, col="#ff8fa8"):
    out = [rect(L, y0, R - L, y1 - y0, 0, WHITE)]
    step = 50
    for x in range(-2 * step, R, step * 2):
        out.append(rect(x, y0, step, y1 - y0, 0, col, op=0.45))
    for y in range(int(y0), int(y1), step * 2):
        out.append(rect(L, y, R - L, step, 0, col, op=0.45))
    out.append(line(L, y0, R, y0, OL, 6))
    return "".join(out)


def splash_bg():
    defs = lin_grad("sky", [("0%", "#fff4d8"), ("100%", "#ffc9c9")])
    out = [rect(L, T, R - L, -T, 0, "#fff4d8"), rect(L, 0, R - L, BH, 0, "url(#sky)"),
           rect(L, BH, R - L, B - BH, 0, "#ffc9c9")]
    cx, cy = BW / 2, 470
    for i in range(18):
        a0 = math.radians(i * 20)
        a1 = math.radians(i * 20 + 10)
        r = 900
        out.append(poly([(cx, cy), (cx + r * math.cos(a0), cy + r * math.sin(a0)),
                         (cx + r * math.cos(a1), cy + r * math.sin(a1))], WHITE, op=0.3))
    out.append(circle(cx, cy, 300, WHITE, op=0.35))
    # the hills run on past the stage along their slope at the edges
    out.append(path(f"M{L} 917 L0 900 Q175 840 350 890 Q525 940 700 880 L{R} 863 L{R} {B} L{L} {B} Z", RIND_LIGHT))
    out.append(path(f"M{L} 960 L0 960 Q175 920 350 960 Q525 1000 700 950 L{R} 943 L{R} {B} L{L} {B} Z", RIND))
    for x, y, s, a in ((90, 150, 0.35, -20), (610, 220, 0.3, 25), (80, 760, 0.3, 15), (620, 700, 0.35, -15)):
        out.append(g(slice_full(0, 0, 100, 90, seeds=True, sw=6), x, y, s, rot=a))
    return out, defs


def menu_bg():
    out = [rect(L, T, R - L, B - T, 0, WALL), polka("#ffd0b0", 8, 64, 0.8, 0, 760)]
    out.append(window(200, 130, 300, 250))
    # shelves with jars on both sides, the jars inside the narrowest screen (stage x 70 .. 630)
    for sx in (90, 510):
        out.append(rect(sx - 20, 470, 140, 18, 8, WOOD_DARK, 5))
        out.append(rect(sx, 400, 40, 70, 12, "#bfe9ff", 5) + rect(sx + 4, 392, 32, 14, 6, RED, 4))
        out.append(rect(sx + 54, 420, 46, 50, 14, "#ffe38a", 5) + rect(sx + 58, 410, 38, 14, 6, RIND, 4))
    out.append(tiles(L, 760, R, 860, 50))
    out.append(counter(850))
    # a pot of flowers and a cookie jar at the ends of the counter
    out.append(g(rect(30, 770, 80, 84, 18, "#ff8f6a", 5) + circle(52, 760, 20, "#ffcc33", 4)
                 + circle(88, 752, 20, PINK, 4) + circle(70, 730, 20, "#9ad6fa", 4), 50, 0))
    out.append(g(rect(580, 760, 90, 94, 26, "#e8f6ff", 5) + rect(588, 744, 74, 24, 10, "#4fb3f0", 5)
                 + circle(606, 808, 12, DOUGH_DARK, 3) + circle(640, 820, 12, DOUGH_DARK, 3), -50, 0))
    return out, ""


def scene1_bg():
    out = [rect(L, T, R - L, B - T, 0, "#fff0d4"), polka("#ffe0a8", 10, 80, 0.8, 0, 800), bunting(60)]
    out.append(bunting(170, (PINK, "#ffcc33", RIND_LIGHT, "#9ad6fa")))
    out.append(gingham(830))
    out.append(ellipse(BW / 2, 830, 300, 16, "#000000", op=0.06))
    return out, ""


def loading_bg():
    defs = lin_grad("lg", [("0%", "#ffe0e8"), ("100%", "#ffc0cf")])
    out = [rect(L, T, R - L, -T, 0, "#ffe0e8"), rect(L, 0, R - L, BH, 0, "url(#lg)"),
           rect(L, BH, R - L, B - BH, 0, "#ffc0cf")]
    for j in range(-2, 10):
        y = 60 + j * 150
        for i in range(-1, 6):
            x = 60 + (75 if j % 2 else 0) + i * 150
            if L - 40 < x < R + 40 and y < B + 40:
                out.append(g(path("M-30 0 A30 26 0 0 0 30 0 Z", WHITE, op=0.45), x, y, rot=(i + j) * 25))
    return out, defs


def make():
    write("ui/title.svg", 520, 520, title(), "title art: a happy watermelon in a chef hat holding a wooden spoon")
    write("ui/mascot.svg", 420, 400, mascot(), "the \"hey\" mascot: a watermelon slice waving hello")
    write("ui/dots.svg", 240, 80, dots(), "loading indicator: three coloured dots (the \"loading_text\" image)")
    for i in range(3):
        write(f"ui/dots_{i + 1}.svg", 240, 80, dots(i), f"loading dots, frame {i + 1}: dot {i + 1} hops up")
    write("ui/loading_bar.svg", 500, 60, loading_bar(False), "loading bar frame (empty trough)")
    write("ui/loading_bar_fill.svg", 480, 48, loading_bar(True),
          "loading bar fill: a red strip with seeds; scale it along x from the left (pivot 0, 0.5)")
    for k in ("cupcake", "candy", "slice"):
        write(f"ui/card_{k}.svg", 300, 400, card(k), f"recipe card: the watermelon {k} on a sunburst")
    write("ui/sun.svg", 200, 200, sun(), "bobbing decoration: a smiling sun")
    write("ui/cherry.svg", 170, 180, cherry(), "bobbing decoration: two smiling cherries")
    write("ui/pause_panel.svg", 480, 620, pause_panel(),
          "panel pause menu \"P_Bg\": cream panel with a pink ribbon (pause sign); buttons go in the lower area")
    write("ui/choice_bar.svg", 660, 210, choice_bar(), "scrolling choice bar background: a wooden tray")
    write("ui/choice_tile.svg", 150, 150, choice_tile(), "one choice button's tile: a white rounded square")
    for name, fn, what in (("splash_bg", splash_bg, "splash background: sunburst, hills, little slices"),
                           ("menu_bg", menu_bg, "main menu background: a warm kitchen with a window, shelves and a counter"),
                           ("scene1_bg", scene1_bg, "recipe choice background: bunting, dotted wall, a gingham table"),
                           ("loading_bg", loading_bg, "loading scene background: pink with pale slice shapes")):
        body, defs = fn()
        write(f"bg/{name}.svg", CW, CH, bg_canvas("".join(body)), what, defs)
