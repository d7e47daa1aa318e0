#!/usr/bin/env bash
# Plays every scripts/demo/*.script headless, and every scripts/access/*.script as access-NAME,
# and writes, for each NAME.script:
#   out/demo/NAME.trace     the trace of the run
#   out/demo/NAME/          its screenshots (one per scene, plus the script's own)
#   out/demo/NAME.prefs.json  the preferences it wrote (a fresh file every run)
# A script may name extra flags on a line of its own: "# args: --scene MainMenu --seed 3".
# Usage: scripts/demo.sh [PATH/TO/sunny-kitchen]
set -uo pipefail
cd "$(dirname "$0")/.."

bin="${1:-build/dev/sunny-kitchen}"
if [ ! -x "$bin" ]; then
    echo "demo: no program at $bin (build it first: make build)" >&2
    exit 2
fi
shopt -s nullglob
scripts=(scripts/demo/*.script scripts/access/*.script)
if [ ${#scripts[@]} -eq 0 ]; then
    echo "demo: no scripts in scripts/demo/"
    exit 0
fi

out=out/demo
mkdir -p "$out"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
failed=0
printf '%-28s %5s %7s %7s %7s %6s\n' script exit frames lines errors shots
for script in "${scripts[@]}"; do
    name="$(basename "$script" .script)"
    [[ "$script" == scripts/access/* ]] && name="access-$name"
    extra=()
    header="$(grep -m1 -E '^#[[:space:]]*args:' "$script" || true)"
    if [ -n "$header" ]; then
        read -r -a extra <<<"${header#*args:}"
    fi
    rm -rf "${out:?}/$name" "$out/$name.prefs.json" "$out/$name.trace"
    mkdir -p "$out/$name"
    "$bin" --headless --script "$script" --trace "$out/$name.trace" \
        --prefs "$out/$name.prefs.json" --screenshots "$out/$name" "${extra[@]}" \
        2>"$out/$name.stderr"
    code=$?
    [ "$code" -ne 0 ] && failed=1
    lines=$(wc -l <"$out/$name.trace" 2>/dev/null || echo 0)
    errors=$(grep -c -E '^[0-9]+ [0-9.]+ error' "$out/$name.trace" 2>/dev/null)
    frames=$(tail -n1 "$out/$name.trace" 2>/dev/null | cut -d' ' -f1)
    shots=$(find "$out/$name" -name '*.png' | wc -l)
    printf '%-28s %5s %7s %7s %7s %6s\n' "$name" "$code" "${frames:-0}" "$lines" "${errors:-0}" "$shots"
done
echo "traces and screenshots in $out/"
exit $failed
