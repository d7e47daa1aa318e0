#!/usr/bin/env bash
# Pictures of the showcase scene (SVG sprites, a card turned about x, alpha, a particle burst,
# text, a scroll view and an alert):
#   out/showcase/headless.png   drawn without a display, as --screenshots does
#   out/showcase/window.png     the real window under Xvfb (when xvfb-run, xwd and convert exist)
# Usage: tools/showcase.sh [PATH/TO/sunny-kitchen]
set -uo pipefail
cd "$(dirname "$0")/.."

bin="${1:-build/dev/sunny-kitchen}"
if [ ! -x "$bin" ]; then
    echo "showcase: no program at $bin (build it first: make build)" >&2
    exit 2
fi
out=out/showcase
mkdir -p "$out"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

printf 'wait 0.35\nscreenshot headless.png\nquit\n' >"$work/shot.script"
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$bin" --headless --scene showcase \
    --script "$work/shot.script" --trace "$work/trace" --prefs "$work/prefs.json" \
    --screenshots "$out" || exit 1
rm -f "$out"/[0-9][0-9][0-9]-*.png
echo "showcase: $out/headless.png"

if command -v xvfb-run >/dev/null && command -v xwd >/dev/null && command -v convert >/dev/null; then
    # The window fits 90% of the screen's height; a second later, while the burst still flies, the screen is taken.
    SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 720x1280x24" bash -c '
        "$1" --scene showcase --prefs "$2/window-prefs.json" & pid=$!
        sleep 1
        xwd -root -silent | convert xwd:- "png:$3/window.png"
        kill $pid
        wait $pid' _ "$bin" "$work" "$out" && echo "showcase: $out/window.png"
else
    echo "showcase: no xvfb-run/xwd/convert here; window picture skipped"
fi
