#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only those that are missing.
#   scripts/install-deps.sh          the native build and its tests
#   scripts/install-deps.sh --web    the browser build and its page test: the emscripten
#                                    compiler, dpkg-dev (apt-get source unpacks with it),
#                                    Chromium, and Node with npm when there is none
set -euo pipefail

if [ "${1:-}" = --web ]; then
  packages=(emscripten dpkg-dev chromium cmake make python3 fonts-dejavu-core fontconfig
            nlohmann-json3-dev)
  command -v node >/dev/null || packages+=(nodejs)
  command -v npm >/dev/null || packages+=(npm)
else
  packages=(
    build-essential cmake pkg-config
    libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev
    nlohmann-json3-dev libgtest-dev libgmock-dev libbenchmark-dev
    libfontconfig-dev fonts-dejavu-core
    clang-14 libclang-rt-14-dev
    desktop-file-utils appstream
  )
  if [ "${WITH_TOOLS:-0}" = 1 ]; then
    packages+=(sox xvfb x11-apps imagemagick xdotool)
  fi
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
# The package lists may be old or absent on a fresh machine: refresh them once.
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
