#!/usr/bin/env bash
# Serves the browser build (scripts/build-web.sh) on this machine only: http://127.0.0.1:PORT/
# PORT is the first argument (default 8080).
set -euo pipefail
cd "$(dirname "$0")/.."
port="${1:-8080}"
site=build/web/site
[ -f "$site/index.html" ] || { echo "serve-web: no $site yet; run scripts/build-web.sh" >&2; exit 1; }
echo "serve-web: open http://127.0.0.1:$port/"
exec /usr/bin/python3 -m http.server --bind 127.0.0.1 --directory "$site" "$port"
