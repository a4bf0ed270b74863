#!/usr/bin/env bash
# Installs the Debian packages Tenfold needs to build, run and test, and only those missing.
# Quiet when everything is already there; fails with a clear message when it cannot install.
# `deps.sh web` adds what the browser build needs: emscripten, dpkg-dev (the libraries' source
# packages), tclsh (SQLite's amalgamation), Chromium (the browser test) and the fallback font.
set -euo pipefail

# Letters the shipped font (M PLUS 1) lacks, Cyrillic above all, come from Noto Sans CJK JP.
packages=(
    build-essential cmake pkg-config
    libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
    nlohmann-json3-dev libsqlite3-dev
    libcurl4-openssl-dev libssl-dev zlib1g-dev libcpp-httplib-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    # The desktop window's in-app web view (payment pages); a build without it uses the browser.
    libwebkit2gtk-4.1-dev
    xvfb xauth time
    python3-matplotlib
    fonts-noto-cjk
)
if [ "${1:-}" = web ]; then
    # fonts-dejavu-core: the fallback face packed into the page (a page has no system fonts).
    packages+=(emscripten dpkg-dev tcl chromium fonts-dejavu-core)
    # The browser test's npm packages; a Node.js that brings its own npm needs none.
    command -v npm >/dev/null 2>&1 || packages+=(npm)
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "deps: installing ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
    sudo=()
elif command -v sudo >/dev/null 2>&1; then
    sudo=(sudo)
else
    echo "deps: missing packages (${missing[*]}) and no root or sudo to install them" >&2
    exit 1
fi

export DEBIAN_FRONTEND=noninteractive
if ! "${sudo[@]}" apt-get update -qq >/tmp/tenfold-deps.log 2>&1 ||
    ! "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >>/tmp/tenfold-deps.log 2>&1; then
    echo "deps: apt-get could not install: ${missing[*]} (see /tmp/tenfold-deps.log)" >&2
    tail -n 20 /tmp/tenfold-deps.log >&2 || true
    exit 1
fi
