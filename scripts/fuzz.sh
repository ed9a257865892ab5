#!/usr/bin/env bash
# Builds the fuzz targets with clang + libFuzzer into build/fuzz and runs each for a bounded
# time, seeded with real files: the save-file readers with valid saves, the template loader
# with the shipped templates, the profile tool's encode with profiles as JSON. Exits non-zero
# when a target crashes. FUZZ_SECONDS sets the time per target (default 25).
set -euo pipefail
cd "$(dirname "$0")/.."
out=build/fuzz
seconds="${FUZZ_SECONDS:-25}"
jobs="${FUZZ_JOBS:-6}"
mkdir -p "$out/obj"

save_sources=(src/save/DesEncryption.cpp src/save/NrbfReader.cpp src/save/NrbfWriter.cpp)
flags=(-std=c++20 -g -O1 -Isrc -Itests -Itools/profile -Wall -Wextra -Werror -fno-omit-frame-pointer)
sanitize=(-fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)
instrument=(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined)
defines=(-DQUILLORA_VERSION='"fuzz"' -DQUILLORA_PACKAGE_ID='"com.quillora.fuzz"'
         -DQUILLORA_CONTENT_DIR='"content"' -DB2_SHARED)

# Every source is compiled once, instrumented, into build/fuzz/obj (the save sources are shared by
# four programs); an object is rebuilt when its source or any header it may include is newer.
mapfile -t platform_sources < <(find src/platform -name '*.cpp' \
  -not -path 'src/platform/sdl/*' -not -path 'src/platform/desktop/*' -not -path 'src/platform/web/*' \
  -not -path 'src/platform/record/*' | sort)
newest_header="$(find src tools/profile tests -name '*.h' -printf '%T@\n' |
  sort -n | tail -n 1)"
obj_of() { echo "$out/obj/$(echo "$1" | tr / _).o"; }
running=0
compile() {  # compile SOURCE: the instrumented object, in the background, at most $jobs at once
  local src="$1" obj
  obj="$(obj_of "$src")"
  if [ -f "$obj" ] && [ "$obj" -nt "$src" ] &&
     [ "$(stat -c %Y "$obj")" -ge "${newest_header%.*}" ]; then
    return 0
  fi
  clang++ "${flags[@]}" "${instrument[@]}" "${defines[@]}" -c "$src" -o "$obj" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n
    running=$((running - 1))
  fi
}
fuzzers=(tests/fuzz/FuzzNrbfReader.cpp tests/fuzz/FuzzDecryptRead.cpp tests/fuzz/FuzzProfileJson.cpp
  tests/fuzz/FuzzTemplateLoader.cpp tests/fuzz/MakeSeeds.cpp)
for src in "${save_sources[@]}" tools/profile/ProfileJson.cpp "${platform_sources[@]}" "${fuzzers[@]}"; do
  compile "$src"
done
# The start cache's reader, with the SDL headers (its pixels become textures).
read -r -a sdl_flags <<<"$(pkg-config --cflags sdl2 SDL2_image SDL2_ttf)"
start_sources=(src/platform/sdl/StartCache.cpp src/platform/sdl/SoftBlend.cpp tests/fuzz/FuzzStartPack.cpp)
saved_flags=("${flags[@]}")
flags+=("${sdl_flags[@]}")
for src in "${start_sources[@]}"; do compile "$src"; done
flags=("${saved_flags[@]}")
# A failed compile fails the script (set -e) once its job is waited for.
while [ "$running" -gt 0 ]; do
  wait -n
  running=$((running - 1))
done
save_objects=()
for src in "${save_sources[@]}"; do save_objects+=("$(obj_of "$src")"); done
platform_objects=()
for src in "${platform_sources[@]}"; do platform_objects+=("$(obj_of "$src")"); done
profile_json="$(obj_of tools/profile/ProfileJson.cpp)"

