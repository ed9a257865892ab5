#!/usr/bin/env bash
# Installs Debian's emscripten and the browser test tools, then builds the game's libraries for
# WebAssembly from Debian's own source packages into build/web-deps/prefix. Each library leaves a
# stamp, so a rerun only does what is missing. WEB_JOBS sets the build parallelism. With the
# argument "sources" it stops once the packages are installed and the sources unpacked.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
deps="$root/build/web-deps"
src="$deps/src"
work="$deps/work"
prefix="$deps/prefix"
stamps="$prefix/.stamps"
jobs="${WEB_JOBS:-$(nproc)}"
mkdir -p "$src" "$work" "$prefix/include" "$prefix/lib" "$stamps"

sudo_cmd=""
[ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"

# --- Debian packages ----------------------------------------------------------------------------
packages=(
  emscripten binaryen nodejs node-acorn
  cmake ninja-build pkg-config dpkg-dev tcl xz-utils
  nlohmann-json3-dev libtweeny-dev
  chromium python3 python3-websockets
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
source "$(dirname "${BASH_SOURCE[0]}")/apt-update.sh"
updated=0
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup-web: installing ${missing[*]}"
  apt_update
  updated=1
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get -o DPkg::Lock::Timeout=900 install -y --no-install-recommends "${missing[@]}"
fi

# --- Source entries: Debian's own archive, beside the existing binary entries --------------------
src_list=/etc/apt/sources.list.d/debian-src.sources
if ! grep -rqs '^Types:.*deb-src\|^deb-src ' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  # Copy URIs and key of the entry that carries the release itself (not the security suite).
  entry="$(awk '
    BEGIN { RS = ""; FS = "\n" }
    /Types:[^\n]*deb/ && /Suites:[^\n]*bookworm( |$|\n)/ && !/debian-security/ {
      for (i = 1; i <= NF; i++) if ($i ~ /^(URIs|Signed-By):/) print $i
      exit
    }' /etc/apt/sources.list.d/*.sources 2>/dev/null || true)"
  if [ -n "$entry" ]; then
    printf 'Types: deb-src\n%s\nSuites: bookworm bookworm-updates\nComponents: main\n' \
      "$(echo "$entry" | grep '^URIs:')" | $sudo_cmd tee "$src_list" >/dev/null
    echo "$entry" | grep '^Signed-By:' | $sudo_cmd tee -a "$src_list" >/dev/null || true
  else
    # One-line format: mirror the release's own "deb" lines as "deb-src".
    grep -hE '^deb [^ ]+ bookworm ' /etc/apt/sources.list 2>/dev/null |
      sed 's/^deb /deb-src /' | $sudo_cmd tee /etc/apt/sources.list.d/debian-src.list >/dev/null
  fi
  updated=0
fi

# --- Fetching and unpacking a Debian source package ----------------------------------------------
fetch() {  # fetch PKG: unpacks into $src/PKG once
  local pkg="$1" dir="$src/$1"
  if [ ! -f "$dir/.unpacked" ]; then
    if [ "$updated" -eq 0 ]; then
      apt_update >&2
      updated=1
    fi
    rm -rf "$dir" "$src/dl-$pkg"
    mkdir -p "$src/dl-$pkg"
    # Pinned to the release: the security suite's sources are not always served.
    (cd "$src/dl-$pkg" && apt-get source --download-only "$pkg/bookworm" >&2)
    local dsc
    dsc="$(ls "$src/dl-$pkg"/*.dsc | head -n1)"
    dpkg-source --no-check -x "$dsc" "$dir" >&2
    # Only the unpacked tree is kept.
    rm -rf "$src/dl-$pkg"
    rm -f "$src/${pkg}_"*
    touch "$dir/.unpacked"
  fi
}

# emcc runs on node and wants Debian's node modules (acorn) even when another node is installed.
export NODE_PATH=/usr/share/nodejs

cmake_lib() {  # cmake_lib NAME SOURCE_DIR [cmake args...]
  local name="$1" dir="$2"
  shift 2
  local b="$work/$name"
  rm -rf "$b"
  emcmake cmake -S "$dir" -B "$b" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    -DBUILD_SHARED_LIBS=OFF "$@" >"$work/$name.configure.log" 2>&1 ||
    { tail -n 40 "$work/$name.configure.log" >&2; return 1; }
  cmake --build "$b" -j "$jobs" >"$work/$name.build.log" 2>&1 ||
    { tail -n 40 "$work/$name.build.log" >&2; return 1; }
  cmake --install "$b" >"$work/$name.install.log" 2>&1 ||
    { tail -n 40 "$work/$name.install.log" >&2; return 1; }
}

step() {  # step NAME FUNCTION: runs FUNCTION once, leaves a stamp
  local name="$1" fn="$2"
  if [ -f "$stamps/$name" ]; then return 0; fi
  local t0=$SECONDS
  echo "setup-web: building $name"
  "$fn"
  touch "$stamps/$name"
  echo "setup-web: $name done in $((SECONDS - t0)) s"
}

build_sdl2() {
  cmake_lib sdl2 "$src/libsdl2" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
    -DSDL_THREADS=OFF
}
build_freetype() {
  cmake_lib freetype "$src/freetype" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON \
    -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
}
build_sdl2_ttf() {
  cmake_lib sdl2_ttf "$src/libsdl2-ttf" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF \
    -DSDL2TTF_SAMPLES=OFF
}
build_sdl2_image() {
  # stb_image and nanosvg come inside SDL2_image: no libpng or libjpeg for the web.
  cmake_lib sdl2_image "$src/libsdl2-image" -DSDL2IMAGE_VENDORED=OFF \
    -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_SVG=ON -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF \
    -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_TESTS=OFF
}
build_sdl2_mixer() {
  cmake_lib sdl2_mixer "$src/libsdl2-mixer" -DSDL2MIXER_VENDORED=OFF \
    -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF \
    -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_SAMPLES=OFF
}
build_box2d() {
  cmake_lib box2d "$src/box2d" -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF \
    -DBOX2D_BUILD_DOCS=OFF
}
build_sqlite() {
  local dir="$src/sqlite3" b="$work/sqlite"
  rm -rf "$b" && mkdir -p "$b"
  # The amalgamation is generated natively (it needs tclsh); only the compile is for wasm.
  (cd "$b" && "$dir/configure" --disable-tcl >configure.log 2>&1 && make sqlite3.c >make.log 2>&1) ||
    { tail -n 40 "$b"/*.log >&2; return 1; }
  emcc -O2 -c "$b/sqlite3.c" -o "$b/sqlite3.o" -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION
  emar rcs "$prefix/lib/libsqlite3.a" "$b/sqlite3.o"
  cp "$b/sqlite3.h" "$b/sqlite3ext.h" "$prefix/include/"
}
build_openssl() {
  local dir="$src/openssl" b="$work/openssl"
  rm -rf "$b" && cp -a "$dir" "$b"
  # Only libcrypto's Triple DES (the cipher of the save file) is needed: the optional algorithms
  # and the certificate and protocol extras are left out, a third of its compile. CROSS_COMPILE
  # is cleared because Configure guesses a prefix from the compiler's name. The generated
  # headers are made first, on their own: named in one parallel make with the library, a source
  # could be compiled while the header it includes was still being written.
  (cd "$b" && emconfigure ./Configure linux-generic32 no-asm no-threads no-shared no-dso \
      no-engine no-sock no-afalgeng no-secure-memory no-tests no-ui-console \
      no-legacy no-aria no-bf no-blake2 no-camellia no-cast no-chacha no-cmac no-cmp no-cms \
      no-comp no-ct no-dh no-dsa no-ec no-gost no-idea no-md4 no-mdc2 no-ocb no-ocsp \
      no-poly1305 no-rc2 no-rc4 no-rfc3779 no-rmd160 no-scrypt no-seed no-siphash no-siv no-sm2 \
      no-sm3 no-sm4 no-srp no-srtp no-ts no-whirlpool \
      --prefix="$prefix" >configure.log 2>&1 &&
    emmake make -j "$jobs" CROSS_COMPILE= build_generated >make.log 2>&1 &&
    emmake make -j "$jobs" CROSS_COMPILE= libcrypto.a >>make.log 2>&1) ||
    { tail -n 40 "$b"/*.log >&2; return 1; }
  cp "$b/libcrypto.a" "$prefix/lib/"
  mkdir -p "$prefix/include/openssl"
  cp "$b"/include/openssl/*.h "$prefix/include/openssl/"
}
copy_headers() {
  # Header-only libraries come from the Debian packages installed above.
  rm -rf "$prefix/include/nlohmann" "$prefix/include/tweeny"
  cp -a /usr/include/nlohmann /usr/include/tweeny "$prefix/include/"
}

t_all=$SECONDS
# Sources first, one after another (apt takes a lock).
declare -A source_of=([sdl2]=libsdl2 [freetype]=freetype [sdl2_ttf]=libsdl2-ttf
  [sdl2_image]=libsdl2-image [sdl2_mixer]=libsdl2-mixer [box2d]=box2d [sqlite]=sqlite3
  [openssl]=openssl)
for name in "${!source_of[@]}"; do
  [ -f "$stamps/$name" ] || fetch "${source_of[$name]}"
done
# "setup-web.sh sources" stops here: what needs sudo and the network is done, the rest only
# compiles (scripts/test.sh runs that part in the background).
[ "${1:-}" = sources ] && exit 0
# Steps that keep one thread busy for minutes (SDL2's configure is about 320 compiler checks one
# after another, SQLite is one large file) run in the background while the others build.
declare -A bg_pid=()
in_background() {  # in_background NAME FUNCTION: step NAME FUNCTION, its output in a log
  step "$1" "$2" >"$work/$1.step.log" 2>&1 &
  bg_pid[$1]=$!
}
wait_background() {  # waits for every background step, shows its output; fails if one did
  local name failed=0
  for name in "${!bg_pid[@]}"; do
    wait "${bg_pid[$name]}" || { failed=1; echo "setup-web: $name failed" >&2; }
    cat "$work/$name.step.log"
  done
  bg_pid=()
  [ "$failed" -eq 0 ] || exit 1
}
in_background sdl2 build_sdl2
in_background sqlite build_sqlite
step headers copy_headers
step freetype build_freetype
step box2d build_box2d
step openssl build_openssl
wait_background
# The add-ons need SDL2 (SDL2_ttf FreeType too) and nothing of each other.
in_background sdl2_ttf build_sdl2_ttf
in_background sdl2_image build_sdl2_image
in_background sdl2_mixer build_sdl2_mixer
wait_background
echo "setup-web: libraries ready in $prefix ($((SECONDS - t_all)) s)"
