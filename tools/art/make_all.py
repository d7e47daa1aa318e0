"""Writes every SVG of assets/art and assets/particles.json.

    python3 tools/art/make_all.py

The art is drawn by the modules beside this file; each picture's size and subject also go into
the manifest of assets/art/README.md (printed with --manifest).
"""
import sys

import fx
import menus
import slice as slice_art
import ui
from common import MANIFEST

for mod in (ui, menus, fx, slice_art):
    mod.make()
fx.write_presets()

if "--manifest" in sys.argv:
    folder = None
    for f, name, w, h, what in sorted(MANIFEST):
        if f != folder:
            folder = f
            print(f"\n### {f}/\n")
            print("| file | px | what |")
            print("|---|---|---|")
        print(f"| {name} | {w}×{h} | {what} |")
else:
    print(len(MANIFEST), "files")
