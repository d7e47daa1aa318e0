"""The ice candy's last steps: the freezer with its glass door and frost meter, the paint brush
and its pot, the paint dabs that finish the candy, the sprinkles, the bite, and the backdrops of
the freezing, painting and eating scenes.

The freezer (320 x 500) keeps its cold compartment at x 40..280, y 120..440; the door (260 x 330)
hangs from its lower edge (pivot at the bottom), so turned 130 degrees about x it folds down
below the freezer. Paint dabs are drawn small on a wider see-through canvas so the brush tip finds
them easily.
"""

import math

from common import *  # noqa: F401,F403
from candy import candy_bg
from menus import CH, CW, bg_canvas, sparkle4

F = "candy"
ICE_BLUE = "#e8f6ff"
COLD = "#bfe3f7"
COLD_DEEP = "#8ecbef"
FROST_EDGE = "#7cc4f4"


# ------------------------------------------------------------------ freezer
def freezer():
    out = [rect(30, 486, 40, 14, 6, OL_SOFT), rect(250, 486, 40, 14, 6, OL_SOFT),  # feet
           rect(6, 6, 308, 484, 34, ICE_BLUE, 6),
           rect(22, 18, 276, 86, 20, WHITE, 4),  # the top panel
           rect(44, 48, 150, 26, 13, "#dbeefb", 3),  # the meter's track
           rect(40, 120, 240, 320, 18, COLD, 5),  # the compartment
           rect(52, 132, 216, 60, 12, "#d6eefb", op=0.8)]
    for y in (210, 300, 380):
        out.append(line(54, y, 266, y, COLD_DEEP, 5))
    for x, y, r in ((70, 160, 10), (250, 240, 8), (78, 410, 9), (240, 400, 11)):
        out.append(path(sparkle4(x, y, r), WHITE, op=0.9))
    out.append(rect(24, 24, 10, 440, 5, WHITE, op=0.6))
    out.append(rect(6, 6, 308, 484, 34, None, 6))
    return "".join(out)


def door():
    """The glass door: a frame round see-through glass with glints, a handle at the top."""
    ring = path("M22 4 L238 4 Q256 4 256 22 L256 308 Q256 326 238 326 L22 326 Q4 326 4 308 L4 22 Q4 4 22 4 Z "
                "M38 40 L222 40 Q234 40 234 52 L234 290 Q234 302 222 302 L38 302 Q26 302 26 290 L26 52 "
                "Q26 40 38 40 Z", "#d9ecf9", 6, extra='fill-rule="evenodd"')
    pane = rect(26, 40, 208, 262, 12, "#cfe9fb", op=0.3)
    glints = (path("M50 90 L100 60", None, 10, stroke=WHITE, op=0.8)
              + path("M50 130 L140 70", None, 6, stroke=WHITE, op=0.6)
              + path("M170 280 L214 250", None, 8, stroke=WHITE, op=0.7))
    return pane + ring + glints + rect(96, 12, 68, 18, 9, "#ff8fa8", 4)


def meter():
    """The frost meter that fills while the candy freezes (200 x 30, grows from its left end)."""
    return (rect(3, 3, 194, 24, 12, "#4fb3f0", 3) + rect(12, 7, 150, 7, 4, WHITE, op=0.6))


def freeze_button():
    """The round control that switches the cold on: a snowflake on a blue button (120 x 120)."""
    fill, dark, light = B_BLUE
    out = [circle(60, 64, 52, dark, 5), circle(60, 58, 46, fill), ellipse(44, 34, 18, 8, light, op=0.9, rot=-25)]
    for i in range(3):
        a = math.radians(i * 60 + 90)
        dx, dy = 26 * math.cos(a), 26 * math.sin(a)
        out.append(line(60 - dx, 58 - dy, 60 + dx, 58 + dy, WHITE, 8))
    out.append(circle(60, 58, 8, WHITE))
    out.append(circle(60, 58, 46, None, 5))
    return "".join(out)


# ------------------------------------------------------------------ painting
def brush():
    """A fat paint brush, its tip at the bottom (70 x 190)."""
    return (rect(24, 4, 22, 110, 11, "#ff9a3c", 5) + rect(29, 12, 6, 80, 3, WHITE, op=0.6)
            + rect(18, 108, 34, 26, 6, "#c9d9ee", 5)
            + path("M20 132 L50 132 Q58 160 35 186 Q12 160 20 132 Z", "#fff6e6", 5)
            + path("M24 156 Q35 150 46 156 Q44 172 35 184 Q26 172 24 156 Z", "#ff6f9a"))


def paint_pot():
    """The pot of paint the brush waits in (130 x 120)."""
    return (ellipse(65, 112, 54, 7, "#000000", op=0.1)
            + path("M14 34 L116 34 L106 108 Q65 118 24 108 Z", "#ffffff", 5)
            + ellipse(65, 34, 51, 14, "#ff6f9a", 5)
            + path("M30 40 Q40 70 34 84", None, 8, stroke="#ff6f9a")
            + path("M96 44 Q100 60 94 70", None, 8, stroke="#ffcc33")
            + rect(26, 56, 10, 36, 5, "#eef3fa", op=0.8))


DAB_COLS = [("pink", "#ff6f9a", "#d44878"), ("yellow", "#ffcc33", "#e09a1a"),
            ("blue", "#4fb3f0", "#2f84c4"), ("choc", "#8a5a3c", "#5e3a26")]


