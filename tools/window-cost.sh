#!/usr/bin/env bash
# What the game's window costs the machine, against a trivial SDL2 window of the same size that
# only clears and presents at 60 Hz (tools/trivial-window.c), side by side in one run under
# Xvfb (software drawing, no GPU). For each scene: the CPU used while it stays on screen (from
# /proc, in cores), its ratio to the trivial window's, the resident memory, and the time from
# starting the program to its first picture presented, against the trivial window's. The
# trivial window is measured twice: on the renderer SDL picks (OpenGL, drawn here by the
# processor) and on SDL's software renderer (the game's here); ratios to both are shown.
#
# Usage: tools/window-cost.sh [PATH/TO/sunny-kitchen] [SECONDS] [SCENE...]
#   (default: build/release/sunny-kitchen, 6 s, MainMenu). Needs Xvfb: WITH_TOOLS=1 make deps.
# STARTS=N: the start to first present is also timed over N launches of each, the software
# trivial window and every scene taken in turn, and the medians set side by side (one launch
# is at the mercy of the machine's load).
set -uo pipefail
cd "$(dirname "$0")/.."

bin="${1:-build/release/sunny-kitchen}"
secs="${2:-6}"
shift 2 2>/dev/null || shift $#
scenes=("$@")
[ ${#scenes[@]} -eq 0 ] && scenes=(MainMenu)
if [ ! -x "$bin" ]; then
    echo "window-cost: no program at $bin (build it first: make play, or cmake --build)" >&2
    exit 2
fi
command -v Xvfb >/dev/null || { echo "window-cost: no Xvfb (WITH_TOOLS=1 make deps)" >&2; exit 2; }

work="$(mktemp -d)"
xpid=""
cleanup() {
    [ -n "$xpid" ] && kill "$xpid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

cc -O2 -o "$work/trivial-window" tools/trivial-window.c $(pkg-config --cflags --libs sdl2) || exit 1

# A screen of its own; the game's window fits 90% of its height (9:16), the reference is
# given the same size.
sw=1200 sh=2134
# Xvfb picks a free display itself and writes its number once it is ready.
Xvfb -displayfd 3 -screen 0 "${sw}x${sh}x24" -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xpid=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
[ -s "$work/display" ] || { echo "window-cost: Xvfb did not start" >&2; exit 1; }
display=":$(head -n1 "$work/display")"
wh=$((sh * 9 / 10))
ww=$((wh * 9 / 16))
export DISPLAY="$display" SDL_AUDIODRIVER=dummy
tick=$(getconf CLK_TCK)

# cpu PID: user + system ticks so far
cpu() { awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null || echo 0; }
rss() { awk '/VmRSS/ {print int($2 / 1024)}' "/proc/$1/status" 2>/dev/null || echo 0; }

# first_at NAME: the wall clock of NAME's first present, from the line it printed ("... at T s").
first_at() {
    cat "$work/$1.out" "$work/$1.err" 2>/dev/null |
        sed -n 's/^.*first.* present.* at \([0-9.]*\) s$/\1/p' | head -n1
}

# measure NAME CMD...: starts it, lets it settle 2 s, then counts its CPU over $secs seconds.
# Prints NAME, cores, RSS MB and the milliseconds from its start to its first present (0: none).
measure() {
    local name="$1"
    shift
    local started
    started=$(date +%s.%N)
    "$@" >"$work/$name.out" 2>"$work/$name.err" &
    local pid=$!
    sleep 2
    local c0 t0 c1 t1
    c0=$(cpu $pid)
    t0=$(date +%s.%N)
    sleep "$secs"
    c1=$(cpu $pid)
    t1=$(date +%s.%N)
    local mem
    mem=$(rss $pid)
    kill $pid 2>/dev/null
    wait $pid 2>/dev/null
    local first
    first=$(first_at "$name")
    awk -v a="$c0" -v b="$c1" -v s="$t0" -v e="$t1" -v k="$tick" -v m="$mem" -v n="$name" \
        -v f="${first:-0}" -v g="$started" \
        'BEGIN { printf "%s %.3f %d %.1f\n", n, (b - a) / k / (e - s), m, (f > 0 ? (f - g) * 1000 : 0) }'
}

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)  ($(nproc) cores)  window ${ww}x${wh} on Xvfb"
# Two references: the trivial window on the renderer SDL picks itself (OpenGL where there is
# any, here drawn by the processor), and on SDL's software renderer, as the game draws here.
ref=$(measure trivial "$work/trivial-window" "$ww" "$wh")
sw=$(SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0 \
    measure trivial-sw "$work/trivial-window" "$ww" "$wh")
ref_cpu=$(echo "$ref" | cut -d' ' -f2)
ref_first=$(echo "$ref" | cut -d' ' -f4)
sw_cpu=$(echo "$sw" | cut -d' ' -f2)
sw_first=$(echo "$sw" | cut -d' ' -f4)
# row NAME CORES RSS FIRST: the figures and their ratios to both references.
row() {
    awk -v s="$1" -v c="$2" -v m="$3" -v f="$4" -v r="$ref_cpu" -v g="$ref_first" \
        -v rs="$sw_cpu" -v gs="$sw_first" \
        'function q(a, b) { return b > 0 ? a / b : 0 }
         BEGIN { printf "%-30s %7.3f %6.2f %6.2f %7d %9.1f %6.2f %6.2f\n", s, c, q(c, r), q(c, rs),
                 m, f, q(f, g), q(f, gs) }'
}
printf '%-30s %7s %6s %6s %7s %9s %6s %6s\n' "window" "cores" "ratio" "/sw" "RSS MB" "first ms" \
    "ratio" "/sw"
read -r _ c m f <<<"$ref"
row "trivial SDL2 window" "$c" "$m" "$f"
read -r _ c m f <<<"$sw"
row "trivial window, software" "$c" "$m" "$f"
for scene in "${scenes[@]}"; do
    # --verbose: the game's first present is a debug line.
    got=$(measure game "$bin" --scene "$scene" --prefs "$work/prefs.json" --verbose)
    read -r _ c m f <<<"$got"
    row "$scene" "$c" "$m" "$f"
done
echo "first present of the trivial window, from its main(): $(cut -d, -f1 "$work/trivial.out" 2>/dev/null)"

# start NAME CMD...: milliseconds from starting CMD to its first present (0: none in 5 s).
start() {
    local name="$1"
    shift
    local started first=""
    started=$(date +%s.%N)
    "$@" >"$work/$name.out" 2>"$work/$name.err" &
    local pid=$!
    for _ in $(seq 250); do
        first=$(first_at "$name")
        [ -n "$first" ] && break
        sleep 0.02
    done
    # It goes on a second, as a launch does (the game makes its sharp art and keeps it on disk).
    sleep 1
    kill $pid 2>/dev/null
    wait $pid 2>/dev/null
    sleep 0.5  # the display settles before the next launch
    awk -v f="${first:-0}" -v g="$started" 'BEGIN { printf "%.1f\n", (f > 0 ? (f - g) * 1000 : 0) }'
}
median() { sort -n | awk '{ v[NR] = $1 } END { print NR ? (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) : 0 }'; }
if [ "${STARTS:-0}" -gt 0 ]; then
    : >"$work/starts-trivial"
    for scene in "${scenes[@]}"; do : >"$work/starts-$scene"; done
    for _ in $(seq "$STARTS"); do
        SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0 \
            start trivial-sw "$work/trivial-window" "$ww" "$wh" >>"$work/starts-trivial"
        for scene in "${scenes[@]}"; do
            start game "$bin" --scene "$scene" --prefs "$work/prefs.json" --verbose \
                >>"$work/starts-$scene"
        done
    done
    base=$(median <"$work/starts-trivial")
    printf '%-30s %9s %6s   (median of %d launches, taken in turn)\n' "start to first present" "ms" \
        "/sw" "$STARTS"
    printf '%-30s %9.1f %6.2f\n' "trivial window, software" "$base" 1
    for scene in "${scenes[@]}"; do
        m=$(median <"$work/starts-$scene")
        awk -v s="$scene" -v m="$m" -v b="$base" \
            'BEGIN { printf "%-30s %9.1f %6.2f\n", s, m, (b > 0 ? m / b : 0) }'
    done
fi
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
