#!/usr/bin/env bash
# Installs what is needed, builds the release and the sanitizer flavours, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="$(nproc)"

# Each stage says how long it took, so a slow CI run shows where its time went.
t_stage=$SECONDS
t_all=$SECONDS
stage_done() {
  echo "test: $1 done in $((SECONDS - t_stage)) s"
  t_stage=$SECONDS
}

bash scripts/setup.sh
stage_done "packages"

# The browser libraries build mostly on one thread (SDL2's configure alone is minutes of compiler
# checks one after another), so it runs from here on, niced, beside the C++ builds: it takes the
# core they leave idle (links, configures, waiting tests) instead of a stage of its own.
web="${QUILLORA_WEB:-1}"
web_pid=""
web_log=build/setup-web.log
if [ "$web" != "0" ]; then
  # Packages (sudo may ask) and sources (network) first, in the foreground.
  bash scripts/setup-web.sh sources
  stage_done "browser packages and sources"
  mkdir -p build
  # Its own process group (set -m), so a failing stage can end it with everything it started;
  # the same session, as a new one would be scheduled beside this one as an equal, nice or not.
  set -m
  bash -c 't0=$SECONDS; nice -n 10 bash scripts/setup-web.sh >"$1" 2>&1; rc=$?
    echo "$((SECONDS - t0))" >"$1.s"; exit $rc' setup-web "$web_log" </dev/null &
  web_pid=$!
  set +m
  trap '[ -z "$web_pid" ] || kill -- "-$web_pid" 2>/dev/null || true' EXIT
fi

bash scripts/build.sh release
(cd build/release && ctest --output-on-failure -j "$jobs")
stage_done "release build and tests"

# The build a packager types must build too (compile only: its tests are the release ones). When
# the release build above was already CMake's plain Release type (CI, QUILLORA_DEBUG_INFO=0), the
# game was compiled so there: only the packager's configuration without tests is left to check.
if grep -qx 'CMAKE_BUILD_TYPE:STRING=Release' build/release/CMakeCache.txt; then
  QUILLORA_CONFIGURE_ONLY=1 bash scripts/build.sh plain
  stage_done "plain Release build (configured; built as the release build)"
else
  bash scripts/build.sh plain
  stage_done "plain Release build"
fi

bash scripts/build.sh asan
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
(cd build/asan && ctest --output-on-failure -j "$jobs")
stage_done "ASan/UBSan build and tests"

# The main-thread dispatcher's tests again under ThreadSanitizer.
bash scripts/build.sh tsan
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 build/tsan/tests/services/dispatcher_tests
stage_done "TSan build and dispatcher tests"

# The browser build and its test in headless Chromium. On by default (CI runs it); QUILLORA_WEB=0
# leaves it out, for example on a machine without the room for Chromium.
if [ "$web" != "0" ]; then
  rc=0
  wait "$web_pid" || rc=$?
  web_pid=""
  cat "$web_log"
  [ "$rc" -eq 0 ] || { echo "test: the browser libraries failed" >&2; exit "$rc"; }
  echo "test: browser libraries built in $(cat "$web_log.s" 2>/dev/null || echo '?') s beside the builds"
  stage_done "browser libraries (waiting for them)"
  bash scripts/build-web.sh
  stage_done "browser build"
  bash scripts/test-web.sh
  stage_done "browser test"
fi

if [ -x scripts/fuzz.sh ]; then
  bash scripts/fuzz.sh
  stage_done "fuzzing"
fi
echo "test: all done in $((SECONDS - t_all)) s"
