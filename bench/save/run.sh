#!/usr/bin/env bash
# Times a save (record + cipher) here and in the .NET reference under Mono, then the durable
# write. Usage: bench/save/run.sh [build dir, default build/release]
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-build/release}"
"$build/bench/save/save_bench" --benchmark_min_time=0.5
echo ".NET reference (Mono): $(mono "$build/bench/save/Assembly-CSharp.exe" bench Kp7.Vault.QZ@1958 20000)"
