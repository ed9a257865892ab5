#!/usr/bin/env bash
# Builds the game for the browser into build/web/site: index.html, quillora.js, quillora.wasm and
# quillora.data (the packed content folder). Needs scripts/setup-web.sh first. WEB_JOBS sets the
# build parallelism.
set -euo pipefail
cd "$(dirname "$0")/.."
export NODE_PATH=/usr/share/nodejs  # emcc needs Debian's acorn whichever node is installed
jobs="${WEB_JOBS:-$(nproc)}"
out=build/web
if [ ! -f build/web-deps/prefix/.stamps/sdl2_mixer ]; then
  echo "build-web: no wasm libraries yet; run scripts/setup-web.sh first" >&2
  exit 1
fi
emcmake cmake -S . -B "$out/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DQUILLORA_WERROR=ON -DQUILLORA_BUILD_TESTS=OFF -DQUILLORA_BUILD_BENCH=OFF >"$out.configure.log" 2>&1 ||
  { tail -n 40 "$out.configure.log" >&2; exit 1; }
cmake --build "$out/build" -j "$jobs"
mkdir -p "$out/site"
for f in quillora.js quillora.wasm quillora.data; do
  cp "$out/build/src/$f" "$out/site/$f"
done
cp src/platform/web/index.html "$out/site/index.html"
cp content/fonts/Quicksand-Bold.ttf "$out/site/"
total=0
for f in quillora.js quillora.wasm quillora.data index.html; do
  size=$(gzip -9 -c "$out/site/$f" | wc -c)
  total=$((total + size))
  printf 'build-web: %-14s %9d bytes, %8d gzipped\n' "$f" "$(stat -c %s "$out/site/$f")" "$size"
done
echo "build-web: $out/site ready, $total bytes gzipped"
