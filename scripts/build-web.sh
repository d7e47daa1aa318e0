#!/usr/bin/env bash
# Builds the game for the browser into out/web/: index.html, sunny-kitchen.js, .wasm and .data.
# The SDL libraries come from scripts/build-web-deps.sh (built once, kept in build/web-deps).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh --web
./scripts/build-web-deps.sh
# shellcheck source=scripts/web-env.sh
. scripts/web-env.sh
prefix="$PWD/build/web-deps/prefix"
# The JSON reader is headers only: the browser build takes Debian's copy beside the libraries.
json_h="$(dpkg -L nlohmann-json3-dev 2>/dev/null | grep -m1 '/nlohmann/json.hpp$' || true)"
if [ -z "$json_h" ]; then
    echo "build-web: nlohmann/json.hpp not found (nlohmann-json3-dev: make deps)" >&2
    exit 1
fi
# (copied only when it changed: fresh copies would have every file that reads JSON rebuilt)
if ! diff -rq "$(dirname "$json_h")" "$prefix/include/nlohmann" >/dev/null 2>&1; then
    mkdir -p "$prefix/include"
    rm -rf "$prefix/include/nlohmann"
    cp -r "$(dirname "$json_h")" "$prefix/include/nlohmann"
fi

emcmake cmake -S . -B build/web -DCMAKE_BUILD_TYPE=Release -DSK_WERROR=ON -DSK_BUILD_TESTS=OFF \
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" >/dev/null
cmake --build build/web -j "${JOBS:-$(nproc)}" --target sunny-kitchen
rm -rf out/web
mkdir -p out/web
cp build/web/sunny-kitchen.js build/web/sunny-kitchen.wasm build/web/sunny-kitchen.data out/web/
cp build/web/sunny-kitchen.html out/web/index.html
echo "build-web: out/web/ ($(du -sh out/web | cut -f1)): make serve-web and open the address it prints"
