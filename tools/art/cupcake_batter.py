"""The cupcake recipe's batter scene "Watermelon Cup Cake": bowls, packs, bars, layers, egg,
blenders, hints. The bowls share their shape with the slice's mixing bowls (one drawing)."""

import math

from common import *  # noqa: F401,F403
from slice import bowl_front, write_bowls

F = "cupcake"

# (main, dark, light, what): watermelon red, rind green, lavender
BOWLS = [("#ff7f95", "#e0566f", "#ffc2cd", "watermelon red"),
         ("#6fcf6a", "#3f9f4e", "#bfeeb0", "rind green"),
         ("#b9a2f0", "#8d74cf", "#e0d6fb", "lavender")]


def wedge(x, y, s=1.0):
    """A tiny watermelon wedge, the cupcake bowls' print."""
    d = "M-14 -4 A14 14 0 0 0 14 -4 Z"
    return g(path(d, RIND, 3) + path("M-10 -4 A10 10 0 0 0 10 -4 Z", RED)
             + circle(-4, 0, 1.6, SEED) + circle(4, 0, 1.6, SEED), x, y, s)


def cup_bowl_front(col):
    # the slice bowl's body and lip, with a row of wedges under the lip instead of only dots
    return bowl_front(col) + "".join(wedge(70 + i * 50, 128 + (6 if i % 2 else 0), 1.2) for i in range(5))


def make():
    write_bowls(F, BOWLS, cup_bowl_front)
