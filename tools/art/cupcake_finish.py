"""The cupcake after the batter: the mould and the oven, the toppings, and the cupcake at the
table. (The bowl looks and the batter come from cupcake_batter.py.)"""

import math

from common import *  # noqa: F401,F403
from slice import scallops
from menus import B, BH, BW, CH, CW, L, R, T, bg_canvas, bunting, counter, gingham, polka, sparkle4, tiles, window

F = "cupcake"

TIN, TIN_DARK, TIN_LIGHT = "#c9d3de", "#97a6b8", "#eef3f8"
BATTER, BATTER_DARK = "#ff9fb6", "#f07b98"
CAKE_TOP, CAKE_TOP_DARK, CAKE_CRUMB = "#f2b866", "#d99440", "#ffc2cf"

# ------------------------------------------------------------------ the mould (290 x 160)
# Its four wells at these pixel centres; the scene puts "l1" ... "l4" and "j1" ... "j4" there.
WELLS = {"l1": (73, 50), "l2": (216, 50), "l3": (73, 110), "l4": (216, 110)}
WELL_RX, WELL_RY = 58, 24


def mould():
    out = [rect(6, 14, 278, 142, 30, TIN_DARK, 6), rect(6, 6, 278, 138, 30, TIN, 6),
           rect(20, 14, 250, 12, 6, TIN_LIGHT, op=0.8)]
    for x, y in WELLS.values():
        out.append(ellipse(x, y + 3, WELL_RX, WELL_RY, TIN_DARK, 5))
        out.append(ellipse(x, y + 6, WELL_RX - 12, WELL_RY - 9, "#7d8da0"))
        out.append(path(f"M{n(x - 40)} {n(y - 8)} Q{n(x)} {n(y - 20)} {n(x + 40)} {n(y - 8)}", None, 4,
                        stroke=TIN_LIGHT, op=0.8))
    return "".join(out)


def well_batter():
    """Batter filling a well (110 x 50), drawn over the well's hole."""
    return (ellipse(55, 27, 50, 19, BATTER, 4) + ellipse(55, 24, 36, 11, "#ffc0cf")
            + ellipse(38, 21, 10, 4, WHITE, op=0.7))


def baked_cake():
    """A baked cake risen out of its well (120 x 80): a golden dome with a pink crumb showing."""
    dome = "M8 62 C8 18 40 6 60 6 C80 6 112 18 112 62 Q60 76 8 62 Z"
    return (ellipse(60, 64, 54, 12, CAKE_CRUMB, 4) + path(dome, CAKE_TOP, 5)
            + path("M18 50 Q60 62 102 50", None, 4, stroke=CAKE_TOP_DARK, op=0.7)
            + ellipse(40, 24, 14, 6, "#ffe0a8", op=0.9, rot=-20)
            + "".join(circle(x, y, 3, CAKE_TOP_DARK, op=0.7) for x, y in ((70, 20), (88, 34), (50, 40))))


def bowl_batter():
    """The pink batter in the bowl ("mixing", 280 x 100, between the bowl's back and front)."""
    return (ellipse(140, 60, 128, 30, BATTER, 5) + ellipse(140, 56, 100, 18, "#ffc0cf")
            + path("M70 56 Q110 44 150 56 Q190 68 214 54", None, 5, stroke=BATTER_DARK, op=0.6)
            + ellipse(88, 48, 20, 6, WHITE, op=0.7))


# ------------------------------------------------------------------ the oven (400 x 340)
# The door opening lies at x 60 ... 340, y 130 ... 300; the door (300 x 170, pivot at its bottom
# middle) stands on the opening's bottom edge.


def oven():
    out = [rect(10, 24, 380, 312, 40, "#d9534f", 6), rect(10, 14, 380, 312, 40, "#ff6257", 6),
           rect(26, 26, 348, 80, 24, "#fff3df", 5),
           rect(56, 126, 288, 178, 18, "#5a3340", 6), rect(76, 150, 248, 130, 10, "#7a4654"),
           line(76, 230, 324, 230, "#b08a94", 6)]
    # the control panel: a clock face and two little lamps; the knob is its own sprite
    out.append(circle(110, 66, 26, WHITE, 5) + line(110, 66, 110, 50, OL, 4) + line(110, 66, 122, 70, OL, 4))
    out.append(circle(190, 66, 10, "#ffcc33", 4) + circle(230, 66, 10, "#5cc85a", 4))
    out.append(rect(30, 316, 60, 22, 8, OL) + rect(310, 316, 60, 22, 8, OL))
    out.append(ellipse(60, 40, 20, 6, WHITE, op=0.4, rot=-10))
    return "".join(out)


