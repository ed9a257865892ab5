#!/usr/bin/env bash
# Installs what is needed, builds the release and the sanitizer flavours, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs="$(nproc)"

bash scripts/build.sh release
(cd build/release && ctest --output-on-failure -j "$jobs")

# The build a packager types must build too (compile only: its tests are the release ones).
bash scripts/build.sh plain

bash scripts/build.sh asan
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
(cd build/asan && ctest --output-on-failure -j "$jobs")

# The main-thread dispatcher's tests again under ThreadSanitizer.
bash scripts/build.sh tsan
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 build/tsan/tests/services/dispatcher_tests

# The browser build and its test in headless Chromium. On by default (CI runs it); QUILLORA_WEB=0
# leaves it out, for example on a machine without the room for Chromium.
if [ "${QUILLORA_WEB:-1}" != "0" ]; then
  bash scripts/setup-web.sh
  bash scripts/build-web.sh
  bash scripts/test-web.sh
fi

if [ -x scripts/fuzz.sh ]; then
  bash scripts/fuzz.sh
fi
