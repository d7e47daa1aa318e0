#!/usr/bin/env bash
# Plays seeded random scripts (taps, drags, holds, Back and waits anywhere on the screen) from
# the splash and from every scene of scenes/build.json, MINUTES of simulated time from each, and
# fails on a sanitizer report, a crash, an error line outside the allow-list below, or a scene a
# child cannot leave: one random play stayed in for STUCK_MINUTES in all and never left (bad luck
# keeps a random finger behind an ad's small close button now and then, never every time).
#   scripts/soak.sh PROGRAM [MINUTES] [SEED]      (PROGRAM: an asan build of sunny-kitchen)
# A build-order entry whose file is missing is skipped and said so.
set -uo pipefail
cd "$(dirname "$0")/.."
bin=${1:?usage: scripts/soak.sh PROGRAM [MINUTES] [SEED]}
minutes=${2:-60}
seed0=${3:-1}
chunk_minutes=${CHUNK_MINUTES:-15}  # simulated minutes of one run
stuck_minutes=${STUCK_MINUTES:-20}
out=${SOAK_OUT:-$(dirname "$bin")/soak}

# Error lines random play may cause without anything being wrong (extended regexes).
allowed=()

export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0

sizes=(540x960 768x1024 540x1200)

# A random script of SECONDS simulated seconds for a WxH screen, from SEED.
gen_script() {
  local seed=$1 seconds=$2 w=$3 h=$4
  RANDOM=$seed
  local cs=0 end=$((seconds * 100))
  while [ $cs -lt $end ]; do
    local r=$((RANDOM % 100)) x=$((RANDOM % w)) y=$((RANDOM % h))
    if [ $r -lt 40 ]; then
      echo "tap px $x $y"
      cs=$((cs + 4))
    elif [ $r -lt 60 ]; then
      local d=$((20 + RANDOM % 130))
      echo "drag px $x $y px $((RANDOM % w)) $((RANDOM % h)) $((d / 100)).$(printf %02d $((d % 100)))"
      cs=$((cs + d + 4))
    elif [ $r -lt 70 ]; then
      local d=$((30 + RANDOM % 220))
      echo "press px $x $y"
      echo "wait $((d / 100)).$(printf %02d $((d % 100)))"
      echo "release"
      cs=$((cs + d + 4))
    elif [ $r -lt 75 ]; then
      echo "back"
      cs=$((cs + 2))
    else
      local d=$((10 + RANDOM % 190))
      echo "wait $((d / 100)).$(printf %02d $((d % 100)))"
      cs=$((cs + d))
    fi
  done
  echo "quit"
}

# Prints "FRAMES LEFT SCENE" for every stay in a scene of a trace: its frames, and 1 when it
# ended by a scene change (the last stay lasts to the end of the run). A stay in which a scene
# that is not there yet failed to open does not count.
stays() {
  awk -v missing="$missing_re" '
    function stay_ends(at, left) { if (name != "" && !excused) print at - from, left, name }
    $3 == "scene" { stay_ends($1, 1); name = substr($0, index($0, " scene ") + 7); from = $1; excused = 0 }
    $3 == "error" && missing != "" && substr($0, index($0, " error ") + 7) ~ missing { excused = 1 }
    { last = $1 }
    END { stay_ends(last, 0) }' "$1"
}

