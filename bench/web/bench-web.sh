#!/usr/bin/env bash
# Budgets of the browser build, measured in headless Chromium at 540x960 while the bot plays
# LEVELS levels (default 20): download size gzipped (budget 3 MB for wasm + js + content),
# first interactive frame after the start of the load (budget 1.5 s), and the time of a rendered
# frame (tick + draw + present; budget p99 8 ms). Needs scripts/build-web.sh first.
set -euo pipefail
cd "$(dirname "$0")/../.."
exec /usr/bin/python3 tests/web/browser_test.py --bench "${1:-20}"
