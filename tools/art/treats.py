"""Drawings shared by several pictures: the watermelon, the slice, the cupcake, the ice candy."""

import math

from common import *  # noqa: F401,F403


def melon_stripes(cx, cy, rx, ry, ks=(-0.78, -0.42, 0, 0.42, 0.78), half=0.085, col=RIND_DARK):
    out = []
    for k in ks:
        left, right = [], []
        steps = 24
        for i in range(steps + 1):
            t = -0.93 + 1.86 * i / steps
            y = cy + t * ry
            f = math.sqrt(max(0.0, 1 - t * t))
            wig = 0.045 * (1 if i % 2 else -1) * f
            left.append((cx + (k - half + wig) * rx * f, y))
            right.append((cx + (k + half + wig) * rx * f, y))
        out.append(poly(left + right[::-1], col))
    return "".join(out)


def whole_melon(cx, cy, rx, ry, sw=6):
    return (ellipse(cx, cy, rx, ry, RIND, sw)
            + melon_stripes(cx, cy, rx, ry)
            + ellipse(cx, cy, rx, ry, None, sw)
            + ellipse(cx - rx * 0.45, cy - ry * 0.55, rx * 0.22, ry * 0.1, WHITE, op=0.5, rot=-30))


def half_ellipse(cx, y0, R, H):
    return f"M{n(cx - R)} {n(y0)} A{n(R)} {n(H)} 0 0 0 {n(cx + R)} {n(y0)} Z"


def slice_layers(cx, y0, R, H):
    """The three bands of a half-moon slice: (rind, white line, flesh) as path data."""
    t1 = R * 0.085
    t2 = R * 0.06
    return (half_ellipse(cx, y0, R, H), half_ellipse(cx, y0, R - t1, H - t1),
            half_ellipse(cx, y0, R - t1 - t2, H - t1 - t2))


def seed_spots(cx, y0, R, H, count=10):
    """Positions (x, y, angle) of seeds inside the flesh of a half-moon slice."""
    spots = []
    rows = [(0.28, [-0.62, -0.31, 0, 0.31, 0.62]), (0.55, [-0.42, -0.14, 0.14, 0.42]), (0.78, [0])]
    for fy, xs in rows:
        for fx in xs:
            x = cx + fx * R * 0.95
            y = y0 + fy * H * 0.82
            spots.append((x, y, fx * 35))
    return spots[:count]


def slice_full(cx, y0, R, H, seeds=True, sw=5):
    rind, pale, flesh = slice_layers(cx, y0, R, H)
    out = [path(rind, RIND, sw), path(pale, RIND_PALE), path(flesh, RED),
           path(half_ellipse(cx, y0 + 3, R * 0.5, H * 0.35), "#ff6f8a", op=0.6),
           path(rind, None, sw)]
    if seeds:
        for x, y, a in seed_spots(cx, y0, R, H):
            out.append(seed_shape(x, y, R / 200, a))
    out.append(line(cx - R + 8, y0, cx + R - 8, y0, OL, sw))
    return "".join(out)


def cupcake(cx, cy, s=1.0):
    """A watermelon cupcake: striped green paper cup, pink cream, a slice on top; about 200*s wide."""
    def S(v):
        return v * s
    out = []
    # paper cup
    cup = (f"M{n(cx - S(78))} {n(cy)} L{n(cx + S(78))} {n(cy)} L{n(cx + S(58))} {n(cy + S(96))} "
           f"Q{n(cx + S(56))} {n(cy + S(104))} {n(cx + S(48))} {n(cy + S(104))} L{n(cx - S(48))} {n(cy + S(104))} "
           f"Q{n(cx - S(56))} {n(cy + S(104))} {n(cx - S(58))} {n(cy + S(96))} Z")
    out.append(path(cup, RIND, S(5)))
    for i in range(-3, 4):
        x_top = cx + i * S(22)
        x_bot = cx + i * S(15)
        out.append(line(x_top, cy + S(6), x_bot, cy + S(98), RIND_DARK, S(7)))
    out.append(path(cup, None, S(5)))
    # cream swirl: three stacked rounded rolls
    for w, h, y, col in ((96, 34, -14, PINK), (78, 30, -42, PINK_LIGHT), (54, 28, -68, PINK)):
        out.append(ellipse(cx, cy + S(y), S(w), S(h), col, S(5)))
    out.append(path(f"M{n(cx - S(10))} {n(cy - S(96))} Q{n(cx + S(4))} {n(cy - S(118))} {n(cx + S(14))} {n(cy - S(92))} Z",
                    PINK_LIGHT, S(5)))
    out.append(ellipse(cx - S(40), cy - S(22), S(16), S(6), WHITE, op=0.6, rot=-12))
    # sprinkles
    cols = [WHITE, "#ffe066", RIND_LIGHT, "#9ad6fa"]
    for i, (x, y, a) in enumerate([(-60, -12, 20), (-20, -4, -30), (30, -10, 50), (64, -18, -10),
                                   (-34, -44, 70), (20, -46, -40), (48, -40, 15), (-8, -70, 30)]):
        out.append(rect(cx + S(x) - S(7), cy + S(y) - S(3), S(14), S(6), S(3), cols[i % 4], 0, rot=a))
    # a little slice on top
    out.append(g(slice_full(0, 0, 38, 30, seeds=True, sw=4), cx + S(16), cy - S(120), s, rot=-18))
    return "".join(out)


def ice_candy(cx, cy, s=1.0):
    """A watermelon ice candy on a stick, about 160*s wide and 300*s tall; (cx, cy) is its middle."""
    def S(v):
        return v * s
    out = [rect(cx - S(16), cy + S(60), S(32), S(110), S(14), WOOD_LIGHT, S(5))]
    top = cy - S(130)
    bot = cy + S(78)
    body = (f"M{n(cx - S(78))} {n(bot)} L{n(cx - S(78))} {n(top + S(78))} "
            f"A{n(S(78))} {n(S(78))} 0 0 1 {n(cx + S(78))} {n(top + S(78))} L{n(cx + S(78))} {n(bot)} "
            f"Q{n(cx + S(78))} {n(bot + S(14))} {n(cx + S(64))} {n(bot + S(14))} L{n(cx - S(64))} {n(bot + S(14))} "
            f"Q{n(cx - S(78))} {n(bot + S(14))} {n(cx - S(78))} {n(bot)} Z")
    out.append(path(body, RIND, S(5)))
    out.append(rect(cx - S(78), bot - S(50), S(156), S(14), 0, RIND_PALE))
    flesh = (f"M{n(cx - S(78))} {n(bot - S(50))} L{n(cx - S(78))} {n(top + S(78))} "
             f"A{n(S(78))} {n(S(78))} 0 0 1 {n(cx + S(78))} {n(top + S(78))} L{n(cx + S(78))} {n(bot - S(50))} Z")
    out.append(path(flesh, RED))
    out.append(path(body, None, S(5)))
    out.append(rect(cx - S(58), top + S(40), S(18), S(110), S(9), "#ff8fa3", op=0.8))
    for x, y, a in [(-30, -60, -15), (10, -84, 10), (40, -40, 20), (-10, -20, -5), (24, 2, 15), (-44, 10, -20)]:
        out.append(seed_shape(cx + S(x), cy + S(y), s, a))
    return "".join(out)
