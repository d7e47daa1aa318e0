#!/usr/bin/env bash
# The page test (make test-web, after make web): puppeteer-core from tools/web-test's lock file
# (npm ci; no browser is downloaded, Debian's chromium is driven), the native program built
# beside it for the frame cost figure, then tools/web-test/play.mjs. Screenshots, the trace and
# report.txt go to out/web-test/.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh --web
[ -f out/web/index.html ] || { echo "test-web: no out/web/index.html: make web first" >&2; exit 1; }

tools=tools/web-test
stamp="$tools/node_modules/.lock-installed"
if [ ! -f "$stamp" ] || ! cmp -s "$tools/package-lock.json" "$stamp"; then
    echo "test-web: npm ci in $tools"
    (cd "$tools" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
    cp "$tools/package-lock.json" "$stamp"
fi

# The same game natively, optimised as the page is, for the figure beside the page's.
./scripts/install-deps.sh
cmake -S . -B build/web-native -DCMAKE_BUILD_TYPE=Release -DSK_BUILD_TESTS=OFF >/dev/null
cmake --build build/web-native -j "${JOBS:-$(nproc)}" --target sunny-kitchen >/dev/null

rm -rf out/web-test
node "$tools/play.mjs" build/web-native/sunny-kitchen
