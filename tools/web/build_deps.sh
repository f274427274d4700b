#!/usr/bin/env bash
# Builds the game's libraries for the browser from Debian's own source packages into a cache
# (build/web-deps/prefix). emscripten's ports download at build time, so they cannot be used here.
# Runs once: a library already in the cache is skipped. Usage: tools/web/build_deps.sh [LIBRARY...]
# (default: all of them; JP_WEB_DEPS=DIR moves the cache).
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
CACHE="${JP_WEB_DEPS:-$ROOT/build/web-deps}"
WANTED=" $* "
want() { [ "$WANTED" = "  " ] || [[ "$WANTED" == *" $1 "* ]]; }
PREFIX="$CACHE/prefix"
SRC="$CACHE/src"
JOBS="${JOBS:-8}"
mkdir -p "$PREFIX" "$SRC" "$CACHE/stamps"
# Two builds at once would delete each other's work folders: the second waits for the first.
exec 9>"$CACHE/.lock"
flock 9

export NODE_PATH=/usr/share/nodejs
export NODE_OPTIONS=--no-experimental-fetch
export EM_PKG_CONFIG_PATH="$PREFIX/lib/pkgconfig"
export PKG_CONFIG_PATH="$PREFIX/lib/pkgconfig"

# Unpacks Debian's source package $1 under $SRC once; prints the unpacked folder.
fetch() {
  local pkg="$1"
  local dir
  dir="$(find "$SRC" -maxdepth 1 -mindepth 1 -type d -name "$2-*" | head -n 1)"
  if [ -z "$dir" ]; then
    (cd "$SRC" && apt-get source -qq "$pkg" >/dev/null 2>&1) || { echo "web deps: apt-get source $pkg failed" >&2; exit 1; }
    dir="$(find "$SRC" -maxdepth 1 -mindepth 1 -type d -name "$2-*" | head -n 1)"
  fi
  [ -n "$dir" ] || { echo "web deps: no source folder for $pkg" >&2; exit 1; }
  echo "$dir"
}

# Configures, builds and installs one CMake project with emscripten into $PREFIX.
cmake_build() {
  local name="$1" dir="$2"; shift 2
  [ -f "$CACHE/stamps/$name" ] && return 0
  echo "web deps: building $name"
  rm -rf "$CACHE/obj/$name"
  emcmake cmake -S "$dir" -B "$CACHE/obj/$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$PREFIX" -DCMAKE_PREFIX_PATH="$PREFIX" -DCMAKE_FIND_ROOT_PATH="$PREFIX" \
    -DBUILD_SHARED_LIBS=OFF "$@" >"$CACHE/$name.log" 2>&1 || { tail -n 30 "$CACHE/$name.log"; exit 1; }
  cmake --build "$CACHE/obj/$name" -j "$JOBS" >>"$CACHE/$name.log" 2>&1 || { tail -n 30 "$CACHE/$name.log"; exit 1; }
  cmake --install "$CACHE/obj/$name" >>"$CACHE/$name.log" 2>&1 || { tail -n 30 "$CACHE/$name.log"; exit 1; }
  touch "$CACHE/stamps/$name"
}

# Builds one autotools project with emscripten into $PREFIX.
configure_build() {
  local name="$1" dir="$2"; shift 2
  [ -f "$CACHE/stamps/$name" ] && return 0
  echo "web deps: building $name"
  rm -rf "$CACHE/obj/$name" && mkdir -p "$CACHE/obj/$name"
  # Some source packages are a tagged tree without the generated configure script.
  [ -x "$dir/configure" ] || (cd "$dir" && autoreconf -fi >"$CACHE/$name.log" 2>&1) || { tail -n 30 "$CACHE/$name.log"; exit 1; }
  (cd "$CACHE/obj/$name" && emconfigure "$dir/configure" --prefix="$PREFIX" --host=wasm32-unknown-emscripten \
     --disable-shared --enable-static "$@" >"$CACHE/$name.log" 2>&1 \
   && emmake make -j "$JOBS" >>"$CACHE/$name.log" 2>&1 && emmake make install >>"$CACHE/$name.log" 2>&1) \
    || { tail -n 30 "$CACHE/$name.log"; exit 1; }
  touch "$CACHE/stamps/$name"
}

if want sdl2; then
sdl="$(fetch libsdl2 libsdl2)"
cmake_build sdl2 "$sdl" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_PTHREADS=OFF -DSDL_THREADS=OFF
fi

if want freetype; then
ft="$(fetch freetype freetype)"
cmake_build freetype "$ft" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
fi

if want sdl2_ttf; then
ttf="$(fetch libsdl2-ttf libsdl2-ttf)"
cmake_build sdl2_ttf "$ttf" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF \
  -DSDL2TTF_INSTALL=ON -DSDL2TTF_BUILD_SHARED_LIBS=OFF
fi

if want sdl2_image; then
img="$(fetch libsdl2-image libsdl2-image)"
cmake_build sdl2_image "$img" -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_PNG=ON \
  -DSDL2IMAGE_JPG=ON -DSDL2IMAGE_SVG=ON -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF \
  -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_INSTALL=ON
fi

if want bullet; then
bullet="$(fetch bullet bullet)"
cmake_build bullet "$bullet" -DBUILD_BULLET2_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF \
  -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF -DUSE_GRAPHICAL_BENCHMARK=OFF \
  -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF -DINSTALL_LIBS=ON -DUSE_DOUBLE_PRECISION=OFF
fi

# Debian's SQLite is the full source tree: its generators (lemon, mkkeywordhash) are built for this machine
# (BCC, CROSS_BUILDING) and only the library is built for the browser and installed.
sqlite_build() {
  local dir="$1"
  [ -f "$CACHE/stamps/sqlite" ] && return 0
  echo "web deps: building sqlite"
  rm -rf "$CACHE/obj/sqlite" && mkdir -p "$CACHE/obj/sqlite"
  (cd "$CACHE/obj/sqlite" && emconfigure "$dir/configure" --prefix="$PREFIX" \
     --host=wasm32-unknown-emscripten --disable-shared --enable-static --disable-tcl --disable-readline \
     --disable-threadsafe --disable-load-extension >"$CACHE/sqlite.log" 2>&1 \
   && emmake make -j "$JOBS" BCC="gcc -O2" CROSS_BUILDING=yes libsqlite3.la sqlite3.h sqlite3.pc >>"$CACHE/sqlite.log" 2>&1 \
   && emmake make BCC="gcc -O2" CROSS_BUILDING=yes lib_install >>"$CACHE/sqlite.log" 2>&1 \
   && mkdir -p "$PREFIX/include" "$PREFIX/lib/pkgconfig" \
   && cp sqlite3.h "$dir/src/sqlite3ext.h" "$PREFIX/include/" && cp sqlite3.pc "$PREFIX/lib/pkgconfig/") \
    || { tail -n 30 "$CACHE/sqlite.log"; exit 1; }
  touch "$CACHE/stamps/sqlite"
}

if want sqlite; then
sqlite="$(fetch sqlite3 sqlite3)"
sqlite_build "$sqlite"
fi

if want sodium; then
sodium="$(fetch libsodium libsodium)"
configure_build sodium "$sodium" --disable-ssp --disable-asm --without-pthreads --enable-minimal=no
fi

echo "web deps: ready in $PREFIX"
