"""The cupcake recipe's batter scene "Watermelon Cup Cake": bowls, the food-colour and milk
packs with their bars, the pink batter layers and swirl, the hand blenders and the kitchen.
The bowls, the other packs and bars, the spoon, the egg and the beaters are the slice's
drawings (the scene uses the slice's files for those that look the same)."""

from common import *  # noqa: F401,F403
from menus import B, CH, CW, L, R, T, bg_canvas, polka, window
from slice import bar_tile, batter_surface, bowl_front, mixer_beaters, mixer_body, mixing_frame, write_bowls
from treats import cupcake

F = "cupcake"

# (main, dark, light, what): watermelon red, rind green, lavender
BOWLS = [("#ff7f95", "#e0566f", "#ffc2cd", "watermelon red"),
         ("#6fcf6a", "#3f9f4e", "#bfeeb0", "rind green"),
         ("#b9a2f0", "#8d74cf", "#e0d6fb", "lavender")]
BATTER = "#ffc9d4"       # watermelon-pink batter
BATTER_DARK = "#f29bb0"


def wedge(x, y, s=1.0):
    """A tiny watermelon wedge, the cupcake bowls' print."""
    d = "M-14 -4 A14 14 0 0 0 14 -4 Z"
    return g(path(d, RIND, 3) + path("M-10 -4 A10 10 0 0 0 10 -4 Z", RED)
             + circle(-4, 0, 1.6, SEED) + circle(4, 0, 1.6, SEED), x, y, s)


def cup_bowl_front(col):
    # the slice bowl's body and lip, with a row of wedges under the lip
    return bowl_front(col) + "".join(wedge(70 + i * 50, 128 + (6 if i % 2 else 0), 1.2) for i in range(5))


# ------------------------------------------------------------------ packs (150 x 170)


def pack_food():
    """Watermelon-red food colour: a round dropper bottle with a heart label."""
    return (ellipse(75, 162, 46, 8, "#000000", op=0.1)
            + path("M40 84 Q40 64 60 60 L90 60 Q110 64 110 84 L112 148 Q112 160 100 160 L50 160 Q38 160 38 148 Z",
                   RED, 6)
            + rect(50, 98, 50, 40, 10, WHITE, 4) + path(heart_path(75, 118, 13), RED_DEEP)
            + rect(58, 36, 34, 28, 6, RIND, 5) + path("M64 36 Q64 10 75 10 Q86 10 86 36 Z", RIND_DARK, 5)
            + ellipse(50, 90, 6, 18, WHITE, op=0.55)
            + path("M120 40 Q128 54 128 60 A8 8 0 0 1 112 60 Q112 54 120 40 Z", RED, 4))


def pack_milk():
    """A milk carton with a blue cap and a drop on its side."""
    return (ellipse(75, 162, 50, 8, "#000000", op=0.1)
            + path("M32 62 L118 62 L118 152 Q118 160 110 160 L40 160 Q32 160 32 152 Z", WHITE, 6)
            + path("M32 62 L50 30 L100 30 L118 62 Z", "#e8f6ff", 6) + line(75, 30, 75, 62, "#c9dcea", 4)
            + rect(82, 16, 20, 18, 5, "#4fb3f0", 5)
            + rect(32, 96, 86, 38, 0, "#9ad6fa") + path("M32 96 L118 96 L118 134 L32 134 Z", None, 5)
            + path("M75 104 Q86 118 86 124 A11 11 0 0 1 64 124 Q64 118 75 104 Z", WHITE, 4, stroke="#4fb3f0")
            + rect(40, 70, 10, 80, 5, "#f2f7fb"))


# ------------------------------------------------------------------ bowl contents (280 x 100)


def layer_food():
    # a pink-red splash of colour on the right of the heap
    return (path(blob(206, 76, 52, 16, 9, 0.12, 6), RED, 5) + path(blob(200, 72, 30, 8, 7, 0.1, 2), "#ff8fa8")
            + circle(176, 62, 6, RED, 3) + circle(236, 64, 5, RED, 3))


def layer_milk():
    # a pool of milk under everything, filling the bottom of the bowl
    return (ellipse(140, 80, 128, 20, WHITE, 5) + ellipse(110, 76, 40, 6, "#eef7ff")
            + ellipse(186, 82, 22, 4, "#eef7ff"))