def dab(col, dark, k):
    """A swirl of paint in the middle of a wide see-through canvas (100 x 90)."""
    body = blob(50, 45, 27, 21, k=8, wob=0.12, seed=k + 3)
    return (path(body, col, 4, stroke=dark) + ellipse(41, 37, 9, 5, WHITE, op=0.7, rot=-20)
            + circle(62, 52, 3.5, WHITE, op=0.7))


def dab_mark():
    """Where the brush goes: a ring of lilac dots, apart from the frost's white ones (100 x 90)."""
    out = []
    for i in range(10):
        a = 2 * math.pi * i / 10
        out.append(circle(50 + 26 * math.cos(a), 45 + 20 * math.sin(a), 4, "#a98be8", 1.5, stroke=WHITE, op=0.85))
    return "".join(out)


def sprinkles():
    """Sugar sprinkles over the candy's middle (200 x 230), the topping of the icon panel."""
    cols = ["#ffcc33", "#4fb3f0", "#ffffff", "#a98be8", "#5cc85a", "#ff9a3c"]
    out = []
    for i in range(26):
        a = i * 2.39996
        r = 14 + 80 * math.sqrt((i + 0.5) / 26)
        x, y = 100 + r * math.cos(a) * 0.9, 115 + r * math.sin(a) * 1.1
        out.append(rect(x - 9, y - 3.5, 18, 7, 3.5, cols[i % len(cols)], 2, rot=(i * 47) % 180))
    return "".join(out)


def sprinkle_icon():
    """The icon panel's button: a shaker of sprinkles (120 x 120)."""
    fill, dark, light = B_PURPLE
    return (circle(60, 64, 52, dark, 5) + circle(60, 58, 46, fill)
            + rect(40, 40, 40, 48, 10, WHITE, 4) + rect(44, 28, 32, 16, 8, "#ffcc33", 4)
            + circle(52, 36, 2.5, OL) + circle(60, 34, 2.5, OL) + circle(68, 36, 2.5, OL)
            + rect(46, 58, 8, 4, 2, "#ff6f9a") + rect(62, 66, 8, 4, 2, "#4fb3f0") + rect(50, 74, 8, 4, 2, "#5cc85a")
            + ellipse(44, 30, 14, 6, light, op=0.5, rot=-25) + circle(60, 58, 46, None, 5))


def eat_icon():
    """The eat button's picture: a round candy on its stick with a bite out of it (120 x 120)."""
    fill, dark, light = B_PINK
    return (circle(60, 64, 52, dark, 5) + circle(60, 58, 46, fill)
            + rect(54, 70, 12, 36, 6, WOOD_LIGHT, 3)
            + path("M60 18 C82 18 90 36 90 52 C90 70 78 80 60 80 C42 80 30 70 30 52 C30 36 38 18 60 18 Z",
                   "#fff0f3", 4)
            + circle(88, 34, 11, fill) + circle(78, 24, 8, fill)
            + ellipse(48, 40, 6, 10, WHITE, op=0.8, rot=18) + circle(60, 58, 46, None, 5))


def bite():
    """A bite out of the candy, down to the cream board behind it (110 x 90)."""
    d = blob(55, 45, 46, 36, k=9, wob=0.1, seed=11)
    return path(d, "#ffd9e2") + g(g(path(d, "#fff6e6"), -55, -45), 55, 47, s=0.84)


def board():
    """The cream board the candy is shown on at the end (440 x 440)."""
    return (circle(220, 226, 210, "#e9b98f") + circle(220, 220, 210, "#fff6e6", 6)
            + circle(220, 220, 180, None, 4, stroke="#ffc7d3"))


def make():
    write(f"{F}/freezer.svg", 320, 500, freezer(), "the freezer \"fr\": top panel, cold compartment, feet")
    write(f"{F}/freezer_door.svg", 260, 330, door(), "the freezer's glass door \"dr\" (hinged at its lower edge)")
    write(f"{F}/freezer_meter.svg", 200, 30, meter(), "the frost meter \"dor\", grows from its left end")
    write(f"{F}/freezer_button.svg", 120, 120, freeze_button(), "the freezer's snowflake button")
    write(f"{F}/brush.svg", 70, 190, brush(), "the candy paint brush \"br\", tip at the bottom")
    write(f"{F}/paint_pot.svg", 130, 120, paint_pot(), "the pot of paint \"bp\"")
    for k, (name, col, dark) in enumerate(DAB_COLS):
        write(f"{F}/paint_{name}.svg", 100, 90, dab(col, dark, k), f"a dab of {name} paint on a see-through canvas")
    write(f"{F}/paint_mark.svg", 100, 90, dab_mark(), "a faint ring where a dab of paint goes")
    write(f"{F}/sprinkles.svg", 200, 230, sprinkles(), "sugar sprinkles over the candy's middle")
    write(f"{F}/icon_sprinkles.svg", 120, 120, sprinkle_icon(), "button: a sprinkle shaker")
    write(f"{F}/icon_eat.svg", 120, 120, eat_icon(), "button: a bitten ice candy")
    write(f"{F}/candy_bite.svg", 110, 90, bite(), "a bite out of the candy, down to the cream board")
    write(f"{F}/eat_board.svg", 440, 440, board(), "the cream board behind the candy at the end")
    for name, args, what in (("freezn_bg", ("#e6f6ff", "#c6e6fb", "#9ad6fa"), "freezing scene: cool blue wall, blue table"),
                             ("paint_bg", ("#fff0f6", "#ffd6e6", "#a98be8"), "painting scene: pink wall, lilac table"),
                             ("eat_bg", ("#fff6d6", "#ffe69a", "#ff8fa8"), "end scene: butter wall, pink table")):
        write(f"{F}/{name}.svg", CW, CH, bg_canvas("".join(candy_bg(*args))), what)
