"""Particle sprites. They are drawn light (white with a soft grey edge) so that the colours of a
particle preset tint them; the colour list of each preset gives the hue."""

import json
import math
import os

from common import *  # noqa: F401,F403
from menus import sparkle4

EDGE = "#d9cfd4"


def make():
    write("fx/sparkle.svg", 64, 64, path(sparkle4(32, 32, 29), WHITE, 3, stroke=EDGE) + circle(32, 32, 6, WHITE),
          "four-pointed sparkle (white, tinted by the preset)")
    write("fx/star.svg", 64, 64, path(rounded_star(32, 34, 29, 13), WHITE, 3, stroke=EDGE)
          + ellipse(24, 26, 5, 3, "#f4f4f4", rot=-30), "five-pointed star (white, tinted)")
    write("fx/heart.svg", 56, 56, path(heart_path(28, 29, 22), WHITE, 3, stroke=EDGE)
          + ellipse(19, 22, 5, 3, "#f4f4f4", rot=-35), "heart (white, tinted)")
    write("fx/bubble.svg", 48, 48, circle(24, 24, 20, "#f4f8ff", 3, stroke=EDGE, op=0.85)
          + ellipse(17, 16, 6, 4, WHITE, rot=-35), "soap/air bubble with a shine")
    write("fx/crumb.svg", 36, 36, path(blob(18, 18, 13, 11, 7, 0.16, 3), WHITE, 3, stroke=EDGE),
          "crumb: a small lumpy bit (tint it dough, red or seed-brown)")
    write("fx/droplet.svg", 36, 48, path("M18 4 Q30 22 30 32 A12 12 0 0 1 6 32 Q6 22 18 4 Z", WHITE, 3, stroke=EDGE)
          + ellipse(13, 30, 3, 5, "#f4f4f4"), "droplet, point up (tint: paint, water, batter)")
    write("fx/dust.svg", 40, 40, circle(20, 20, 16, WHITE, op=0.9) + circle(20, 20, 10, WHITE),
          "soft round puff for powders (flour, sugar, salt)")


def rgba(hexcol, a=1.0):
    h = hexcol.lstrip("#")
    return [round(int(h[i:i + 2], 16) / 255, 3) for i in (0, 2, 4)] + [a]


def scrap(w, h, corner, edge, box):
    """A confetti scrap drawn as a plain rounded strip of the preset's colour, not as art: its
    sizes, edge included, as shares of the particle's size (the box it would fill as art)."""
    return dict(kind="rounded_rect", size=[(w + edge) / box, (h + edge) / box], corner=(corner + edge / 2) / box,
                rim=edge / box, rim_tint=rgba(EDGE)[:3])


def paint(col, fade):
    """Drops flying off a colour pot while it is held over the slice."""
    return dict(sprite="fx/droplet.svg", burst=2, rate=30, duration=0.3, lifetime=0.6, speed=1.6, spread=90,
                gravity=-8.0, size=0.18, size_end=0.08, colors=[rgba(col), rgba(fade, 0)], loop=False)


# Presets: sizes in world units (100 px), speeds in units/s, gravity in units/s^2 (negative pulls
# down), spread in degrees around straight up, colours over the particle's life.
PRESETS = {
    "sparkle": dict(sprite="fx/star.svg", burst=26, rate=0, duration=0.2, lifetime=1.2, speed=4.5, spread=360,
                    gravity=-3.0, size=0.42, size_end=0.08,
                    colors=[rgba("#ffe066"), rgba("#ff8fb0"), rgba("#ffffff", 0)], loop=False),
    "tap": dict(sprite="fx/sparkle.svg", burst=8, rate=0, duration=0.1, lifetime=0.45, speed=2.2, spread=360,
                gravity=0, size=0.26, size_end=0.04, colors=[rgba("#ffffff"), rgba("#ffe066", 0)], loop=False),
    "pour": dict(sprite="fx/droplet.svg", burst=0, rate=40, duration=2.0, lifetime=0.7, speed=1.2, spread=40,
                 gravity=-9.0, size=0.18, size_end=0.1, colors=[rgba("#fff6e6"), rgba("#f8dfb4", 0.6)], loop=False),
    "powder": dict(sprite="fx/dust.svg", burst=6, rate=45, duration=2.5, lifetime=0.9, speed=0.9, spread=70,
                   gravity=-5.0, size=0.2, size_end=0.34, colors=[rgba("#ffffff"), rgba("#fbf7ef", 0)], loop=False),
    "sugar": dict(sprite="fx/sparkle.svg", burst=6, rate=40, duration=1.6, lifetime=0.8, speed=0.8, spread=60,
                  gravity=-7.0, size=0.12, size_end=0.06, colors=[rgba("#ffffff"), rgba("#fff3b0", 0.3)], loop=False),
    "crumbs": dict(sprite="fx/crumb.svg", burst=12, rate=0, duration=0.1, lifetime=0.9, speed=2.6, spread=140,
                   gravity=-10.0, size=0.16, size_end=0.1,
                   colors=[rgba("#f2506e"), rgba("#f8dfb4"), rgba("#4cb552", 0)], loop=False),
    "confetti": dict(shape=scrap(28, 16, 5, 2, 40), burst=60, rate=0, duration=0.2, lifetime=2.4, speed=6.0, spread=70,
                     gravity=-5.0, size=0.24, size_end=0.2,
                     colors=[rgba("#ff6f9a"), rgba("#ffcc33"), rgba("#5cc85a"), rgba("#4fb3f0", 0)], loop=False),
    "bubbles": dict(sprite="fx/bubble.svg", burst=4, rate=6, duration=3.0, lifetime=2.0, speed=0.8, spread=50,
                    gravity=0.6, size=0.18, size_end=0.34, colors=[rgba("#ffffff", 0.9), rgba("#ffffff", 0)], loop=True),
    "hearts": dict(sprite="fx/heart.svg", burst=10, rate=0, duration=0.1, lifetime=1.4, speed=2.5, spread=120,
                   gravity=1.0, size=0.3, size_end=0.1, colors=[rgba("#ff6f9a"), rgba("#ffc7d3", 0)], loop=False),
    "paint_red": paint("#f2506e", "#d63c5c"),
    "paint_white": paint("#ffffff", "#eef8d8"),
    "paint_green": paint("#4cb552", "#2f8a46"),
    # the showcase scene's one big burst of stars
    "showcase_burst": dict(sprite="fx/star.svg", burst=36, rate=0, duration=0.2, lifetime=3.2, speed=2.6,
                           spread=360, gravity=-0.6, size=0.4, size_end=0.16,
                           colors=[rgba("#ffe066"), rgba("#ff8fb0"), rgba("#ffffff", 0)], loop=False),
    "seeds": dict(sprite="fx/crumb.svg", burst=5, rate=0, duration=0.1, lifetime=0.5, speed=1.4, spread=180,
                  gravity=-6.0, size=0.12, size_end=0.06, colors=[rgba("#3f2a33"), rgba("#6b3a4b", 0)], loop=False),
}


def write_presets():
    out = os.path.join(ROOT, "..", "particles.json")
    with open(out, "w") as f:
        f.write("{\n" + ",\n".join(f' "{k}": {json.dumps(v)}' for k, v in PRESETS.items()) + "\n}\n")
