#!/usr/bin/env bash
# Runs every benchmark program (one per bench/*.cpp) found in a build folder and keeps their
# results as JSON in out/bench/.
# Usage: scripts/bench.sh BUILD_DIR [extra Google Benchmark flags]
set -uo pipefail
cd "$(dirname "$0")/.."

dir="${1:-build/release}"
shift || true
shopt -s nullglob
sources=(bench/*.cpp)
if [ ${#sources[@]} -eq 0 ]; then
    echo "bench: no benchmarks in bench/"
    exit 0
fi

out=out/bench
mkdir -p "$out"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
failed=0
ran=0
for src in "${sources[@]}"; do
    name="$(basename "$src" .cpp)"
    prog="$dir/$name"
    if [ ! -x "$prog" ]; then
        echo "bench: $prog is not built (configure with -DSK_BUILD_BENCH=ON)" >&2
        failed=1
        continue
    fi
    echo "== $name"
    if ! "$prog" --benchmark_out="$out/$name.json" --benchmark_out_format=json "$@"; then
        echo "bench: $name failed" >&2
        failed=1
    fi
    ran=$((ran + 1))
done
echo "$ran benchmark program(s) run; results in $out/"
exit $failed
