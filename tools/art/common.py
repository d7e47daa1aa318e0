"""Shared palette and drawing helpers for the game's SVG art.

Everything written here stays inside the SVG subset that SDL2_image draws right: paths, basic
shapes, strokes, opacity, nested group transforms, #rrggbb colours and gradients in % or
userSpaceOnUse coordinates. No rgba()/hsl(), no clipPath, no text, no use, no gradientTransform.
"""

import math
import os

# ---------------------------------------------------------------- palette
OL = "#6b3a4b"        # soft berry-brown outline, used instead of black
OL_SOFT = "#8a5a66"   # thinner inner lines
WHITE = "#ffffff"

RED = "#f2506e"       # watermelon flesh
RED_DEEP = "#d63c5c"
PINK = "#ff8fa8"
PINK_LIGHT = "#ffc7d3"
RIND = "#4cb552"      # green rind
RIND_DARK = "#2f8a46"
RIND_LIGHT = "#a6dc78"
RIND_PALE = "#eef8d8"  # the white line between flesh and rind
SEED = "#3f2a33"

CREAM = "#fff6e6"
DOUGH = "#f8dfb4"
DOUGH_DARK = "#e8bf84"
BUTTER = "#ffdc5e"
YOLK = "#ffb62e"
FLOUR = "#fbf7ef"

WALL = "#ffe3c4"
WALL_LIGHT = "#fff1df"
TILE_LINE = "#f5d2ae"
WOOD = "#e4a464"
WOOD_DARK = "#c27f45"
WOOD_LIGHT = "#f2c184"
COUNTER = "#f6c98f"
SKY = "#bfe9ff"
SUN = "#ffd23f"

# button colours: (fill, shadow, highlight)
B_GREEN = ("#5cc85a", "#3a9a45", "#9be58a")
B_BLUE = ("#4fb3f0", "#2f84c4", "#9ad6fa")
B_ORANGE = ("#ff9a3c", "#d9702a", "#ffc68a")
B_YELLOW = ("#ffcc33", "#e09a1a", "#ffe68a")
B_PINK = ("#ff6f9a", "#d44878", "#ffb0c8")
B_RED = ("#ff6257", "#cc3f3f", "#ffa59e")
B_PURPLE = ("#a98be8", "#7d62c2", "#d2c2f7")
B_TEAL = ("#3fc5b5", "#2a9488", "#93e6da")


def n(v):
    """A compact number."""
    if isinstance(v, int):
        return str(v)
    s = f"{v:.1f}"
    if s.endswith(".0"):
        s = s[:-2]
    return "0" if s == "-0" else s


def svg(w, h, body, defs=""):
    d = f"<defs>{defs}</defs>\n" if defs else ""
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" '
            f'viewBox="0 0 {w} {h}">\n{d}{body}\n</svg>\n')


def style(fill=None, stroke=OL, sw=0, op=None, cap="round", join="round", extra=""):
    parts = []
    parts.append(f'fill="{fill}"' if fill else 'fill="none"')
    if sw:
        parts.append(f'stroke="{stroke}" stroke-width="{n(sw)}" stroke-linecap="{cap}" '
                     f'stroke-linejoin="{join}"')
    if op is not None:
        parts.append(f'opacity="{n(op) if op >= 0.1 else op}"')
    if extra:
        parts.append(extra)
    return " ".join(parts)


def circle(cx, cy, r, fill=None, sw=0, stroke=OL, op=None):
    return f'<circle cx="{n(cx)}" cy="{n(cy)}" r="{n(r)}" {style(fill, stroke, sw, op)}/>'


def ellipse(cx, cy, rx, ry, fill=None, sw=0, stroke=OL, op=None, rot=0):
    t = f' transform="rotate({n(rot)} {n(cx)} {n(cy)})"' if rot else ""
    return (f'<ellipse cx="{n(cx)}" cy="{n(cy)}" rx="{n(rx)}" ry="{n(ry)}" '
            f'{style(fill, stroke, sw, op)}{t}/>')


def rect(x, y, w, h, rx=0, fill=None, sw=0, stroke=OL, op=None, rot=0):
    t = f' transform="rotate({n(rot)} {n(x + w / 2)} {n(y + h / 2)})"' if rot else ""
    r = f' rx="{n(rx)}"' if rx else ""
    return (f'<rect x="{n(x)}" y="{n(y)}" width="{n(w)}" height="{n(h)}"{r} '
            f'{style(fill, stroke, sw, op)}{t}/>')