link() {  # link NAME OBJECTS... [libraries]
  local name="$1"
  shift
  clang++ "${sanitize[@]}" "$@" -o "$out/$name"
}
link fuzz_nrbf_reader "$(obj_of tests/fuzz/FuzzNrbfReader.cpp)" "${save_objects[@]}" -lcrypto
link fuzz_decrypt_read "$(obj_of tests/fuzz/FuzzDecryptRead.cpp)" "${save_objects[@]}" -lcrypto
link fuzz_profile_json "$(obj_of tests/fuzz/FuzzProfileJson.cpp)" "$profile_json" \
  "${save_objects[@]}" -lcrypto
link fuzz_template_loader "$(obj_of tests/fuzz/FuzzTemplateLoader.cpp)" "${platform_objects[@]}" \
  -lbox2d -lsqlite3
start_objects=()
for src in "${start_sources[@]}"; do start_objects+=("$(obj_of "$src")"); done
link fuzz_start_pack "${start_objects[@]}" "${platform_objects[@]}" -lSDL2 -lbox2d -lsqlite3
# The seed maker is an ordinary program (its own main), with the sanitizers but no fuzzer.
clang++ -fsanitize=address,undefined "$(obj_of tests/fuzz/MakeSeeds.cpp)" "$profile_json" \
  "${save_objects[@]}" -lcrypto -o "$out/make_seeds"

targets=(nrbf_reader decrypt_read profile_json template_loader start_pack)
for target in "${targets[@]}"; do
  mkdir -p "$out/corpus_$target" "$out/seeds_$target"
done
"$out/make_seeds" "$out/seeds_nrbf_reader" "$out/seeds_decrypt_read" "$out/seeds_profile_json"
find content/templates -name '*.json' | while read -r f; do
  cp "$f" "$out/seeds_template_loader/$(echo "$f" | tr / _)"
done
# A pack after its header: the count, then a 1 x 1 picture and a 2 x 1 string.
printf '\x02\0\0\0\x08\0\0\0GamePlay\x05\0\0\0a.svg\x01\0\0\0\x01\0\0\0RGBA' \
  >"$out/seeds_start_pack/two_entries"
printf '\x08\0\0\0GamePlay\x03\0\0\0abc\x02\0\0\0\x01\0\0\0RGBArgba' \
  >>"$out/seeds_start_pack/two_entries"

# The targets run side by side, as many at once as there are cores (each libFuzzer run is one
# thread); their reports follow in order.
run_jobs="${FUZZ_RUN_JOBS:-$(nproc)}"
fuzz_one() {  # fuzz_one TARGET: output in build/fuzz/fuzz_TARGET.log, exit status in .status
  local target="$1" max_len=4096 rc=0
  [ "$target" = template_loader ] && max_len=16384
  (cd "$out" && "./fuzz_$target" -max_total_time="$seconds" -max_len="$max_len" \
     -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
     "corpus_$target" "seeds_$target" >"fuzz_$target.log" 2>&1) || rc=$?
  echo "$rc" >"$out/fuzz_$target.status"
}
started=0
for target in "${targets[@]}"; do
  if [ "$started" -ge "$run_jobs" ]; then
    wait -n || true
    started=$((started - 1))
  fi
  echo "fuzz: $target for ${seconds}s"
  rm -f "$out/fuzz_$target.status"
  fuzz_one "$target" &
  started=$((started + 1))
done
wait
status=0
for target in "${targets[@]}"; do
  if [ "$(cat "$out/fuzz_$target.status" 2>/dev/null)" != 0 ]; then
    echo "fuzz: $target FAILED; see $out/fuzz_$target.log and the crash-* file in $out" >&2
    tail -n 40 "$out/fuzz_$target.log" >&2
    status=1
  else
    echo "fuzz: $target"
    grep -E "stat::number_of_executed_units|cov:" "$out/fuzz_$target.log" | tail -n 2
  fi
done
exit $status
