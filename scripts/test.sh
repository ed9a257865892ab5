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

bash scripts/build.sh release
(cd build/release && ctest --output-on-failure -j "$jobs")
stage_done "release build and tests"

# The build a packager types must build too (compile only: its tests are the release ones).
bash scripts/build.sh plain
stage_done "plain Release build"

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
if [ "${QUILLORA_WEB:-1}" != "0" ]; then
  bash scripts/setup-web.sh
  stage_done "browser libraries"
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