def path(d, fill=None, sw=0, stroke=OL, op=None, extra=""):
    return f'<path d="{d}" {style(fill, stroke, sw, op, extra=extra)}/>'


def line(x1, y1, x2, y2, stroke=OL, sw=4, op=None):
    o = f' opacity="{n(op)}"' if op is not None else ""
    return (f'<line x1="{n(x1)}" y1="{n(y1)}" x2="{n(x2)}" y2="{n(y2)}" stroke="{stroke}" '
            f'stroke-width="{n(sw)}" stroke-linecap="round"{o}/>')


def poly(points, fill=None, sw=0, stroke=OL, op=None, closed=True):
    pts = " ".join(f"{n(x)},{n(y)}" for x, y in points)
    tag = "polygon" if closed else "polyline"
    return f'<{tag} points="{pts}" {style(fill, stroke, sw, op)}/>'


def g(body, tx=0, ty=0, s=1, rot=0, op=None, sx=None, sy=None):
    t = []
    if tx or ty:
        t.append(f"translate({n(tx)} {n(ty)})")
    if rot:
        t.append(f"rotate({n(rot)})")
    if sx is not None or sy is not None:
        t.append(f"scale({sx if sx is not None else 1} {sy if sy is not None else 1})")
    elif s != 1:
        t.append(f"scale({s})")
    attrs = f' transform="{" ".join(t)}"' if t else ""
    if op is not None:
        attrs += f' opacity="{n(op)}"'
    return f"<g{attrs}>{body}</g>"


def lin_grad(gid, stops, x1="0%", y1="0%", x2="0%", y2="100%"):
    s = "".join(f'<stop offset="{o}" stop-color="{c}"/>' for o, c in stops)
    return f'<linearGradient id="{gid}" x1="{x1}" y1="{y1}" x2="{x2}" y2="{y2}">{s}</linearGradient>'


def rad_grad(gid, stops, cx="50%", cy="50%", r="50%"):
    s = "".join(f'<stop offset="{o}" stop-color="{c}"/>' for o, c in stops)
    return f'<radialGradient id="{gid}" cx="{cx}" cy="{cy}" r="{r}">{s}</radialGradient>'


def star_points(cx, cy, r_out, r_in, k=5, rot=-90):
    pts = []
    for i in range(2 * k):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + i * 180 / k)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def rounded_star(cx, cy, r_out, r_in, k=5, rot=-90):
    """A star path whose points are gently rounded by quadratic curves."""
    pts = star_points(cx, cy, r_out, r_in, k, rot)
    m = len(pts)
    d = []
    for i in range(m):
        p0 = pts[i - 1]
        p1 = pts[i]
        p2 = pts[(i + 1) % m]
        a = (p1[0] + (p0[0] - p1[0]) * 0.18, p1[1] + (p0[1] - p1[1]) * 0.18)
        b = (p1[0] + (p2[0] - p1[0]) * 0.18, p1[1] + (p2[1] - p1[1]) * 0.18)
        d.append(("M" if i == 0 else "L") + f"{n(a[0])} {n(a[1])}")
        d.append(f"Q{n(p1[0])} {n(p1[1])} {n(b[0])} {n(b[1])}")
    return " ".join(d) + " Z"


def heart_path(cx, cy, s):
    """A heart of width about 2*s centred on (cx, cy)."""
    return (f"M{n(cx)} {n(cy + s * 0.9)} "
            f"C{n(cx - s * 0.2)} {n(cy + s * 0.7)} {n(cx - s)} {n(cy + s * 0.2)} {n(cx - s)} {n(cy - s * 0.3)} "
            f"C{n(cx - s)} {n(cy - s * 0.85)} {n(cx - s * 0.35)} {n(cy - s * 1.0)} {n(cx)} {n(cy - s * 0.5)} "
            f"C{n(cx + s * 0.35)} {n(cy - s * 1.0)} {n(cx + s)} {n(cy - s * 0.85)} {n(cx + s)} {n(cy - s * 0.3)} "
            f"C{n(cx + s)} {n(cy + s * 0.2)} {n(cx + s * 0.2)} {n(cy + s * 0.7)} {n(cx)} {n(cy + s * 0.9)} Z")