def oven_door():
    """The door (300 x 170) with a see-through glass, so the cakes show while they bake."""
    frame = ("M22 6 L278 6 Q294 6 294 22 L294 148 Q294 164 278 164 L22 164 Q6 164 6 148 L6 22 Q6 6 22 6 Z "
             "M48 44 Q36 44 36 56 L36 132 Q36 144 48 144 L252 144 Q264 144 264 132 L264 56 Q264 44 252 44 Z")
    return (path(frame, "#ff8a80", 6, extra='fill-rule="evenodd"')
            + rect(36, 44, 228, 100, 12, "#bfe9ff", 0, op=0.3)
            + rect(36, 44, 228, 100, 12, None, 5)
            + path("M56 60 L90 60 L60 120 Z", WHITE, op=0.5)
            + rect(70, 16, 160, 18, 9, "#fff3df", 5))


def oven_glow():
    """The light of the baking over the door's glass ("dor1")."""
    return (rect(36, 44, 228, 100, 12, "#ffb62e", op=0.45)
            + ellipse(150, 94, 90, 34, "#ffdc5e", op=0.5))


def oven_done():
    """The cakes are done: a golden shine and sparkles over the glass ("dor2")."""
    return (rect(36, 44, 228, 100, 12, "#ffe68a", op=0.35)
            + "".join(path(sparkle4(x, y, r), WHITE, 3, stroke="#ffcc33")
                      for x, y, r in ((70, 70, 16), (230, 64, 12), (200, 120, 18), (110, 122, 10))))


def oven_knob():
    return (circle(45, 48, 38, "#a0392f") + circle(45, 44, 38, "#fff3df", 6)
            + rect(39, 10, 12, 34, 6, "#ff6257", 4) + circle(45, 44, 10, "#f2c9d4", 4))


def bake_bg():
    out = [rect(L, T, R - L, B - T, 0, "#fff1df"), tiles(-70, -210, BW + 70, 560, 70, "#fff6ea", "#f5d9b8"),
           window(40, 30, 170, 150)]
    out.append(counter(540, doors=False))
    for i in range(8):
        out.append(line(L, 640 + i * 90, R, 640 + i * 90, "#d08e52", 4))
    out.append(rect(515, 440, 100, 102, 24, "#7fd8b8", 5) + rect(535, 410, 60, 40, 12, WOOD_LIGHT, 5))
    # the cooling rack where the baked mould comes to rest, and a folded tea towel
    out.append(ellipse(345, 880, 170, 14, "#000000", op=0.1))
    out.append(rect(180, 800, 330, 70, 16, None, 6, stroke=TIN_DARK))
    for i in range(1, 8):
        out.append(line(180 + i * 41, 804, 180 + i * 41, 866, TIN_DARK, 4))
    out.append(rect(470, 940, 140, 80, 14, "#ffc7d3", 5) + line(470, 965, 610, 965, "#ff8fa8", 8)
               + line(470, 995, 610, 995, "#ff8fa8", 8))
    return out


# ------------------------------------------------------------------ the cupcake (260 x 190)
# "cup" (back of the paper cup), "cup1" (its pleated front) and "c2" (the dashed place of the
# cup) share one canvas; the cake in the cup ("cake1", 240 x 110) sits on its rim, the cream
# (290 x 200) over the cake.
CUPS = [("#ff8fb0", "#e0668f", "#ffc7d6", "pink stripes"), ("#7fd8b8", "#4fb08f", "#c2f0de", "mint dots"),
        ("#ffd166", "#e6a93a", "#ffe9a8", "yellow with a rind band")]
CUP_OUT = "M14 30 L246 30 L214 180 Q212 186 204 186 L56 186 Q48 186 46 180 Z"


def cup_back(col):
    main, dark, light, _ = col
    return ellipse(130, 30, 116, 22, dark, 5) + ellipse(130, 32, 100, 14, "#7a4654", op=0.5)


