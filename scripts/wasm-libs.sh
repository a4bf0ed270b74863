#!/bin/bash
# wasm-libs.sh PREFIX [cflags]: the C libraries of the game built for WebAssembly from Debian's
# source packages: SDL2, SDL2_image (SVG through its nanosvg), SDL2_ttf, SDL2_mixer (WAV),
# freetype, SQLite, zlib and OpenSSL's libcrypto, as static libraries and headers under PREFIX.
# cflags "-pthread" for the threaded build the game uses. WASM_SRC names the folder holding the
# unpacked sources (scripts/web.sh fetches them); WASM_JOBS the parallel jobs (6 by default:
# other builds share the machine). scripts/web.sh keys its cache on this file's contents, so a
# change here rebuilds the libraries.
set -euo pipefail
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
P=$1; CF=${2:-}; S=${WASM_SRC:?folder of the unpacked Debian sources}; B=${WASM_BUILD:-$P.build}
J=${WASM_JOBS:-6}
mkdir -p $P/lib $P/include $B
# The one unpacked folder of a source package (its version is whatever Debian ships now).
src() {
    local found=( $S/$1-[0-9]*/ )
    [ ${#found[@]} -eq 1 ] && [ -d "${found[0]}" ] || { echo "wasm-libs: no single source folder $S/$1-*" >&2; exit 1; }
    echo "${found[0]%/}"
}
common=(-DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=$P -DCMAKE_PREFIX_PATH=$P -DCMAKE_FIND_ROOT_PATH=$P
        -DBUILD_SHARED_LIBS=OFF "-DCMAKE_C_FLAGS=$CF" "-DCMAKE_CXX_FLAGS=$CF")
step() { echo "== $1 $(date +%T)"; }
# Each step's output goes to its own log; a failing step shows its end.
quiet() {
    local log=$B/$1.log; shift
    "$@" >"$log" 2>&1 || { echo "wasm-libs: failed: $* (see $log)" >&2; tail -n 30 "$log" >&2; exit 1; }
}
step sdl2;  quiet sdl2-configure emcmake cmake -S $(src libsdl2) -B $B/sdl2 "${common[@]}" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
            quiet sdl2-build cmake --build $B/sdl2 -j$J && quiet sdl2-install cmake --install $B/sdl2
step zlib;  rm -rf $B/zlib && cp -a $(src zlib) $B/zlib && cd $B/zlib
            # zlib's CMake wants a file the Debian source removed: its own configure instead.
            CFLAGS="-O2 $CF" quiet zlib-configure emconfigure ./configure --static --prefix=$P && quiet zlib-build emmake make -j$J libz.a
            cp libz.a $P/lib/ && cp zlib.h zconf.h $P/include/ && cd - >/dev/null
step freetype
            # On this zlib, or the link meets two inflateInit_.
            quiet freetype-configure emcmake cmake -S $(src freetype) -B $B/freetype "${common[@]}" -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_PNG=ON \
              -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_BROTLI=ON -DFT_REQUIRE_ZLIB=ON -DZLIB_LIBRARY=$P/lib/libz.a -DZLIB_INCLUDE_DIR=$P/include
            quiet freetype-build cmake --build $B/freetype -j$J && quiet freetype-install cmake --install $B/freetype
step ttf;   quiet ttf-configure emcmake cmake -S $(src libsdl2-ttf) -B $B/ttf "${common[@]}" -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF
            quiet ttf-build cmake --build $B/ttf -j$J && quiet ttf-install cmake --install $B/ttf
step image; quiet image-configure emcmake cmake -S $(src libsdl2-image) -B $B/image "${common[@]}" -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_VENDORED=OFF \
              -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_JPG_SAVE=OFF -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_WEBP=OFF \
              -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_JXL=OFF
            quiet image-build cmake --build $B/image -j$J && quiet image-install cmake --install $B/image
step mixer; quiet mixer-configure emcmake cmake -S $(src libsdl2-mixer) -B $B/mixer "${common[@]}" -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_VENDORED=OFF \
              -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF \
              -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVE=ON
            quiet mixer-build cmake --build $B/mixer -j$J && quiet mixer-install cmake --install $B/mixer
step sqlite; mkdir -p $B/sqlite && cd $B/sqlite
            # The amalgamation is made with tclsh; threads only where the build has them.
            [ -f sqlite3.c ] || { quiet sqlite-configure $(src sqlite3)/configure --disable-tcl && quiet sqlite-amalgamation make sqlite3.c; }
            quiet sqlite-build emcc -O2 $CF -c sqlite3.c -o sqlite3.o -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_DEFAULT_MEMSTATUS=0 \
              $( [ -z "$CF" ] && echo -DSQLITE_THREADSAFE=0 )
            emar rcs $P/lib/libsqlite3.a sqlite3.o && cp sqlite3.h $P/include/ && cd - >/dev/null
step openssl; rm -rf $B/openssl && cp -a $(src openssl) $B/openssl && cd $B/openssl
            CFLAGS="$CF" quiet openssl-configure emconfigure ./Configure linux-generic32 no-asm no-threads no-shared no-dso no-engine no-sock no-tests \
              no-ui-console no-afalgeng no-async no-secure-memory --prefix=$P --openssldir=/ssl
            # Generated headers first, or libcrypto's sources miss them.
            sed -i 's|^CROSS_COMPILE=.*|CROSS_COMPILE=|' Makefile && quiet openssl-generated emmake make build_generated
            quiet openssl-build emmake make -j$J libcrypto.a
            cp libcrypto.a $P/lib/ && cp -r include/openssl $P/include/ && cd - >/dev/null
step done