# Soaks one start (a build-order name; the first is the splash) for MINUTES; writes a summary.
soak_start() {
  local start=$1 label=$1 dir=$out/${1// /_}
  local allow=("${allowed[@]}")
  # Started past the splash, the game runs without the ad wrapper the splash makes.
  [ "$start" != "${starts[0]}" ] && allow+=('^LoadingScreen1: no ad wrapper in the game$')
  # Opened straight from the command line, the loading scene has no recipe chosen and stays,
  # as it should; a child only reaches it with one.
  local may_stay=""
  [ "$start" = "LoadingScreen 1" ] && may_stay=$start
  rm -rf "$dir" && mkdir -p "$dir"
  local frames=0 runs=0 failed=0 seed=$seed0 left=$((minutes * 3600)) scenes=""
  while [ $left -gt 0 ] && [ $failed -eq 0 ]; do
    local len=$((chunk_minutes * 60))
    [ $len -gt $((left / 60 + 1)) ] && len=$((left / 60 + 1))
    local size=${sizes[$((seed % ${#sizes[@]}))]}
    local base=$dir/seed-$seed
    gen_script "$seed" "$len" "${size%x*}" "${size#*x}" >"$base.script"
    local args=(--headless --script "$base.script" --trace "$base.trace" --prefs "$base.prefs.json"
                --seed "$seed" --size "$size")
    [ "$start" != "${starts[0]}" ] && args+=(--scene "$start")
    timeout "${RUN_TIMEOUT:-900}" "$bin" "${args[@]}" 2>"$base.stderr"
    local code=$?
    local why=""
    if grep -qE 'ERROR: (Address|Leak)Sanitizer|runtime error:|SUMMARY: ' "$base.stderr"; then
      why="sanitizer report"
    elif [ $code -eq 124 ]; then
      why="the run did not end (a hang?)"
    elif [ $code -ne 0 ]; then
      why="exit code $code"
    else
      local errs
      errs=$(grep -E '^[0-9]+ [0-9.]+ error ' "$base.trace" | cut -d' ' -f4-)
      for a in "${allow[@]}"; do errs=$(grep -vE "$a" <<<"$errs"); done
      if [ -n "$errs" ]; then
        why="error line: $(head -1 <<<"$errs")"
      fi
      stays "$base.trace" >>"$dir/stays"
    fi
    local last
    last=$(tail -n1 "$base.trace" 2>/dev/null | cut -d' ' -f1)
    frames=$((frames + ${last:-0}))
    runs=$((runs + 1))
    scenes=$(printf '%s\n%s' "$scenes" "$(grep -E '^[0-9]+ [0-9.]+ scene ' "$base.trace" | cut -d' ' -f4-)" | sort -u)
    if [ -n "$why" ]; then
      failed=1
      echo "FAIL $label seed $seed ($size): $why; see $base.*" >&2
    else
      rm -f "$base".*
    fi
    # A run ends early when a tap answers the exit dialog: count the frames it played.
    left=$((left - ${last:-0} - 60))
    seed=$((seed + 1))
  done
  # A scene stayed in for STUCK_MINUTES in all that random play never once left.
  if [ $failed -eq 0 ]; then
    local stuck
    stuck=$(awk -v limit=$((stuck_minutes * 3600)) -v may="$may_stay" '
      { name = $0; sub(/^[0-9]+ [01] /, "", name); frames[name] += $1; left[name] += $2 }
      END { for (n in frames) if (!left[n] && frames[n] >= limit && n != may)
              printf "%s (%d simulated minutes, never left)\n", n, frames[n] / 3600 }' "$dir/stays")
    if [ -n "$stuck" ]; then
      failed=1
      echo "FAIL $label: a scene random play cannot leave: $stuck" >&2
    fi
  fi
  local visited
  visited=$(grep -c . <<<"$scenes")
  printf '%-26s %5d %9.2f %7d %s\n' "$label" "$runs" "$(awk -v f=$frames 'BEGIN { print f / 216000 }')" \
    "$visited" "$([ $failed -eq 0 ] && echo ok || echo FAILED)" >"$dir/summary"
  return $failed
}

mkdir -p "$out"
starts=()
missing_re=""
while IFS=$'\t' read -r name file; do
  if [ -f "scenes/$file" ]; then
    starts+=("$name")
  else
    echo "skipped \"$name\": scenes/$file is not there yet"
    # A way into a scene that is not there yet logs that it cannot be opened.
    allowed+=("^scenes/${file//./\\.}: cannot open\$")
    missing_re+="${missing_re:+|}^scenes/${file//./\\.}: cannot open\$"
  fi
done < <(grep -oE '"name": *"[^"]*", *"file": *"[^"]*"' scenes/build.json |
         sed -E 's/"name": *"([^"]*)", *"file": *"([^"]*)"/\1\t\2/')

pids=()
for s in "${starts[@]}"; do
  soak_start "$s" &
  pids+=($!)
done
failed=0
for p in "${pids[@]}"; do wait "$p" || failed=1; done
printf '%-26s %5s %9s %7s %s\n' start runs sim-hours scenes result
for s in "${starts[@]}"; do cat "$out/${s// /_}/summary"; done
exit $failed
