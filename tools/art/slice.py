"""The watermelon-slice recipe: mixing, dough, decorating and eating."""

import math

from common import *  # noqa: F401,F403
from menus import B, BW, CH, CW, L, R, T, bg_canvas, bunting, counter, gingham, polka, sparkle4, tiles, window
from treats import half_ellipse

F = "slice"

# ------------------------------------------------------------------ bowl (340 x 250)
BOWLS = [("#ff8fb0", "#e0668f", "#ffc7d6", "pink"), ("#7fd8b8", "#4fb08f", "#c2f0de", "mint"),
         ("#7cc4f4", "#4b96cf", "#c6e7fc", "sky blue"), ("#ffd166", "#e6a93a", "#ffe9a8", "yellow")]
RIM_CY, RIM_RX, RIM_RY = 72, 160, 42
IN_RX, IN_RY = 146, 34


def bowl_back(col):
    main, dark, light, _ = col
    return (ellipse(170, RIM_CY, RIM_RX, RIM_RY, light, 6)
            + ellipse(170, RIM_CY + 2, IN_RX, IN_RY, dark)
            + ellipse(170, RIM_CY + 8, IN_RX - 14, IN_RY - 10, main, op=0.5))


def bowl_front(col):
    main, dark, light, _ = col
    body = (f"M10 {RIM_CY} C10 190 80 244 170 244 C260 244 330 190 330 {RIM_CY} "
            f"L316 {RIM_CY + 2} A{IN_RX} {IN_RY} 0 0 1 24 {RIM_CY + 2} Z")
    lip = (f"M330 {RIM_CY} A{RIM_RX} {RIM_RY} 0 0 1 10 {RIM_CY} L24 {RIM_CY + 2} "
           f"A{IN_RX} {IN_RY} 0 0 0 316 {RIM_CY + 2} Z")
    out = [path(body, main, 6), path(lip, light, 5),
           path(f"M40 150 Q60 210 120 228", None, 10, stroke=WHITE, op=0.5),
           path(f"M250 226 Q300 200 314 150", None, 8, stroke=dark, op=0.6)]
    for i in range(5):
        x = 90 + i * 40
        out.append(circle(x, 175 + (8 if i % 2 else 0), 9, WHITE, op=0.6))
    out.append(path(body, None, 6))
    return "".join(out)


# ------------------------------------------------------------------ bowl contents (280 x 100)
# Every content sprite shares this canvas; place it at (0, +0.53) from the bowl's centre, drawn
# between "bowl" and "bowl_front". The mound bases sit low and hide behind the bowl's lip.


def mound(cx, base, w, h, col, sw=5, shade=None):
    d = (f"M{n(cx - w)} {n(base)} Q{n(cx - w * 0.9)} {n(base - h)} {n(cx)} {n(base - h)} "
         f"Q{n(cx + w * 0.9)} {n(base - h)} {n(cx + w)} {n(base)} Z")
    out = path(d, col, sw)
    if shade:
        out += path(f"M{n(cx + w * 0.25)} {n(base - h * 0.8)} Q{n(cx + w * 0.75)} {n(base - h * 0.6)} "
                    f"{n(cx + w * 0.8)} {n(base - 4)}", None, 6, stroke=shade, op=0.6)
    out += ellipse(cx - w * 0.35, base - h * 0.65, w * 0.18, h * 0.12, WHITE, op=0.7)
    return out


def layer_baking():
    return mound(76, 94, 58, 46, "#f4f8ff", shade="#c9d9ee") + "".join(
        circle(60 + i * 14, 66 + (i % 2) * 8, 4, "#c9e4ff") for i in range(3))


def layer_flour():
    return mound(140, 96, 86, 58, FLOUR, shade="#e6dccb")


def layer_egg():
    return (path(blob(196, 70, 62, 20, 9, 0.1, 4), "#fffdf6", 5) + circle(190, 64, 20, YOLK, 5)
            + circle(184, 58, 6, "#ffe1a0"))


def layer_sugar():
    out = mound(110, 90, 56, 36, WHITE, shade="#e9e4f2")
    for x, y in ((86, 70), (104, 62), (122, 72), (134, 80), (96, 82), (116, 56)):
        out += path(sparkle4(x, y, 5), "#d9e6ff")
    return out