def cup_front(col, k):
    main, dark, light, _ = col
    out = [path(CUP_OUT, main, 6)]
    for i in range(-4, 5):
        out.append(line(130 + i * 26, 36, 130 + i * 19, 182, dark if k == 0 else light, 7 if k == 0 else 4))
    if k == 1:
        for j, y in enumerate((70, 110, 150)):
            for i in range(-3, 4):
                out.append(circle(130 + i * (30 - j * 3) + (12 if j % 2 else 0), y, 8, WHITE, op=0.85))
    if k == 2:
        out.append(path("M24 150 L236 150 L220 180 Q212 186 204 186 L56 186 Q48 186 40 180 Z", RIND, 0))
        out.append(path("M27 140 L233 140 L231 150 L29 150 Z", RIND_PALE))
    out.append(path("M40 60 L60 170", None, 8, stroke=WHITE, op=0.5))
    out.append(path(CUP_OUT, None, 6))
    return "".join(out)


def cup_dashed():
    return path(CUP_OUT, WHITE, 4, stroke=OL_SOFT, op=0.5, extra='stroke-dasharray="12 9"')


def cake_in_cup():
    """The cake's top standing out of the cup (240 x 110)."""
    dome = "M10 96 C10 30 70 8 120 8 C170 8 230 30 230 96 Z"
    return (path(dome, CAKE_TOP, 6) + path("M24 82 Q120 100 216 82", None, 5, stroke=CAKE_TOP_DARK, op=0.6)
            + ellipse(74, 36, 26, 9, "#ffe0a8", op=0.9, rot=-18))


def cake_bare():
    """The baked cake straight from the mould (220 x 190): golden dome over a pink crumb base."""
    base = "M30 96 L190 96 L172 178 Q170 184 162 184 L58 184 Q50 184 48 178 Z"
    dome = "M14 104 C14 30 70 10 110 10 C150 10 206 30 206 104 Q110 124 14 104 Z"
    return (path(base, CAKE_CRUMB, 6) + path("M58 110 L70 176 M110 112 L110 178 M160 110 L150 176", None, 4,
                                                stroke="#f59ab0")
            + path(dome, CAKE_TOP, 6) + path("M28 92 Q110 110 192 92", None, 5, stroke=CAKE_TOP_DARK, op=0.6)
            + ellipse(70, 40, 24, 9, "#ffe0a8", op=0.9, rot=-18))


def cake_paper():
    return ellipse(140, 44, 132, 32, WHITE, 5) + ellipse(140, 44, 106, 22, "#f6ecdf")


CREAMS = [("#ff8fa8", "#ffc7d3", "#e0668f", "strawberry pink"), ("#fff6e6", "#ffffff", "#e8d2b8", "vanilla white"),
          ("#a6dc78", "#d8f2bf", "#4cb552", "melon green")]


def cream(col):
    """A swirl of cream (290 x 200): three rolls and a curl on top."""
    main, light, dark, _ = col
    out = [path("M8 168 Q6 128 40 122 L250 122 Q284 128 282 168 Q270 192 240 188 Q200 198 145 194 "
                "Q90 198 50 188 Q20 192 8 168 Z", main, 6)]
    out.append(path("M34 124 Q30 84 70 80 L220 80 Q262 84 256 124 Q230 140 145 138 Q60 140 34 124 Z", light, 6))
    out.append(path("M66 82 Q62 46 100 42 L190 42 Q228 46 224 82 Q200 96 145 94 Q90 96 66 82 Z", main, 6))
    out.append(path("M112 44 Q110 8 150 6 Q172 8 166 26 Q158 40 140 36", light, 6))
    for y, w in ((160, 110), (112, 90), (70, 60)):
        out.append(path(f"M{145 - w} {y} Q145 {y + 14} {145 + w} {y}", None, 4, stroke=dark, op=0.6))
    out.append(ellipse(70, 150, 22, 7, WHITE, op=0.6, rot=-10))
    return "".join(out)


SPRINKLES = ["rainbow strands", "sugar pearls", "little stars"]
STRAND_COLS = ["#ff6257", "#ffcc33", "#5cc85a", "#4fb3f0", "#a98be8", WHITE]


