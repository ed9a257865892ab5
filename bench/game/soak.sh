#!/usr/bin/env bash
# Peak resident memory of the real game while the bot plays 20, 40, 120 and 200 levels headless,
# with each run's frame statistics (it must be flat from 40 levels on).
# Usage: bench/game/soak.sh [build dir]   (default build/release)
set -euo pipefail
build="${1:-build/release}"
game="$build/src/quillora"
[ -x "$game" ] || { echo "soak.sh: no $game (build first)" >&2; exit 1; }
for levels in 20 40 120 200; do
  dir="$(mktemp -d)"
  out="$( { /usr/bin/time -f 'peak_rss_kib=%M' "$game" --headless --bot --play-levels "$levels" --data-dir "$dir"; } 2>&1 )"
  rm -rf "$dir"
  won="$(grep -o 'levels won: .*' <<<"$out")"
  rss="$(grep -o 'peak_rss_kib=[0-9]*' <<<"$out" | cut -d= -f2)"
  printf '%4d levels: %-24s peak %6.1f MiB\n' "$levels" "$won" "$(awk "BEGIN{print $rss/1024}")"
  grep -o "frames: .*" <<<"$out" | sed "s/^/             /"
done
