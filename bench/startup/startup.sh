#!/usr/bin/env bash
# Cold start of the game to its first "GamePlay" frame against the bare SDL floor (bare_sdl:
# dummy driver, software renderer, one frame), both run alternately in one go. A start is the
# wall time from launch to the frame's present (a preloaded probe notes it and ends the
# process, so shutdown is not counted). The splash is shown for a few frames; the frame that
# builds the play scene is not drawn, and the next one drawn is the first "GamePlay" frame:
# that present is the one timed (found once from a run that writes every frame). Prints
# medians, the ratio and the shared libraries each program loads.
# Every start but the first finds what the first frames drew in the data folder's start cache;
# QUILLORA_FIRST_START=1 empties the data folder before each start, to time a new player's very
# first one (which copies the pack built beside the game instead).
#   bench/startup/startup.sh [build-dir] [runs]
set -euo pipefail
build="${1:-build/release}"
runs="${2:-41}"
game="$build/src/quillora"
bare="$build/bench/startup/bare_sdl"
probe="$(realpath "$build/bench/startup/libpresent_probe.so")"
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT

start_ms() {  # frame: the present to time; the rest: the command
  local frame="$1" t0 t1
  shift
  t0=$(date +%s%N)
  t1=$(QUILLORA_PROBE_FRAME="$frame" LD_PRELOAD="$probe" "$@" 2>&1 >/dev/null |
    sed -n 's/^probe-present-ns //p')
  [ -n "$t1" ] || { echo "startup.sh: $1 drew no frame" >&2; exit 1; }
  echo $(((t1 - t0) / 1000))
}
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)] / 1000}'; }

# One untimed run each fills the page cache (and the game's data folder, its start cache with
# it: the run below reaches the play scene), as a second launch would find them.
"$game" --headless --frames 2 --data-dir "$data" >/dev/null 2>&1
"$bare" >/dev/null 2>&1
# Which present shows the play scene first: the first drawn frame after one left undrawn.
shots="$(mktemp -d)"
"$game" --headless --frames 30 --data-dir "$data" --screenshot-every 1 "$shots" >/dev/null 2>&1
present=0 last=0 first=0
for f in $(ls "$shots" | sort); do
  n=$((10#$(echo "$f" | tr -dc 0-9)))
  present=$((present + 1))
  if [ "$n" -gt $((last + 1)) ] && [ "$last" -gt 0 ]; then first=$n; break; fi
  last=$n
done
rm -rf "$shots"
[ "$first" -gt 0 ] || { echo "startup.sh: no frame was left undrawn for the play scene" >&2; exit 1; }
g=() b=()
for _ in $(seq "$runs"); do
  [ "${QUILLORA_FIRST_START:-0}" = 1 ] && rm -rf "${data:?}"/*
  g+=("$(start_ms "$present" "$game" --headless --frames "$first" --data-dir "$data")")
  b+=("$(start_ms 1 "$bare")")
done
gm=$(printf '%s\n' "${g[@]}" | median)
bm=$(printf '%s\n' "${b[@]}" | median)
libs() { LD_TRACE_LOADED_OBJECTS=1 "$1" | grep -c '=>' || true; }
kind="cold start"
[ "${QUILLORA_FIRST_START:-0}" = 1 ] && kind="first start (empty data folder)"
echo "$kind to the first GamePlay frame (frame $first, present $present): ${gm} ms median of $runs ($(libs "$game") shared libraries)"
echo "bare SDL start to its one frame:        ${bm} ms median of $runs ($(libs "$bare") shared libraries)"
awk -v g="$gm" -v b="$bm" 'BEGIN { r = g / b; printf "ratio %.2f (budget < 3)\n", r; exit !(r < 3) }'
