#!/usr/bin/env bash
# Runs every libFuzzer harness of the fuzz preset for SECONDS each, all at once, seeded with the
# shipped files. The corpus grows in BUILD/corpus/NAME from run to run; an input that crashes,
# hangs or trips a sanitizer is written to BUILD/findings/ and fails the run.
#   scripts/fuzz.sh BUILD [SECONDS]
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:?usage: scripts/fuzz.sh BUILD [SECONDS]}
seconds=${2:-60}
harnesses=(scene settings prefs script svg art_file)

# The shipped files each harness starts from.
seed() {
  local name=$1 dir=$build/seeds/$1
  rm -rf "$dir" && mkdir -p "$dir"
  case $name in
    scene) cp scenes/*.json scenes/prefabs/*.json scenes/fixtures/*.json tests/fixtures/bad_data/scenes/*.json "$dir"/ ;;
    settings) cp config/settings.json tests/fixtures/bad_data/settings_*.json "$dir"/ ;;
    prefs) cp fuzz/seeds/prefs/*.json tests/fixtures/bad_data/prefs_*.json "$dir"/ ;;
    script) cp scripts/demo/*.script tests/fixtures/bad_data/*.txt "$dir"/ ;;
    art_file) cp fuzz/seeds/art_file/* "$dir"/ ;;
    svg) find assets/art tests/fixtures/render -name '*.svg' | while read -r f; do cp "$f" "$dir/${f//\//_}"; done ;;
  esac
}

rm -rf "$build/findings" && mkdir -p "$build/findings" "$build/logs"
for name in "${harnesses[@]}"; do
  seed "$name"
  mkdir -p "$build/corpus/$name"
  dict=()
  case $name in scene | settings | prefs) dict=(-dict=fuzz/json.dict) ;; esac
  ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 \
    LSAN_OPTIONS=suppressions=$PWD/fuzz/lsan.supp:print_suppressions=0 \
    "$build/fuzz_$name" "${dict[@]}" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2560 \
    -print_final_stats=1 -artifact_prefix="$build/findings/$name-" \
    "$build/corpus/$name" "$build/seeds/$name" >"$build/logs/$name.log" 2>&1 &
  pids+=($!)
done

failed=0
printf '%-9s %12s %8s %s\n' harness executions corpus findings
for i in "${!harnesses[@]}"; do
  name=${harnesses[$i]}
  wait "${pids[$i]}"
  rc=$?
  log=$build/logs/$name.log
  runs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | tail -1 | awk '{print $2}')
  corpus=$(find "$build/corpus/$name" -type f | wc -l)
  found=$(find "$build/findings" -name "$name-*" -type f | wc -l)
  printf '%-9s %12s %8s %s\n' "$name" "${runs:-?}" "$corpus" "$found"
  if [ "$rc" -ne 0 ] || [ "$found" -ne 0 ]; then
    failed=1
    echo "--- $name failed (exit $rc): $log" >&2
    grep -E 'ERROR|SUMMARY|runtime error|Test unit written' "$log" | head -20 >&2
  fi
done
exit $failed