def layer_salt():
    out = mound(212, 94, 50, 36, "#f7f9fb", shade="#d5dde6")
    for i in range(6):
        out += rect(196 + (i % 3) * 12, 74 + (i // 3) * 8, 6, 6, 1, "#dfe7ef", rot=20)
    return out


def butter_cube(x, y, s=1.0, rot=0):
    b = (path("M-22 -6 L0 -16 L22 -6 L0 4 Z", "#fff1a6", 4)
         + path("M-22 -6 L0 4 L0 24 L-22 14 Z", BUTTER, 4)
         + path("M0 4 L22 -6 L22 14 L0 24 Z", "#f2c53d", 4))
    return g(b, x, y, s, rot=rot)


def layer_butter(k):
    return [butter_cube(112, 64, 1.5, -8), butter_cube(176, 62, 1.45, 10), butter_cube(146, 42, 1.4, 4)][k]


def batter_surface(col="#fbe6c4"):
    return ellipse(140, 52, 136, 32, col, 5)


def mixing_frame(k, surface="#fbe6c4", cols=(WHITE, "#ffd36e", "#fff3e0")):
    """The batter swirl; frames 1-4 turn a quarter each, three streaks (flour, egg and butter)."""
    out = [batter_surface(surface)]
    a0 = k * 90
    for col, off in zip(cols, (0, 120, 240)):
        arm = []
        for i in range(16):
            t = i / 15
            a = math.radians(a0 + off + t * 300)
            r = 18 + t * 100
            arm.append((r * math.cos(a), r * math.sin(a) * 0.24))
        d = "M" + " L".join(f"{n(x + 140)} {n(y + 52)}" for x, y in arm)
        out.append(path(d, None, 9, stroke=col))
    out.append(ellipse(140, 52, 136, 32, None, 5))
    out.append(ellipse(100, 40, 30, 6, WHITE, op=0.6))
    return "".join(out)


def mixing_done():
    return (batter_surface() + ellipse(140, 54, 100, 20, "#fff0d6", op=0.8)
            + path("M132 44 Q140 22 150 44 Z", "#fbe6c4", 4) + ellipse(98, 42, 34, 6, WHITE, op=0.8)
            + ellipse(190, 60, 12, 3, WHITE, op=0.7))


def fill_stage(k):
    h = [18, 30, 42][k]
    return mound(140, 96, 80 + k * 20, h + 10, "#fbe6c4", shade="#e8c89a") + ellipse(110, 96 - h, 16, 5, WHITE, op=0.5)


# ------------------------------------------------------------------ packs (150 x 170)


def pack_baking():
    return (ellipse(75, 160, 56, 8, "#000000", op=0.1) + rect(24, 40, 102, 118, 16, "#4fb3f0", 6)
            + rect(24, 64, 102, 62, 0, "#e8f6ff") + rect(24, 40, 102, 118, 16, None, 6)
            + rect(18, 26, 114, 24, 10, "#dfe6ee", 6)
            + circle(58, 96, 15, WHITE, 4, stroke="#4fb3f0") + circle(88, 86, 10, WHITE, 4, stroke="#4fb3f0")
            + circle(90, 110, 8, WHITE, 4, stroke="#4fb3f0") + rect(34, 46, 12, 100, 6, WHITE, op=0.4))


def wheat(x, y, s=1.0):
    out = [line(0, 30, 0, -26, "#c98a3a", 4)]
    for i in range(4):
        yy = -22 + i * 12
        out.append(ellipse(-7, yy, 6, 10, "#f2b84b", 3, rot=-30))
        out.append(ellipse(7, yy, 6, 10, "#f2b84b", 3, rot=30))
    out.append(ellipse(0, -30, 5, 9, "#f2b84b", 3))
    return g("".join(out), x, y, s)


def pack_flour():
    sack = "M30 54 L120 54 L130 150 Q130 160 120 160 L30 160 Q20 160 20 150 Z"
    return (ellipse(75, 162, 58, 8, "#000000", op=0.1) + path(sack, "#fff3dc", 6)
            + path("M32 54 L44 22 L58 40 L75 16 L92 40 L106 22 L118 54 Z", "#f6e2bd", 6)
            + rect(26, 50, 98, 12, 6, "#ff8f6a", 5) + wheat(75, 110, 1.0)
            + ellipse(44, 80, 8, 20, WHITE, op=0.7))


def egg_shape(x, y, s=1.0, col="#fff7ec"):
    return g(path("M0 -30 C18 -30 26 -4 26 8 C26 24 14 32 0 32 C-14 32 -26 24 -26 8 C-26 -4 -18 -30 0 -30 Z",
                  col, 5) + ellipse(-9, -12, 5, 9, WHITE, op=0.9), x, y, s)


def pack_egg():
    return (ellipse(75, 162, 64, 8, "#000000", op=0.1)
            + egg_shape(45, 96, 0.9) + egg_shape(75, 88, 0.95, "#ffe9d2") + egg_shape(105, 96, 0.9)
            + path("M10 110 L140 110 L132 156 Q130 160 124 160 L26 160 Q20 160 18 156 Z", "#c9d6e8", 6)
            + path("M18 110 Q34 130 50 110 Q66 130 82 110 Q98 130 114 110 Q126 128 134 110", None, 5, stroke="#9fb3cc"))


def pack_sugar():
    return (ellipse(75, 162, 56, 8, "#000000", op=0.1) + rect(26, 52, 98, 106, 26, "#eef7ff", 6)
            + mound(75, 140, 42, 36, WHITE, 0) + rect(26, 52, 98, 106, 26, None, 6)
            + rect(20, 34, 110, 26, 12, "#ff8fb0", 6) + circle(75, 26, 12, "#ff6f9a", 5)
            + rect(36, 64, 12, 80, 6, WHITE, op=0.7)
            + "".join(rect(60 + i * 16, 110 - (i % 2) * 10, 12, 12, 2, WHITE, 3, stroke="#cfd8e6", rot=12) for i in range(3)))


def pack_salt():
    body = "M48 60 L102 60 L112 150 Q112 160 102 160 L48 160 Q38 160 38 150 Z"
    return (ellipse(75, 162, 48, 8, "#000000", op=0.1) + path(body, WHITE, 6)
            + rect(42, 98, 66, 30, 4, "#9ad6fa") + path(body, None, 6)
            + path("M46 60 Q46 22 75 22 Q104 22 104 60 Z", "#4fb3f0", 6)
            + circle(64, 40, 3.5, OL) + circle(75, 34, 3.5, OL) + circle(86, 40, 3.5, OL) + circle(75, 46, 3.5, OL)
            + rect(52, 70, 10, 76, 5, "#f2f7fb"))


def pack_butter():
    return (ellipse(75, 160, 66, 10, "#000000", op=0.1)
            + ellipse(75, 136, 68, 20, "#e8f6ff", 6) + ellipse(75, 132, 56, 13, WHITE)
            + path("M30 120 L30 84 L86 70 L120 84 L120 120 L64 134 Z", BUTTER, 6)
            + path("M30 84 L86 70 L120 84 L64 98 Z", "#fff1a6", 5) + line(64, 98, 64, 134, OL, 5)
            + ellipse(58, 86, 12, 4, WHITE, op=0.8))


PACKS = [("baking", pack_baking, "#cfeaff", "baking powder: a blue tin with bubbles"),
         ("flour", pack_flour, "#ffe9c7", "flour: a paper sack with a wheat ear"),
         ("egg", pack_egg, "#ffe3d0", "eggs: three eggs in a carton"),
         ("sugar", pack_sugar, "#ffe0ea", "sugar: a jar of sugar with a pink lid"),
         ("salt", pack_salt, "#dff1ff", "salt: a salt shaker"),
         ("butter", pack_butter, "#fff3bf", "butter: a block of butter on a dish")]


def bar_tile(drawing, col):
    return (rect(6, 10, 108, 104, 24, "#e0b48a", 5) + rect(6, 6, 108, 104, 24, col, 5)
            + g(drawing, 60 - 75 * 0.62, 58 - 92 * 0.62, 0.62))


def shelf():
    # laid out on 700 px like the backgrounds' stage, with 50 px more on each side for tablets
    body = (rect(-60, 30, 820, 130, 0, "#f0b87e", 6) + rect(-60, 14, 820, 30, 10, WOOD_LIGHT, 6)
            + rect(-60, 150, 820, 30, 0, WOOD_DARK, 6)
            + "".join(line(40 + i * 130, 60, 110 + i * 130, 60, "#f7cc98", 5) for i in range(-1, 6)))
    return g(body, 50, 0)


def spoon(sugar=True):
    out = [rect(70, 34, 140, 18, 9, "#dfe6ee", 5), ellipse(50, 43, 44, 30, "#eef3f8", 6),
           ellipse(44, 38, 28, 16, "#ffffff", op=0.7)]
    if sugar:
        out.append(mound(50, 48, 38, 26, WHITE, 4))
        out.append(path(sparkle4(42, 34, 5), "#d9e6ff") + path(sparkle4(60, 40, 4), "#d9e6ff"))
    return "".join(out)


def spoon_in_bowl():
    # the spoon standing in the mixture: the handle leans out of the bowl
    return (rect(110, 20, 18, 110, 9, "#dfe6ee", 5, rot=35) + ellipse(78, 104, 30, 12, "#eef3f8", 5))


def egg_frame(k):
    if k == 0:
        return egg_shape(70, 90, 1.8)
    if k == 1:
        return (egg_shape(70, 90, 1.8)
                + path("M26 84 L44 72 L58 90 L72 70 L88 88 L100 74 L114 84", None, 5, stroke=OL))
    top = g(path("M-46 -6 C-40 -40 -20 -54 0 -54 C20 -54 40 -40 46 -6 L30 -14 L16 2 L0 -14 L-16 2 L-30 -14 Z",
                 "#fff7ec", 5), 0, 0)
    bot = path("M-46 6 L-30 -2 L-16 14 L0 -2 L16 14 L30 -2 L46 6 C44 40 22 56 0 56 C-22 56 -44 40 -46 6 Z",
               "#fff7ec", 5)
    return (g(top, 50, 50, rot=-25) + g(bot, 96, 96, 0.9, rot=30)
            + path("M62 110 Q70 150 70 160 A12 10 0 0 1 46 160 Q48 140 62 110 Z", "#fffdf6", 4)
            + circle(60, 150, 12, YOLK, 4))


# ------------------------------------------------------------------ hand mixer (240 x 340)
MIXERS = [("#ff8fb0", "#e0668f", "pink"), ("#7fd8b8", "#4fb08f", "mint"), ("#ffd166", "#e6a93a", "yellow")]


def mixer_body(col):
    main, dark, _ = col
    return (path("M58 70 Q58 14 120 14 L160 14 Q204 14 204 58 L204 80", None, 26, stroke=OL)
            + path("M58 70 Q58 14 120 14 L160 14 Q204 14 204 58 L204 80", None, 14, stroke=main)
            + rect(94, 140, 14, 40, 5, "#c9d3de", 5) + rect(134, 140, 14, 40, 5, "#c9d3de", 5)
            + path("M30 90 Q30 60 70 60 L200 60 Q226 60 226 92 L226 118 Q226 152 196 152 L58 152 Q30 152 30 124 Z",
                   main, 6)
            + rect(40, 126, 180, 16, 8, dark, op=0.6)
            + circle(186, 90, 14, WHITE, 5) + circle(186, 90, 6, "#ff6257")
            + line(60, 84, 60, 118, dark, 6) + line(80, 84, 80, 118, dark, 6) + line(100, 84, 100, 118, dark, 6)
            + ellipse(70, 72, 26, 6, WHITE, op=0.7))


def mixer_beaters(k):
    """Beaters turning: frame 1 face on, 2 a quarter turn, 3 edge on."""
    out = []
    for x in (101, 141):
        rx = [24, 15, 6][k]
        wire = f"M{x} 180 Q{x - rx * 2.2} 250 {x} 322 Q{x + rx * 2.2} 250 {x} 180"
        out.append(path(wire, None, 14, stroke=OL) + path(wire, None, 7, stroke="#e6edf4"))
        mid = f"M{x} 180 L{x} 322"
        out.append(path(mid, None, 11, stroke=OL) + path(mid, None, 5, stroke="#c9d3de"))
        if k:
            out.append(path(f"M{x - 34} 236 Q{x - 40} 252 {x - 34} 268", None, 4, stroke=OL_SOFT, op=0.6))
    return "".join(out)


# ------------------------------------------------------------------ dough (540 x 380 canvas)
SX, SY = 270, 190                 # centre of the sheet canvas
CUT_Y0, CUT_R, CUT_H = 90, 208, 200   # the half-moon cut, on the sheet canvas


def flour_specks(cx, cy, rx, ry, count=14, seed=2):
    out = []
    for i in range(count):
        a = i * 2.4 + seed
        r = 0.3 + 0.6 * ((i * 37 % 11) / 11)
        out.append(circle(cx + rx * r * math.cos(a), cy + ry * r * math.sin(a), 3 + i % 3, WHITE, op=0.8))
    return "".join(out)


def dough_ball():
    return (ellipse(160, 190, 130, 18, "#000000", op=0.08)
            + path(blob(160, 120, 128, 82, 9, 0.06, 5), DOUGH, 6)
            + path("M60 150 Q160 200 262 146", None, 10, stroke=DOUGH_DARK, op=0.5)
            + ellipse(116, 80, 40, 16, "#fff1d8", rot=-12) + flour_specks(160, 110, 100, 60, 10))


def dough_sheet(rx, ry, wob=0.025):
    return (ellipse(SX, SY + 10, rx, ry, "#000000", op=0.07)
            + path(blob(SX, SY, rx, ry, 14, wob, 7), DOUGH, 6)
            + path(blob(SX, SY - 6, rx * 0.86, ry * 0.8, 14, wob, 7), "#fbe8c8")
            + flour_specks(SX, SY, rx * 0.8, ry * 0.7, 16))


def cut_groove():
    return (path(half_ellipse(SX, CUT_Y0, CUT_R, CUT_H), None, 10, stroke=DOUGH_DARK)
            + path(half_ellipse(SX, CUT_Y0 + 3, CUT_R, CUT_H), None, 4, stroke="#fff1d8"))


def slice_dough():
    d = half_ellipse(SX, CUT_Y0, CUT_R, CUT_H)
    return (path(half_ellipse(SX, CUT_Y0 + 8, CUT_R, CUT_H), "#000000", op=0.1)
            + path(d, DOUGH, 6) + path(half_ellipse(SX, CUT_Y0 + 2, CUT_R * 0.8, CUT_H * 0.75), "#fbe8c8")
            + flour_specks(SX, CUT_Y0 + 70, 150, 60, 8, 5))


def dough_scraps():
    outer = blob(SX, SY, 255, 170, 14, 0.025, 7)
    hole = half_ellipse(SX, CUT_Y0, CUT_R, CUT_H)
    return (ellipse(SX, SY + 10, 255, 170, "#000000", op=0.07)
            + path(outer + " " + hole, DOUGH, 6, extra='fill-rule="evenodd"')
            + path(hole, None, 5, stroke=DOUGH_DARK))


def rolling_pin():
    return (rect(110, 18, 220, 74, 30, WOOD_LIGHT, 6) + rect(124, 28, 190, 16, 8, "#f9dcae")
            + line(150, 40, 150, 82, WOOD, 4) + line(290, 40, 290, 82, WOOD, 4)
            + rect(86, 44, 30, 22, 8, WOOD_DARK, 5) + rect(324, 44, 30, 22, 8, WOOD_DARK, 5)
            + rect(10, 32, 84, 46, 22, "#ff8fb0", 6) + rect(346, 32, 84, 46, 22, "#ff8fb0", 6)
            + ellipse(40, 44, 18, 6, WHITE, op=0.7) + ellipse(376, 44, 18, 6, WHITE, op=0.7))


def cutter():
    cx, y0 = 230, 110
    d = half_ellipse(cx, y0, CUT_R, CUT_H)
    return (path(d, None, 26, stroke=OL) + path(d, None, 16, stroke="#ff8fb0")
            + path(half_ellipse(cx, y0 - 2, CUT_R - 4, CUT_H - 4), None, 4, stroke=WHITE, op=0.6)
            + rect(cx - 26, 60, 52, 56, 10, "#e0668f", 6)
            + rect(cx - 110, 20, 220, 50, 25, "#ff8fb0", 6) + ellipse(cx - 60, 34, 30, 7, WHITE, op=0.7))


def board():
    return (rect(20, 40, 520, 400, 70, WOOD, 6) + rect(20, 30, 520, 400, 70, WOOD_LIGHT, 6)
            + circle(280, 62, 14, WOOD, 5)
            + "".join(path(f"M{60 + i * 90} 120 Q{90 + i * 90} 240 {60 + i * 90} 380", None, 5, stroke="#e8b274", op=0.8)
                      for i in range(5)))


# ------------------------------------------------------------------ the slice "bred" (440 x 260)
BX, BY0, BR, BHT = 220, 40, 208, 200
T1, T2 = 24, 16   # green rind and white line thickness


def band(r_out, h_out, r_in, h_in):
    return half_ellipse(BX, BY0, r_out, h_out) + " " + half_ellipse(BX, BY0, r_in, h_in)


def bred_base():
    d = half_ellipse(BX, BY0, BR, BHT)
    return (path(half_ellipse(BX, BY0 + 8, BR, BHT), "#000000", op=0.1) + path(d, DOUGH, 6)
            + path(half_ellipse(BX, BY0 + 2, BR * 0.8, BHT * 0.75), "#fbe8c8")
            + flour_specks(BX, BY0 + 70, 150, 60, 8, 5) + path(d, None, 6))


def bred_g():
    d = band(BR, BHT, BR - T1, BHT - T1)
    return (path(d, RIND, 0, extra='fill-rule="evenodd"')
            + path(half_ellipse(BX, BY0, BR - 8, BHT - 8), None, 5, stroke=RIND_DARK, op=0.7)
            + path(f"M{BX - BR} {BY0} A{BR} {BHT} 0 0 0 {BX + BR} {BY0}", None, 6)
            + line(BX - BR, BY0, BX - BR + T1, BY0, OL, 6) + line(BX + BR - T1, BY0, BX + BR, BY0, OL, 6))


def bred_w():
    d = band(BR - T1, BHT - T1, BR - T1 - T2, BHT - T1 - T2)
    return (path(d, RIND_PALE, 0, extra='fill-rule="evenodd"')
            + line(BX - BR + T1, BY0, BX - BR + T1 + T2, BY0, OL, 6)
            + line(BX + BR - T1 - T2, BY0, BX + BR - T1, BY0, OL, 6))


def bred_r():
    r, h = BR - T1 - T2, BHT - T1 - T2
    return (path(half_ellipse(BX, BY0, r, h), RED)
            + path(half_ellipse(BX, BY0 + 2, r * 0.62, h * 0.5), "#ff6f8a", op=0.7)
            + ellipse(BX - r * 0.55, BY0 + 26, 30, 9, "#ff9db0", op=0.9)
            + line(BX - r, BY0, BX + r, BY0, OL, 6))


SEEDS = [(-120, 60, -30), (-60, 56, -15), (0, 54, 0), (60, 56, 15), (120, 60, 30),
         (-86, 110, -20), (-28, 108, -6), (28, 108, 6), (86, 110, 20), (0, 150, 0)]


# A bite is a mouth-wide hole: a row of upper teeth and a row of lower teeth, each tooth a
# shallow round scallop, meeting at the corners of the mouth. The teeth lie a little unevenly, as
# real ones do. Points from the left corner over the top to the right corner, and back below.
BITE_TOP = ((-54, 2), (-38, -15), (-20, -24), (0, -27), (19, -25), (38, -16), (54, 2))
BITE_BOTTOM = ((54, 2), (38, 18), (19, 25), (-1, 27), (-20, 25), (-38, 17), (-54, 2))
PLATE = "#fffaf2"
PLATE_SHADE = "#ead9c8"


def scallops(points, start=True, sweep=1):
    """Round tooth arcs through the points, bulging outwards when going clockwise round the bite."""
    d = f"M{n(points[0][0])} {n(points[0][1])}" if start else ""
    for (x0, y0), (x1, y1) in zip(points, points[1:]):
        r = math.hypot(x1 - x0, y1 - y0) * 0.75
        d += f" A{n(r)} {n(r)} 0 0 {sweep} {n(x1)} {n(y1)}"
    return d


def bite_shape(x, y, s=1.0, under=PLATE, shade=PLATE_SHADE):
    """A bite taken out of the slice: a hole down to what lies under it (the plate), edged by the
    slice's outline and a thin band of bitten flesh. Seen a little from the front, the hole shows
    its far wall of deep flesh under the upper teeth and the slice's shade on the plate below it."""
    hole = scallops(BITE_TOP) + scallops(BITE_BOTTOM, start=False) + " Z"
    lx, ly = BITE_TOP[0]

    def band(low):  # under the upper teeth, down to a smooth curve `low` at the middle
        return scallops(BITE_TOP) + f" Q0 {n(2 * low - ly)} {n(lx)} {n(ly)} Z"
    return g(path(hole, None, 11, stroke=PINK) + path(hole, under) + path(band(-5), shade)
             + path(band(-12), RED_DEEP) + path(hole, None, 5), x, y, s)


def bred_whole(bites=0):
    out = [bred_base(), bred_g(), bred_w(), bred_r()]
    for x, y, a in SEEDS:
        out.append(seed_shape(BX + x, BY0 + y, 1.1, a))
    # Bites go where the game puts them: holes in the flesh, down to the plate.
    spots = [(BX + 96, BY0 + 44), (BX - 100, BY0 + 48), (BX + 4, BY0 + 104)]
    for x, y in spots[:bites]:
        out.append(bite_shape(x, y, 0.9))
    return "".join(out)


def plate():
    return (ellipse(310, 168, 300, 128, "#e8d6c6") + ellipse(310, 150, 300, 128, "#fffaf2", 6)
            + ellipse(310, 152, 230, 92, None, 5, stroke="#f0e2d2")
            + ellipse(200, 90, 60, 12, WHITE, op=0.9, rot=-8)
            + "".join(circle(310 + 268 * math.cos(math.radians(a)), 150 + 114 * math.sin(math.radians(a)), 7,
                             "#ffb0c2") for a in range(0, 360, 30)))


def pot(paint, cup, cup_dark):
    return (ellipse(80, 160, 62, 9, "#000000", op=0.1)
            + rect(126, 6, 16, 100, 8, WOOD_LIGHT, 5, rot=24) + rect(96, 84, 26, 26, 5, "#dfe6ee", 4, rot=24)
            + path("M16 62 L144 62 L134 150 Q132 160 122 160 L38 160 Q28 160 26 150 Z", cup, 6)
            + ellipse(80, 62, 64, 18, cup_dark, 6) + ellipse(80, 64, 54, 13, paint)
            + path("M40 64 Q42 96 50 96 Q58 96 58 70 Z", paint, 4)
            + rect(30, 108, 100, 16, 8, WHITE, op=0.5) + ellipse(60, 58, 18, 4, WHITE, op=0.6))


def seed_mark(cx, cy, s=1.0):
    """Where a seed goes: the seed's outline, dashed, over a faint white drop."""
    d = (f"M0 {n(-13 * s)} C{n(6 * s)} {n(-6 * s)} {n(9 * s)} {n(2 * s)} {n(8 * s)} {n(7 * s)} "
         f"C{n(7 * s)} {n(13 * s)} {n(-7 * s)} {n(13 * s)} {n(-8 * s)} {n(7 * s)} "
         f"C{n(-9 * s)} {n(2 * s)} {n(-6 * s)} {n(-6 * s)} 0 {n(-13 * s)} Z")
    return g(path(d, WHITE, 2.5, stroke="#8a5a66", op=0.45, extra='stroke-dasharray="4 3"'), cx, cy)


def seed_brush():
    return (rect(40, 10, 30, 190, 15, "#7cc4f4", 6) + rect(46, 20, 10, 150, 5, "#c6e7fc")
            + rect(34, 196, 42, 40, 6, "#dfe6ee", 6)
            + path("M34 234 L76 234 Q82 272 55 294 Q28 272 34 234 Z", SEED, 6)
            + path("M44 244 Q46 268 55 282", None, 4, stroke="#6b4a55"))


def seed_pot():
    out = [ellipse(80, 158, 64, 9, "#000000", op=0.1),
           path("M18 58 L142 58 L132 150 Q130 160 120 160 L40 160 Q30 160 28 150 Z", "#fff3dc", 6),
           ellipse(80, 58, 64, 18, "#e6c79c", 6), ellipse(80, 60, 54, 13, "#8a5a46")]
    for i, (x, y, a) in enumerate([(60, 58, -30), (80, 54, 10), (100, 60, 40), (70, 64, 70), (92, 66, -50)]):
        out.append(seed_shape(x, y, 0.7, a))
    out.append(seed_shape(80, 112, 1.6, 0))
    out.append(ellipse(44, 96, 6, 26, WHITE, op=0.6))
    return "".join(out)


def tray_v(W=210, H=700):
    return (rect(6, 14, W - 12, H - 20, 36, WOOD_DARK, 6) + rect(6, 6, W - 12, H - 20, 36, WOOD_LIGHT, 6)
            + rect(22, 22, W - 44, H - 52, 24, "#fff3df", 4, stroke="#e6b987"))


# ------------------------------------------------------------------ backgrounds
# (the 700 x 1100 stage in the middle of a larger canvas, see menus.py)


def mixing_bg():
    out = [rect(L, T, R - L, B - T, 0, "#ffe9cf"), tiles(-70, -210, BW + 70, 470, 70, "#fff4e4", "#f6dcbc"),
           window(230, 60, 240, 190), rect(L, 440, R - L, 40, 0, WOOD_DARK, 0)]
    out.append(rect(L - 10, 450, R - L + 20, 40, 12, WOOD_LIGHT, 6))
    out.append(rect(L - 10, 484, R - L + 20, B - 484 + 10, 0, COUNTER, 6))
    for i in range(9):
        out.append(line(L, 560 + i * 80, R, 560 + i * 80, "#ecb97a", 4))
    # hanging utensils, inside the narrowest screen (stage x 70 .. 630)
    for x, kind in ((100, "spoon"), (155, "whisk"), (555, "ladle"), (605, "spoon")):
        out.append(line(x, 20, x, 120, WOOD_DARK, 8))
        if kind == "whisk":
            out.append(ellipse(x, 150, 18, 36, None, 5) + ellipse(x, 150, 8, 36, None, 4))
        else:
            out.append(ellipse(x, 140, 18 if kind == "spoon" else 26, 24, "#dfe6ee" if kind == "ladle" else WOOD_LIGHT, 5))
    out.append(rect(30, 16, 640, 14, 7, "#c9d3de", 5))
    return out


def dough_bg():
    out = [rect(L, T, R - L, B - T, 0, "#e6f6ea"), polka("#cdebd4", 10, 70, 0.9, 0, 470),
           window(200, 70, 300, 220)]
    out.append(counter(460, doors=False))
    for i in range(8):
        out.append(line(L, 540 + i * 100, R, 540 + i * 100, "#d08e52", 4))
    # a flour bag and a jug at the back of the counter, inside the narrowest screen
    out.append(rect(80, 350, 90, 112, 20, "#fff3dc", 5) + wheat(125, 404, 0.8))
    out.append(rect(520, 360, 80, 102, 24, "#bfe9ff", 5) + rect(594, 380, 26, 50, 13, None, 6))
    return out


def decorate_bg():
    out = [rect(L, T, R - L, B - T, 0, "#fff6d6"), polka("#ffe69a", 9, 66, 0.8, 0, 700), bunting(40)]
    out.append(gingham(700, col="#7fd8b8"))
    return out


def last_bg():
    out = [rect(L, T, R - L, B - T, 0, "#ffe3ec"), polka("#ffc7d6", 10, 72, 0.9, 0, 640), bunting(50),
           bunting(160, (RIND_LIGHT, "#ffcc33", "#9ad6fa", PINK))]
    for i, (x, y) in enumerate([(80, 300), (600, 330), (140, 520), (560, 560), (330, 270)]):
        out.append(rect(x, y, 22, 10, 4, ["#ffcc33", "#5cc85a", "#4fb3f0", "#ff6f9a", "#a98be8"][i], rot=i * 40))
    out.append(gingham(640, col="#ff8fa8"))
    return out


def write_bowls(folder, looks, front=bowl_front):
    """Each look's back, front and whole bowl (the choice bar's icon), as bowl_N, bowl_front_N
    and bowl_icon_N in the folder."""
    for i, col in enumerate(looks, 1):
        write(f"{folder}/bowl_{i}.svg", 340, 250, bowl_back(col), f"bowl {i} ({col[3]}), back: rim and inside")
        write(f"{folder}/bowl_front_{i}.svg", 340, 250, front(col),
              f"bowl {i} ({col[3]}), front: body and lip, drawn over the contents")
        write(f"{folder}/bowl_icon_{i}.svg", 340, 250, bowl_back(col) + front(col),
              f"bowl {i} ({col[3]}) whole, for the bowl choice bar")


def make():
    write_bowls(F, BOWLS)
    contents = [("layer_baking", layer_baking(), "baking powder heap (left)"),
                ("layer_flour", layer_flour(), "flour mound (middle)"),
                ("layer_egg", layer_egg(), "egg white and yolk (right)"),
                ("layer_sugar", layer_sugar(), "sugar heap with glints"),
                ("layer_salt", layer_salt(), "small salt heap (right)"),
                ("layer_butter", layer_butter(0), "butter cube one"),
                ("layer_butter2", layer_butter(1), "butter cube two"),
                ("layer_butter3", layer_butter(2), "butter cube three, on top"),
                ("fill_1", fill_stage(0), "mixed batter, a little"),
                ("fill_2", fill_stage(1), "mixed batter, half"),
                ("fill_3", fill_stage(2), "mixed batter, full")]
    for name, body, what in contents:
        write(f"{F}/{name}.svg", 280, 100, body, f"bowl content: {what}")
    for k in range(4):
        write(f"{F}/mixing/{k + 1}.svg", 280, 100, mixing_frame(k), f"mixing swirl, frame {k + 1}")
    write(f"{F}/mixing/10.svg", 280, 100, mixing_done(), "mixing done: smooth batter (the frame named \"10\")")
    for name, fn, col, what in PACKS:
        write(f"{F}/{name}.svg", 150, 170, fn(), f"pack: {what}")
        write(f"{F}/bar_{name}.svg", 120, 120, bar_tile(fn(), col), f"shelf tile (ingredient bar): {what}")
    write(f"{F}/shelf.svg", 800, 180, shelf(), "the shelf behind the ingredient bars (\"bar\")")
    write(f"{F}/spoon.svg", 220, 90, spoon(True), "spoon heaped with sugar (\"spon\")")
    write(f"{F}/spoon_in_bowl.svg", 200, 130, spoon_in_bowl(), "spoon left standing in the bowl (\"spon1\")")
    for k in range(3):
        write(f"{F}/egg_{k + 1}.svg", 140, 180, egg_frame(k),
              ["egg over the bowl, whole", "egg cracking", "egg open, yolk dropping"][k])
    for i, col in enumerate(MIXERS, 1):
        write(f"{F}/mixer_{i}.svg", 240, 340, mixer_body(col), f"hand mixer {i} ({col[2]}), body without beaters")
        write(f"{F}/mixer_icon_{i}.svg", 240, 340, mixer_body(col) + mixer_beaters(0),
              f"hand mixer {i} ({col[2]}) with beaters, for the blender choice bar")
    for k in range(3):
        write(f"{F}/beaters_{k + 1}.svg", 240, 340, mixer_beaters(k),
              f"mixer beaters turning, frame {k + 1}; same canvas as the mixer body")
    write(f"{F}/dough_ball.svg", 320, 220, dough_ball(), "dough ball before rolling (\"Layer\")")
    for k, (rx, ry) in enumerate([(160, 120), (200, 140), (232, 156)]):
        write(f"{F}/dough_roll_{k + 1}.svg", 540, 380, dough_sheet(rx, ry, 0.045 - k * 0.007),
              f"dough being rolled, stage {k + 1} of 3")
    write(f"{F}/dough_sheet.svg", 540, 380, dough_sheet(255, 170), "flat rolled dough sheet (\"simple_layer1\")")
    write(f"{F}/dough_cut.svg", 540, 380, dough_sheet(255, 170) + cut_groove(),
          "dough sheet with the half-moon pressed in (\"c_1\")")
    write(f"{F}/dough_scraps.svg", 540, 380, dough_scraps(), "dough sheet with the half-moon taken out")
    write(f"{F}/slice_dough.svg", 540, 380, slice_dough(), "the cut half-moon of dough, lifted (\"c_2\")")
    write(f"{F}/rolling_pin.svg", 440, 110, rolling_pin(), "rolling pin with pink handles (\"R\")")
    write(f"{F}/cutter.svg", 460, 340, cutter(), "half-moon cutter with a handle (\"cutter\")")
    write(f"{F}/board.svg", 560, 460, board(), "wooden pastry board under the dough")
    write(f"{F}/bred.svg", 440, 260, bred_base(), "the slice \"bred\": its plain dough base")
    write(f"{F}/bred_r.svg", 440, 260, bred_r(), "colour layer \"r\": the red flesh (lies exactly on the base)")
    write(f"{F}/bred_w.svg", 440, 260, bred_w(), "colour layer \"w\": the white line (lies exactly on the base)")
    write(f"{F}/bred_g.svg", 440, 260, bred_g(), "colour layer \"g\": the green rind (lies exactly on the base)")
    write(f"{F}/seed.svg", 34, 44, seed_shape(17, 22, 1.4), "one seed, used for \"b1\" ... \"b10\"")
    write(f"{F}/seed_spot.svg", 60, 56, seed_shape(30, 28, 1.4),
          "one seed on a wider see-through canvas, so the brush finds it")
    write(f"{F}/seed_mark.svg", 60, 56, seed_mark(30, 28, 1.4),
          "faint dashed outline showing where a seed goes")
    for k in range(4):
        write(f"{F}/bred_done{'' if k == 0 else '_bite' + str(k)}.svg", 440, 260, bred_whole(k),
              "the finished slice" + ("" if k == 0 else f" with {k} bite{'s' if k > 1 else ''} taken"))
    write(f"{F}/bite.svg", 124, 84, bite_shape(62, 42, 1.0),
          "bite mark (\"DPM\"): scalloped hole in the plate's colour, edged like the bitten slice")
    write(f"{F}/plate.svg", 620, 300, plate(), "plate under the slice at the end")
    for name, paint, cup, dark in (("pot_red", RED, "#fff3dc", "#e6c79c"), ("pot_white", "#fffdf6", "#9ad6fa", "#6fb5e0"),
                                   ("pot_green", RIND, "#fff3dc", "#e6c79c")):
        write(f"{F}/{name}.svg", 160, 170, pot(paint, cup, dark), f"colour pot ({name[4:]}) with a brush")
    write(f"{F}/seed_brush.svg", 110, 300, seed_brush(), "seed brush (\"br\"), dark tip at the bottom")
    write(f"{F}/seed_pot.svg", 160, 170, seed_pot(), "pot of seeds (\"bp\")")
    write(f"{F}/tray_v.svg", 210, 700, tray_v(), "upright wooden tray panel (\"paint\" / \"icons\")")
    for name, fn, what in (("mixing_bg", mixing_bg, "mixing scene: tiled wall, window, utensils, a big counter"),
                           ("dough_bg", dough_bg, "dough scene: mint wall, window, a wooden counter"),
                           ("decorate_bg", decorate_bg, "decorating scene: yellow wall, bunting, a mint gingham table"),
                           ("last_bg", last_bg, "end scene \"LastScene\": party bunting, confetti, a pink gingham table")):
        write(f"{F}/{name}.svg", CW, CH, bg_canvas("".join(fn())), what)
