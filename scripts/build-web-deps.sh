#!/usr/bin/env bash
# Builds SDL2, SDL2_image, SDL2_mixer and SDL2_ttf (with FreeType) for the browser with Debian's
# emscripten, from Debian's own source packages, and installs them under build/web-deps/prefix.
#
# The sources come through apt-get source against a private source list kept in
# build/web-deps/apt: its deb-src entries are made from this machine's own apt sources at run
# time, and its package lists, cache and downloads stay there too, so the machine's apt setup is
# never touched. apt checks every download against the signed Release files with the keyrings
# the system already trusts; nothing unverified is accepted.
#
# Each library is built once: a finished one leaves a stamp and is skipped on later runs.
# Emscripten's own system libraries are built into build/web-deps/em-cache on first use.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD/build/web-deps"
jobs="${JOBS:-$(nproc)}"
mkdir -p "$root"
# shellcheck source=scripts/web-env.sh
. scripts/web-env.sh

# --- the private source list -------------------------------------------------------------------
apt_dir="$root/apt"
make_source_list() {
    mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
    rm -f "$apt_dir/sources.list.d/"*
    : >"$apt_dir/sources.list"
    # One-line entries: every "deb" line becomes its "deb-src" line.
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$f" ] || continue
        sed -n -E 's/^[[:space:]]*deb([[:space:]])/deb-src\1/p' "$f" >>"$apt_dir/sources.list"
    done
    # deb822 entries: a stanza whose Types has deb is kept with deb-src instead; the others go.
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] || continue
        awk 'BEGIN { RS = ""; ORS = "\n\n" }
             {
                 n = split($0, line, "\n"); keep = 0; out = ""
                 for (i = 1; i <= n; i++) {
                     if (tolower(line[i]) ~ /^types:/) {
                         if (line[i] ~ /[[:space:]]deb([[:space:]]|$)/) { keep = 1; line[i] = "Types: deb-src" }
                     }
                     out = out line[i] "\n"
                 }
                 if (keep) printf "%s\n", out
             }' "$f" >"$apt_dir/sources.list.d/$(basename "$f")"
    done
    if ! grep -qs . "$apt_dir/sources.list" && ! grep -qs '^Types: deb-src' "$apt_dir/sources.list.d/"*; then
        echo "build-web-deps: this machine's apt sources name no deb entry to take sources from" >&2
        exit 1
    fi
}
apt_opts=(
    -o "Dir::Etc::SourceList=$apt_dir/sources.list"
    -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
    -o "Dir::State::Lists=$apt_dir/lists"
    -o "Dir::Cache=$apt_dir/cache"
    -o "APT::Get::AllowUnauthenticated=false"
    -o "Acquire::AllowInsecureRepositories=false"
    -o "Acquire::AllowDowngradeToInsecureRepositories=false"
)
# The downloads land in a folder apt's own unprivileged user cannot reach: as root, apt is told
# to fetch as root rather than warn about it.
[ "$(id -u)" -eq 0 ] && apt_opts+=(-o "APT::Sandbox::User=root")
lists_read="$root/apt/.lists-read.$$"  # the lists are read once a run, on the first fetch
trap 'rm -f "$lists_read"' EXIT
fetch_source() {  # fetch_source PACKAGE -> prints the unpacked folder
    local pkg="$1" dest="$root/src/$1"
    if [ ! -f "$dest/.unpacked" ]; then
        if [ ! -f "$lists_read" ]; then
            make_source_list
            echo "build-web-deps: reading the source lists" >&2
            apt-get "${apt_opts[@]}" update -qq >&2
            touch "$lists_read"
        fi
        rm -rf "$dest"
        mkdir -p "$dest"
        echo "build-web-deps: fetching the source of $pkg" >&2
        (cd "$dest" && apt-get "${apt_opts[@]}" source -qq --download-only "$pkg" >&2)
        # apt checked every file's hash against the signed index; dpkg-source checks them
        # again against the .dsc while it unpacks and applies Debian's patches. (Its own check
        # of the uploader's signature needs the developers' keyring, which the hash chain from
        # the signed Release file makes unnecessary: its "no public key" note is kept quiet.)
        (cd "$dest" && dpkg-source -q -x ./*.dsc unpacked 2>&1 | grep -v '^gpgv:' >&2 || true)
        [ -d "$dest/unpacked" ] || { echo "build-web-deps: cannot unpack $pkg" >&2; exit 1; }
        touch "$dest/.unpacked"
    fi
    echo "$dest/unpacked"
}

# --- the libraries -------------------------------------------------------------------------------
prefix="$root/prefix"
mkdir -p "$prefix"
cmake_lib() {  # cmake_lib NAME SOURCE_DIR [CMAKE ARGS...]
    local name="$1" src="$2"
    shift 2
    local stamp="$root/stamps/$name" bdir="$root/build/$name"
    [ -f "$stamp" ] && return 0
    echo "build-web-deps: building $name" >&2
    rm -rf "$bdir"
    emcmake cmake -S "$src" -B "$bdir" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
        -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" >"$root/$name.log" 2>&1 ||
        { tail -30 "$root/$name.log" >&2; exit 1; }
    cmake --build "$bdir" -j "$jobs" >>"$root/$name.log" 2>&1 || { tail -30 "$root/$name.log" >&2; exit 1; }
    cmake --install "$bdir" >>"$root/$name.log" 2>&1 || { tail -30 "$root/$name.log" >&2; exit 1; }
    mkdir -p "$root/stamps"
    touch "$stamp"
}

cmake_lib freetype "$(fetch_source freetype)" \
    -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
cmake_lib sdl2 "$(fetch_source libsdl2)" \
    -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_PTHREADS=OFF
cmake_lib sdl2_image "$(fetch_source libsdl2-image)" \
    -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_BACKEND_STB=ON \
    -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_JPG=ON -DSDL2IMAGE_SVG=ON -DSDL2IMAGE_TIF=OFF \
    -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_DEPS_SHARED=OFF
cmake_lib sdl2_mixer "$(fetch_source libsdl2-mixer)" \
    -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
    -DSDL2MIXER_WAVE=ON -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_FLAC=OFF \
    -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_CMD=OFF
cmake_lib sdl2_ttf "$(fetch_source libsdl2-ttf)" \
    -DSDL2TTF_VENDORED=OFF -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_HARFBUZZ=OFF
echo "build-web-deps: the libraries are in build/web-deps/prefix" >&2