def pink_done():
    """The smooth watermelon batter, with a few seed-dark specks (the frame named "mix")."""
    return (batter_surface(BATTER) + ellipse(140, 54, 100, 20, "#ffd9e1", op=0.9)
            + path("M132 44 Q140 22 150 44 Z", BATTER, 4) + ellipse(98, 42, 34, 6, WHITE, op=0.8)
            + "".join(seed_shape(x, y, 0.35, a) for x, y, a in ((80, 56, -20), (180, 48, 25), (214, 62, 5)))
            + ellipse(190, 60, 12, 3, WHITE, op=0.7))


# ------------------------------------------------------------------ blenders (240 x 340)
BLENDERS = [("#ff6f9a", "#d44878", "pink"), ("#3fc5b5", "#2a9488", "teal"), ("#a98be8", "#7d62c2", "purple")]


# ------------------------------------------------------------------ the kitchen


def cupcake_jar(x, y, s=1.0):
    return g(rect(-40, -60, 80, 110, 18, "#eef7ff", 5) + g(cupcake(0, 0, 0.28), 0, 0)
             + rect(-46, -74, 92, 20, 9, PINK, 5) + rect(-30, -50, 10, 80, 5, WHITE, op=0.6), x, y, s)


def batter_bg():
    out = [rect(L, T, R - L, B - T, 0, "#ffeef2"), polka("#ffd3de", 10, 70, 0.9, -150, 470),
           window(230, 60, 240, 190)]
    # a shelf of cupcake jars on each side of the window, the jars inside the narrowest screen
    for x0, jars in ((-40, (105, 185)), (500, (510, 588))):
        out.append(rect(x0, 296, 240, 20, 8, WOOD_LIGHT, 5))
        out.append("".join(cupcake_jar(x, 240, 0.8) for x in jars))
    out.append(rect(L, 440, R - L, 40, 0, WOOD_DARK, 0))
    out.append(rect(L - 10, 450, R - L + 20, 40, 12, WOOD_LIGHT, 6))
    out.append(rect(L - 10, 484, R - L + 20, B - 484 + 10, 0, "#ffd6a8", 6))
    for i in range(9):
        out.append(line(L, 560 + i * 80, R, 560 + i * 80, "#f2bc86", 4))
    return "".join(out)


def counter_front():
    """The table's front edge and the cupboard doors under it (800 x 200): on tall screens it
    stands in front of the choice bars once they have gone down."""
    out = [rect(-10, 0, 820, 34, 12, WOOD_LIGHT, 6), rect(-10, 28, 820, 190, 0, WOOD, 6)]
    for i in range(4):
        x = 20 + i * 192
        out.append(rect(x, 52, 176, 170, 22, "#eab07a", 5) + circle(x + 88, 84, 10, "#fff3df", 4))
    return "".join(out)


def make():
    write_bowls(F, BOWLS, cup_bowl_front)
    for name, fn, col, what in (("food", pack_food, "#ffd0da", "food colour: a red dropper bottle"),
                                ("milk", pack_milk, "#dff1ff", "milk: a carton with a blue cap")):
        write(f"{F}/{name}.svg", 150, 170, fn(), f"pack: {what}")
        write(f"{F}/bar_{name}.svg", 120, 120, bar_tile(fn(), col), f"shelf tile (ingredient bar): {what}")
    for name, body, what in (("layer_food", layer_food(), "a red splash of food colour (right)"),
                             ("layer_milk", layer_milk(), "a pool of milk across the bottom")):
        write(f"{F}/{name}.svg", 280, 100, body, f"bowl content: {what}")
    for k in range(4):
        write(f"{F}/mixing/{k + 1}.svg", 280, 100, mixing_frame(k, BATTER, (WHITE, RED, "#ffd36e")), f"pink batter swirl, frame {k + 1}")
    write(f"{F}/mixing/mix.svg", 280, 100, pink_done(), "smooth pink batter (the frame named \"mix\")")
    for i, col in enumerate(BLENDERS, 1):
        write(f"{F}/blender_{i}.svg", 240, 340, mixer_body(col), f"hand blender {i} ({col[2]}), body")
        write(f"{F}/blender_icon_{i}.svg", 240, 340, mixer_body(col) + mixer_beaters(0),
              f"hand blender {i} ({col[2]}) with beaters, for the blender choice bar")
    write(f"{F}/counter_front.svg", 800, 200, counter_front(),
          "the table's front edge and cupboard doors, in front of the lowered choice bars")
    write(f"{F}/batter_bg.svg", CW, CH, bg_canvas(batter_bg()),
          "batter scene: pink polka wall, window, shelves of cupcake jars, a peach counter")

