#!/usr/bin/env bash
# The browser test: headless Chromium plays the browser build (scripts/build-web.sh) over the
# DevTools protocol and prints "N passed, N failed". Screenshots and the page's console land in
# build/web/test. The save taken out of IndexedDB is decoded with the desktop quillora-profile,
# which is built here when the release build does not have it yet.
set -euo pipefail
cd "$(dirname "$0")/.."
tool=build/release/tools/profile/quillora-profile
if [ ! -x "$tool" ]; then
  cmake -S . -B build/release -G Ninja -DCMAKE_CXX_COMPILER=g++ -DCMAKE_C_COMPILER=gcc \
    -DQUILLORA_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build/release -j "${WEB_JOBS:-$(nproc)}" --target quillora-profile
fi
# Debian's interpreter: python3-websockets is installed for it, whatever python3 is first on PATH.
exec /usr/bin/python3 tests/web/browser_test.py --profile-tool "$tool" "$@"