def sprinkle_bits(k, cx, cy, s=1.0):
    out = []
    spots = [(-12, -8, 30), (10, -12, -40), (14, 8, 70), (-10, 12, -10), (0, 0, 10)]
    for i, (x, y, a) in enumerate(spots):
        x, y = cx + x * s, cy + y * s
        col = STRAND_COLS[(i + k) % len(STRAND_COLS)]
        if k == 0:
            out.append(rect(x - 7 * s, y - 2.5 * s, 14 * s, 5 * s, 2.5 * s, col, 2, rot=a))
        elif k == 1:
            out.append(circle(x, y, 4.5 * s, (WHITE, "#ffc7d3", "#ffe68a")[i % 3], 2)
                       + circle(x - 1.5 * s, y - 1.5 * s, 1.4 * s, WHITE, op=0.8))
        else:
            out.append(path(rounded_star(x, y, 7 * s, 3.2 * s), ("#ffcc33", "#ff6f9a", "#9ad6fa")[i % 3], 2))
    return "".join(out)


def sprinkle(k):
    """One tap's sprinkles (60 x 60): a small scatter of one kind."""
    return sprinkle_bits(k, 30, 30, 1.4)


def sprinkle_jar(k):
    """A sprinkle shaker (120 x 160) showing its kind through the glass."""
    out = [rect(22, 40, 76, 112, 22, "#eef8ff", 5), rect(16, 14, 88, 34, 14, ("#ff6f9a", "#4fb3f0", "#ffcc33")[k], 5)]
    for x in (40, 60, 80):
        out.append(circle(x, 24, 4, OL_SOFT))
    for j in range(3):
        out.append(sprinkle_bits(k, 60 + (j - 1) * 10, 76 + j * 24, 1.1))
    out.append(rect(32, 52, 10, 80, 5, WHITE, op=0.7))
    return "".join(out)


def round_button(col, body):
    fill, shadow, shine = col
    return (circle(70, 74, 62, shadow) + circle(70, 68, 62, fill, 6)
            + ellipse(48, 36, 22, 10, shine, op=0.9, rot=-20) + body)


def cream_btn():
    """A piping bag on a pink button (140 x 140)."""
    bag = "M40 36 L100 36 L78 100 Q70 112 62 100 Z"
    return round_button(B_PINK, path(bag, WHITE, 5) + path("M62 100 L70 118 L78 100 Z", "#ff8fa8", 4)
                        + path("M46 52 Q70 62 94 52", None, 4, stroke="#ffc7d3"))


def sprinkle_btn():
    """A sprinkle shaker on a blue button (140 x 140)."""
    return round_button(B_BLUE, g(sprinkle_jar(0), 34, 22, s=0.6))


def eat_btn():
    """A cupcake on a green button (140 x 140): to the table."""
    from treats import cupcake
    return round_button(B_GREEN, cupcake(70, 78, 0.42))


def top_bg():
    out = [rect(L, T, R - L, B - T, 0, "#e8f4ff"), polka("#cfe6fb", 10, 70, 0.9, 0, 700), bunting(50)]
    out.append(gingham(700, col="#7cc4f4"))
    out.append(ellipse(350, 780, 240, 40, WHITE, 6))
    return out


# ------------------------------------------------------------------ the table: "cupeat"
HALO = "#fff6ea"


def eat_bg():
    out = [rect(L, T, R - L, B - T, 0, "#ffe3ec"), polka("#ffc7d6", 10, 72, 0.9, 0, 760), bunting(40)]
    # a calm round light behind the cupcake: the bites show it
    out.append(circle(350, 500, 230, "#ffd3df") + circle(350, 500, 214, HALO))
    out.append(gingham(760, col="#ff8fa8"))
    out.append(ellipse(350, 770, 190, 34, WHITE, 6))
    return out


BITE_TOP = ((-46, 2), (-32, -13), (-16, -20), (0, -23), (16, -21), (32, -13), (46, 2))
BITE_BOTTOM = ((46, 2), (32, 16), (16, 22), (0, 24), (-16, 22), (-32, 15), (-46, 2))


def cup_bite():
    """A bite out of the cupcake ("DPM", 110 x 80): a scalloped hole to the light behind it,
    edged with the cake's pink crumb; under the upper teeth the far wall of the bitten cake shows,
    with a chocolate seed in it."""
    hole = scallops(BITE_TOP) + scallops(BITE_BOTTOM, start=False) + " Z"
    lx, ly = BITE_TOP[0]

    def band(low):  # under the upper teeth, down to a smooth curve `low` at the middle
        return scallops(BITE_TOP) + f" Q0 {n(2 * low - ly)} {n(lx)} {n(ly)} Z"
    return g(path(hole, None, 12, stroke=CAKE_CRUMB) + path(hole, HALO) + path(band(4), "#f59ab0")
             + path(band(-6), CAKE_CRUMB) + seed_shape(-14, -12, 0.5, 70) + seed_shape(18, -10, 0.5, -60)
             + path(hole, None, 4, stroke=OL_SOFT), 55, 40)


