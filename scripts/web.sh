#!/usr/bin/env bash
# The browser build. `web.sh build` (make web): installs what is missing, fetches the libraries'
# Debian source packages, builds them for WebAssembly once into a cache folder keyed by the
# recipe (scripts/wasm-libs.sh), then builds the game into build-web/ with emscripten.
# `web.sh check` (make run-web): whether the page has been built. `web.sh libs`: the libraries
# alone. `web.sh debug` (make web-debug): the page with function names and the runtime's checks
# into build-web-debug/ (TENFOLD_WEB_PAGE=build-web-debug/play runs the browser tests on it).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

# Other builds share the machine: the libraries and the game build with at most 6 jobs.
jobs=$(( $(nproc 2>/dev/null || echo 2) < 6 ? $(nproc 2>/dev/null || echo 2) : 6 ))
cache=${TENFOLD_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tenfold-web}
# Debian's node does not look in Debian's own module folder, where emcc's acorn lives.
export NODE_PATH=/usr/share/nodejs
# Threads: every library is built with them, as the game is (its workers rasterise sprites).
lib_flags="-pthread"
packages=(libsdl2 libsdl2-image libsdl2-ttf libsdl2-mixer freetype sqlite3 zlib openssl)

# The source packages, fetched once with apt's own client from the machine's own Debian
# sources, read as deb-src through a private configuration (the system's lists stay as they are).
fetch_sources() {
    local src=$cache/src stamp=$cache/src/.fetched
    local want="${packages[*]}"
    if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$want" ]; then return; fi
    echo "web: fetching the libraries' Debian sources into $src"
    local a=$cache/apt
    rm -rf "$src" && mkdir -p "$src" "$a/parts" "$a/lists/partial" "$a/cache/archives/partial"
    local found=0
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] || continue
        sed 's/^Types: deb$/Types: deb-src/' "$f" >"$a/parts/$(basename "$f")"
        found=1
    done
    if [ $found -eq 0 ]; then echo "web: no Debian sources file in /etc/apt/sources.list.d" >&2; exit 1; fi
    local o=(-o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$a/parts"
             -o Dir::State::Lists="$a/lists" -o Dir::Cache="$a/cache"
             -o Dir::Cache::pkgcache= -o Dir::Cache::srcpkgcache=)
    apt-get "${o[@]}" -qq update >"$a/update.log" 2>&1 ||
        { echo "web: apt-get update of the source lists failed (see $a/update.log)" >&2; tail -n 5 "$a/update.log" >&2; exit 1; }
    (cd "$src" && apt-get "${o[@]}" -qq source "${packages[@]}") >"$a/source.log" 2>&1 ||
        { echo "web: apt-get source failed (see $a/source.log)" >&2; tail -n 10 "$a/source.log" >&2; exit 1; }
    echo "$want" >"$stamp"
}

# The libraries, built once per recipe: the folder's name carries the recipe's hash.
build_libs() {
    local key
    key=$(cat scripts/wasm-libs.sh <(echo "$lib_flags") | sha256sum | cut -c1-16)
    libs=$cache/libs-$key
    if [ -f "$libs/.built" ]; then return; fi
    fetch_sources
    echo "web: building the WebAssembly libraries into $libs (once; a few minutes)"
    local start=$SECONDS
    rm -rf "$libs" "$libs.build"
    WASM_SRC=$cache/src WASM_BUILD=$libs.build WASM_JOBS=$jobs bash scripts/wasm-libs.sh "$libs" "$lib_flags"
    rm -rf "$libs.build"
    touch "$libs/.built"
    echo "web: libraries built in $((SECONDS - start)) s"
}

# The browser test's tools (puppeteer-core), as the lock file pins them.
test_tools() {
    if [ -d tests/web/node_modules/puppeteer-core ] &&
        [ tests/web/node_modules/.package-lock.json -nt tests/web/package-lock.json ]; then
        return
    fi
    echo "web: installing the browser test's npm packages into tests/web"
    (cd tests/web && npm ci --no-audit --no-fund --loglevel=error) >/dev/null ||
        { echo "web: npm ci in tests/web failed" >&2; exit 1; }
}

# build_game [FOLDER [DEBUG]]
build_game() {
    local out=${1:-build-web} debug=${2:-OFF}
    mkdir -p "$out"
    emcmake cmake -S . -B "$out" -DCMAKE_BUILD_TYPE=Release -DTENFOLD_WEB=ON -DTENFOLD_TESTS=OFF \
        -DTENFOLD_WEB_DEBUG="$debug" -DTENFOLD_WEB_LIBS="$libs" >"$out/configure.log" 2>&1 ||
        { tail -n 30 "$out/configure.log" >&2; exit 1; }
    cmake --build "$out" -j "$jobs"
    echo "web: the page is $out/play/"
}

case "${1:-build}" in
    build)
        bash scripts/deps.sh web
        build_libs
        test_tools
        build_game
        ;;
    debug)
        bash scripts/deps.sh web
        build_libs
        test_tools
        build_game build-web-debug ON
        ;;
    libs)
        bash scripts/deps.sh web
        build_libs
        echo "$libs"
        ;;
    check)
        if [ ! -f build-web/play/tenfold.wasm ]; then
            echo "web: no browser build yet (build-web/play/tenfold.wasm): run make web first" >&2
            exit 1
        fi
        ;;
    *)
        echo "usage: web.sh build|debug|libs|check" >&2
        exit 2
        ;;
esac
