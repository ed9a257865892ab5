#!/usr/bin/env bash
# Builds the save-file fuzz targets with clang + libFuzzer into build/fuzz and runs each for a
# bounded time, seeded with valid files. Exits non-zero when a target crashes.
# FUZZ_SECONDS sets the time per target (default 30).
set -euo pipefail
cd "$(dirname "$0")/.."
out=build/fuzz
seconds="${FUZZ_SECONDS:-30}"
mkdir -p "$out"

save_sources=(src/save/DesEncryption.cpp src/save/NrbfReader.cpp src/save/NrbfWriter.cpp)
flags=(-std=c++20 -g -O1 -Isrc -Wall -Wextra -Werror -fno-omit-frame-pointer)
sanitize=(-fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)

clang++ "${flags[@]}" "${sanitize[@]}" tests/fuzz/FuzzNrbfReader.cpp "${save_sources[@]}" \
  -lcrypto -o "$out/fuzz_nrbf_reader"
clang++ "${flags[@]}" "${sanitize[@]}" tests/fuzz/FuzzDecryptRead.cpp "${save_sources[@]}" \
  -lcrypto -o "$out/fuzz_decrypt_read"
clang++ "${flags[@]}" tests/fuzz/MakeSeeds.cpp "${save_sources[@]}" -lcrypto -o "$out/make_seeds"

for target in nrbf_reader decrypt_read; do
  mkdir -p "$out/corpus_$target" "$out/seeds_$target"
done
"$out/make_seeds" "$out/seeds_nrbf_reader" "$out/seeds_decrypt_read"

status=0
for target in nrbf_reader decrypt_read; do
  echo "fuzz: $target for ${seconds}s"
  if ! (cd "$out" && "./fuzz_$target" -max_total_time="$seconds" -max_len=4096 \
          -print_final_stats=1 "corpus_$target" "seeds_$target" >"fuzz_$target.log" 2>&1); then
    echo "fuzz: $target FAILED; see $out/fuzz_$target.log and the crash-* file in $out" >&2
    tail -n 40 "$out/fuzz_$target.log" >&2
    status=1
  else
    grep -E "stat::number_of_executed_units|cov:" "$out/fuzz_$target.log" | tail -n 2
  fi
done
exit $status
