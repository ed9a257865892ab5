#!/usr/bin/env bash
# Configures and builds one flavour: release (default), asan, plain or tsan.
set -euo pipefail
cd "$(dirname "$0")/.."
flavour="${1:-release}"
case "$flavour" in
  # QUILLORA_DEBUG_INFO=0 leaves out the debug information (CI, which never opens a debugger on
  # this build, saves a third of its compile): the build is then CMake's own Release type (-O3),
  # the one a packager types, with its tests, so CI compiles the game once for both. The flags
  # are always given, so the cache follows.
  release)
    if [ "${QUILLORA_DEBUG_INFO:-1}" = 0 ]; then
      args=(-DCMAKE_BUILD_TYPE=Release)
    else
      args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g -DNDEBUG"
        "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g -DNDEBUG")
    fi ;;
  asan)    args=(-DCMAKE_BUILD_TYPE=Debug -DQUILLORA_SANITIZE=ON -DQUILLORA_BUILD_BENCH=OFF) ;;
  # What a packager types: the plain Release build (-O3), compiled to catch its warnings. Only
  # what ships (the program and the game's libraries); its tests are the release ones.
  plain)   args=(-DCMAKE_BUILD_TYPE=Release -DQUILLORA_BUILD_TESTS=OFF -DQUILLORA_BUILD_BENCH=OFF) ;;
  # ThreadSanitizer, for the tests of the code that crosses threads (only those are built).
  tsan)    args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLORA_TSAN=ON -DQUILLORA_BUILD_BENCH=OFF) ;;
  *) echo "build.sh: unknown flavour '$flavour' (release, asan, plain or tsan)" >&2; exit 2 ;;
esac
# QUILLORA_UNITY_TESTS=1 compiles each test program as a few unity files (CI: a full build, where
# it saves a third of the tests' compile); off, one object a file for quick rebuilds.
unity=OFF
[ "${QUILLORA_UNITY_TESTS:-0}" = 1 ] && unity=ON
cmake -S . -B "build/$flavour" -G Ninja -DCMAKE_CXX_COMPILER=g++ -DCMAKE_C_COMPILER=gcc \
  -DQUILLORA_WERROR=ON "-DQUILLORA_UNITY_TESTS=$unity" "${args[@]}" >/dev/null
# QUILLORA_CONFIGURE_ONLY=1 stops after the configure.
[ "${QUILLORA_CONFIGURE_ONLY:-0}" = 1 ] && exit 0
targets=()
[ "$flavour" = tsan ] && targets=(--target dispatcher_tests)
[ "$flavour" = plain ] && targets=(--target quillora)
cmake --build "build/$flavour" -j "$(nproc)" "${targets[@]}"
