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

clang++ "${flags[@]}" "${sanitize[@]}" tests/fuzz/FuzzNrbfReader.cpp "${save_sources[@]}" \
  -lcrypto -o "$out/fuzz_nrbf_reader"
clang++ "${flags[@]}" "${sanitize[@]}" tests/fuzz/FuzzDecryptRead.cpp "${save_sources[@]}" \
  -lcrypto -o "$out/fuzz_decrypt_read"
clang++ "${flags[@]}" "${sanitize[@]}" tests/fuzz/FuzzProfileJson.cpp tools/profile/ProfileJson.cpp \
  "${save_sources[@]}" -lcrypto -o "$out/fuzz_profile_json"
clang++ "${flags[@]}" tests/fuzz/MakeSeeds.cpp tools/profile/ProfileJson.cpp "${save_sources[@]}" \
  -lcrypto -o "$out/make_seeds"

# The engine (without the desktop front end) for the template loader; an object is rebuilt
# when its source or any engine header is newer.
mapfile -t platform_sources < <(find src/platform -name '*.cpp' \
  -not -path 'src/platform/sdl/*' -not -path 'src/platform/desktop/*' -not -path 'src/platform/web/*' \
  -not -path 'src/platform/record/*' | sort)
newest_header="$(find src/platform -name '*.h' -printf '%T@\n' | sort -n | tail -n 1)"
objects=()
running=0
for src in "${platform_sources[@]}"; do
  obj="$out/obj/$(echo "$src" | tr / _).o"
  objects+=("$obj")
  if [ -f "$obj" ] && [ "$obj" -nt "$src" ] &&
     [ "$(stat -c %Y "$obj")" -ge "${newest_header%.*}" ]; then
    continue
  fi
  clang++ "${flags[@]}" "${instrument[@]}" "${defines[@]}" -c "$src" -o "$obj" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n
    running=$((running - 1))
  fi
done
while [ "$running" -gt 0 ]; do
  wait -n
  running=$((running - 1))
done
clang++ "${flags[@]}" "${sanitize[@]}" "${defines[@]}" tests/fuzz/FuzzTemplateLoader.cpp \
  "${objects[@]}" -lbox2d -lsqlite3 -o "$out/fuzz_template_loader"

targets=(nrbf_reader decrypt_read profile_json template_loader)
for target in "${targets[@]}"; do
  mkdir -p "$out/corpus_$target" "$out/seeds_$target"
done
"$out/make_seeds" "$out/seeds_nrbf_reader" "$out/seeds_decrypt_read" "$out/seeds_profile_json"
find content/templates -name '*.json' | while read -r f; do
  cp "$f" "$out/seeds_template_loader/$(echo "$f" | tr / _)"
done

status=0
for target in "${targets[@]}"; do
  max_len=4096
  [ "$target" = template_loader ] && max_len=16384
  echo "fuzz: $target for ${seconds}s"
  if ! (cd "$out" && "./fuzz_$target" -max_total_time="$seconds" -max_len="$max_len" \
          -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
          "corpus_$target" "seeds_$target" >"fuzz_$target.log" 2>&1); then
    echo "fuzz: $target FAILED; see $out/fuzz_$target.log and the crash-* file in $out" >&2
    tail -n 40 "$out/fuzz_$target.log" >&2
    status=1
  else
    grep -E "stat::number_of_executed_units|cov:" "$out/fuzz_$target.log" | tail -n 2
  fi
done
exit $status