def make():
    write(f"{F}/bake_bg.svg", CW, CH, bg_canvas("".join(bake_bg())),
          "baking scene: tiled wall, a window, a long wooden counter with a cooling rack")
    write(f"{F}/bake_batter.svg", 280, 100, bowl_batter(), "the batter in the bowl (\"mixing\"), between back and front")
    write(f"{F}/mould.svg", 290, 160, mould(), "cupcake mould \"mod\": a tin tray with four wells")
    write(f"{F}/mould_batter.svg", 110, 50, well_batter(), "batter in one well (\"l1\" ... \"l4\")")
    write(f"{F}/mould_cake.svg", 120, 80, baked_cake(), "a baked cake risen out of its well (\"j1\" ... \"j4\")")
    write(f"{F}/oven.svg", 400, 340, oven(), "the oven: red body, control panel, dark opening")
    write(f"{F}/oven_door.svg", 300, 170, oven_door(), "oven door \"dor\" with a see-through glass; pivot bottom")
    write(f"{F}/oven_glow.svg", 300, 170, oven_glow(), "the baking light over the door's glass (\"dor1\")")
    write(f"{F}/oven_done.svg", 300, 170, oven_done(), "golden shine and sparkles over the glass (\"dor2\")")
    write(f"{F}/oven_knob.svg", 90, 90, oven_knob(), "the timer knob \"btn\" with its pointer up")
    write(f"{F}/top_bg.svg", CW, CH, bg_canvas("".join(top_bg())),
          "topping scene: sky-blue dotted wall, bunting, a blue gingham table")
    write(f"{F}/cake_bare.svg", 220, 190, cake_bare(), "the baked cake straight from the mould (\"cake\")")
    write(f"{F}/cake_paper.svg", 280, 90, cake_paper(), "baking paper under the bare cake (\"c1\")")
    write(f"{F}/cup_dashed.svg", 260, 190, cup_dashed(), "dashed outline where the paper cup goes (\"c2\")")
    write(f"{F}/cake_in_cup.svg", 240, 110, cake_in_cup(), "the cake's top standing out of the paper cup (\"cake1\")")
    for i, col in enumerate(CUPS, 1):
        write(f"{F}/cup_{i}.svg", 260, 190, cup_back(col), f"paper cup {i} ({col[3]}), back: its open rim")
        write(f"{F}/cup_front_{i}.svg", 260, 190, cup_front(col, i - 1),
              f"paper cup {i} ({col[3]}), front: the pleated wall, over the cake")
        write(f"{F}/cup_icon_{i}.svg", 260, 190, cup_back(col) + cup_front(col, i - 1),
              f"paper cup {i} ({col[3]}) whole, for the cup bar")
    for i, col in enumerate(CREAMS, 1):
        write(f"{F}/cream_{i}.svg", 290, 200, cream(col), f"cream {i} ({col[3]}): a swirl of three rolls")
    for k, what in enumerate(SPRINKLES):
        write(f"{F}/sprinkle_{k + 1}.svg", 60, 60, sprinkle(k), f"sprinkles {k + 1}: one tap's scatter of {what}")
        write(f"{F}/sprinkle_jar_{k + 1}.svg", 120, 160, sprinkle_jar(k), f"a shaker of {what} (\"sp\", the bar)")
    write(f"{F}/cream_btn.svg", 140, 140, cream_btn(), "cream button: a piping bag on a pink button")
    write(f"{F}/sprinkle_btn.svg", 140, 140, sprinkle_btn(), "sprinkles button: a shaker on a blue button")
    write(f"{F}/eat_btn.svg", 140, 140, eat_btn(), "to the table: a cupcake on a green button")
    write(f"{F}/eat_bg.svg", CW, CH, bg_canvas("".join(eat_bg())),
          "end scene \"cupeat\": party wall, a round light behind the cupcake, a pink table")
    write(f"{F}/cup_bite.svg", 110, 80, cup_bite(), "a bite out of the cupcake (\"DPM\"), down to the light behind")
