#!/usr/bin/env bash
# The resident memory of the game after every scene of every demo script, headless: each demo is
# played with its screenshots (so every scene's art is made, as a window would) while the
# process's VmRSS is read every few milliseconds and set against the scene its trace is in. Prints
# per script the largest RSS after any scene (the last sample of a visit) against the one after
# the main menu, as a ratio, and the peak seen while any scene was made. SK_MEM_DEBUG=1 prints
# the RSS after every scene too.
#   tools/scene-memory.sh BINARY [WxH] [FLAGS...]      (default 1080x1920)
# Headless runs keep nothing on disk: each draws its art and words afresh and loads the image
# and text libraries. FLAGS --cache DIR keeps them there as a window does in the user's cache
# folder; run it twice, and the second run is a warm start.
set -uo pipefail
bin=$(realpath "${1:?usage: tools/scene-memory.sh BINARY [WxH] [FLAGS...]}")
size=${2:-1080x1920}
shift $(($# >= 2 ? 2 : 1))
cd "$(dirname "$0")/.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

printf '%-10s %9s %9s %6s  %-24s %9s  %s\n' script menu_MB most_MB ratio "most after" peak_MB "peak in"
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
  # A visit's RSS is its last sample (the memory it leaves behind); the peak is its largest.
  awk -F'\t' -v name="$name" -v debug="${SK_MEM_DEBUG:-}" '
    function visit_ends() { if (scene != "" && (!(scene in after) || last > after[scene])) after[scene] = last }
    {
      if ($2 != scene) { visit_ends(); scene = $2 }
      last = $1
      if ($1 > peak) { peak = $1; peak_in = $2 }
    }
    END {
      visit_ends()
      menu = after["MainMenu"]; top = 0; where = ""
      for (s in after) {
        if (debug != "") printf "  %-28s %8.1f MB\n", s, after[s] / 1024
        if (after[s] > top) { top = after[s]; where = s }
      }
      if (menu == "") { printf "%-10s (no main menu in this demo)\n", name; exit }
      printf "%-10s %9.1f %9.1f %6.2f  %-24s %9.1f  %s\n", name, menu / 1024, top / 1024, top / menu,
             where, peak / 1024, peak_in
    }' "$work/samples"
done
