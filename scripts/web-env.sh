# Sourced by the browser build's scripts: Debian's emscripten with its cache under build/ (the
# system's own cache is frozen and empty), so a second build of a clean clone starts at once.
_sk_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/build/web-deps"
mkdir -p "$_sk_root/em-cache"
if [ ! -f "$_sk_root/emscripten.config" ]; then
    sed -e 's/^FROZEN_CACHE *=.*/FROZEN_CACHE = False/' \
        "$(dirname "$(readlink -f "$(command -v emcc)")")/.emscripten" >"$_sk_root/emscripten.config"
fi
export EM_CONFIG="$_sk_root/emscripten.config"
export EM_CACHE="$_sk_root/em-cache"
unset _sk_root
# Emscripten's JavaScript tools use Debian's node modules (node-acorn), which a Node from
# elsewhere does not look for by itself.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
