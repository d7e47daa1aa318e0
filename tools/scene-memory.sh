#!/usr/bin/env bash
# The resident memory of the game after every scene of every demo script, headless: each demo is
# played with its screenshots (so every scene's art is made, as a window would) while the
# process's VmRSS is read every few milliseconds and set against the scene its trace is in. Prints
# per script the largest RSS in any scene against the main menu's, as a ratio. SK_MEM_DEBUG=1
# prints the largest RSS of every scene too.
#   tools/scene-memory.sh BINARY [WxH] [FLAGS...]      (default 1080x1920)
set -uo pipefail
bin=$(realpath "${1:?usage: tools/scene-memory.sh BINARY [WxH] [FLAGS...]}")
size=${2:-1080x1920}
shift $(($# >= 2 ? 2 : 1))
cd "$(dirname "$0")/.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

printf '%-10s %9s %9s %6s  %s\n' script menu_MB most_MB ratio "most in"
for script in scripts/demo/*.script; do
  name=$(basename "$script" .script)
  seed=$(sed -n 's/^# args:.*--seed \([0-9]*\).*/\1/p' "$script")
  rm -rf "$work/run" && mkdir -p "$work/run/shots"
  : >"$work/run/trace"
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$bin" --headless --seed "${seed:-1}" --size "$size" \
    --script "$script" --trace "$work/run/trace" --prefs "$work/run/prefs.json" \
    --screenshots "$work/run/shots" "$@" >/dev/null 2>&1 &
  pid=$!
  : >"$work/samples"
  while kill -0 "$pid" 2>/dev/null; do
    rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status" 2>/dev/null)
    scene=$(grep ' scene ' "$work/run/trace" | tail -1 | cut -d' ' -f4-)
    [ -n "$rss" ] && [ -n "$scene" ] && printf '%s\t%s\n' "$rss" "$scene" >>"$work/samples"
    sleep 0.005
  done
  wait "$pid"
  awk -F'\t' -v name="$name" -v debug="${SK_MEM_DEBUG:-}" '
    { if (!($2 in most) || $1 > most[$2]) most[$2] = $1 }
    END {
      menu = most["MainMenu"]; top = 0; where = ""
      for (s in most) {
        if (debug != "") printf "  %-28s %8.1f MB\n", s, most[s] / 1024
        if (most[s] > top) { top = most[s]; where = s }
      }
      if (menu == "") { printf "%-10s (no main menu in this demo)\n", name; exit }
      printf "%-10s %9.1f %9.1f %6.2f  %s\n", name, menu / 1024, top / 1024, top / menu, where
    }' "$work/samples"
done
