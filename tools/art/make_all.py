"""Writes every SVG of assets/art and assets/particles.json.

    python3 tools/art/make_all.py

The art is drawn by the modules beside this file; each picture's size and subject also go into
the manifest of assets/art/README.md (printed with --manifest).
"""
import os
import sys

sys.dont_write_bytecode = True

import candy
import candy_finish
import fx
import menus
import slice as slice_art
import ui
from common import MANIFEST

for mod in (ui, menus, fx, slice_art, candy, candy_finish):
    mod.make()
__import__("cupcake_finish").make()  # the mould, the oven, the toppings, the table
fx.write_presets()
__import__("cupcake_batter").make()  # the cupcake's batter scene



def manifest():
    lines = []
    folder = None
    for f, name, w, h, what in sorted(MANIFEST):
        if f != folder:
            folder = f
            lines += ["", f"### {f}/", "", "| file | px | what |", "|---|---|---|"]
        lines.append(f"| {name} | {w}×{h} | {what} |")
    return "\n".join(lines) + "\n"


# The manifest part of assets/art/README.md is rewritten from what was drawn.
readme = os.path.join(os.path.dirname(__file__), "..", "..", "assets", "art", "README.md")
if os.path.exists(readme):
    text = open(readme).read()
    mark = "## Manifest\n"
    if mark in text:
        text = text[:text.index(mark) + len(mark)]
        text += "\nEvery SVG here, by folder (sizes in pixels; 100 px = 1 world unit).\n" + manifest()
        with open(readme, "w") as f:
            f.write(text)
print(len(MANIFEST), "files")