def seed_shape(cx, cy, s=1.0, rot=0, fill=SEED, sw=0):
    """A watermelon seed: a rounded drop, point up."""
    d = (f"M0 {n(-13 * s)} C{n(6 * s)} {n(-6 * s)} {n(9 * s)} {n(2 * s)} {n(8 * s)} {n(7 * s)} "
         f"C{n(7 * s)} {n(13 * s)} {n(-7 * s)} {n(13 * s)} {n(-8 * s)} {n(7 * s)} "
         f"C{n(-9 * s)} {n(2 * s)} {n(-6 * s)} {n(-6 * s)} 0 {n(-13 * s)} Z")
    body = path(d, fill, sw, stroke=OL) + ellipse(-2.5 * s, 2 * s, 2 * s, 3.5 * s, WHITE, op=0.35)
    return g(body, cx, cy, rot=rot)


def face(cx, cy, s=1.0, mouth="smile", cheeks=True, eye_col=SEED):
    """A friendly face: two eyes with shine, rosy cheeks, a smile."""
    out = []
    ex = 22 * s
    for sx in (-1, 1):
        out.append(ellipse(cx + sx * ex, cy, 7 * s, 9 * s, eye_col))
        out.append(circle(cx + sx * ex + 2.5 * s, cy - 3.5 * s, 2.8 * s, WHITE))
    if cheeks:
        for sx in (-1, 1):
            out.append(ellipse(cx + sx * 36 * s, cy + 14 * s, 9 * s, 6 * s, PINK, op=0.8))
    if mouth == "smile":
        out.append(path(f"M{n(cx - 12 * s)} {n(cy + 12 * s)} Q{n(cx)} {n(cy + 26 * s)} "
                        f"{n(cx + 12 * s)} {n(cy + 12 * s)}", None, 4.5 * s, stroke=eye_col))
    elif mouth == "open":
        out.append(path(f"M{n(cx - 13 * s)} {n(cy + 11 * s)} Q{n(cx)} {n(cy + 14 * s)} {n(cx + 13 * s)} "
                        f"{n(cy + 11 * s)} Q{n(cx + 12 * s)} {n(cy + 30 * s)} {n(cx)} {n(cy + 30 * s)} "
                        f"Q{n(cx - 12 * s)} {n(cy + 30 * s)} {n(cx - 13 * s)} {n(cy + 11 * s)} Z",
                        "#c2405a", 3 * s, stroke=eye_col))
        out.append(ellipse(cx, cy + 25 * s, 6 * s, 3.5 * s, "#ff8fa0"))
    return "".join(out)


def blob(cx, cy, rx, ry, k=9, wob=0.08, seed=1, phase=0.0):
    """A soft irregular closed shape (dough, splashes), drawn with smooth curves."""
    pts = []
    for i in range(k):
        a = 2 * math.pi * i / k + phase
        w = 1 + wob * math.sin(i * 2.3 + seed) + wob * 0.6 * math.cos(i * 1.7 + seed * 2)
        pts.append((cx + rx * w * math.cos(a), cy + ry * w * math.sin(a)))
    return smooth_closed(pts)


def smooth_closed(pts, t=0.5):
    """Catmull-Rom through the points, as cubic Béziers, closed."""
    m = len(pts)
    d = [f"M{n(pts[0][0])} {n(pts[0][1])}"]
    for i in range(m):
        p0, p1, p2, p3 = pts[i - 1], pts[i], pts[(i + 1) % m], pts[(i + 2) % m]
        c1 = (p1[0] + (p2[0] - p0[0]) * t / 3, p1[1] + (p2[1] - p0[1]) * t / 3)
        c2 = (p2[0] - (p3[0] - p1[0]) * t / 3, p2[1] - (p3[1] - p1[1]) * t / 3)
        d.append(f"C{n(c1[0])} {n(c1[1])} {n(c2[0])} {n(c2[1])} {n(p2[0])} {n(p2[1])}")
    return " ".join(d) + " Z"


ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", "..", "assets", "art"))
MANIFEST = []  # (folder, file, w, h, what)


def write(rel, w, h, body, what, defs=""):
    full = os.path.join(ROOT, rel)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w") as f:
        f.write(svg(w, h, body, defs))
    folder, name = os.path.split(rel)
    MANIFEST.append((folder, name, w, h, what))
