#!/usr/bin/env bash
# Builds the benchmarks in release mode and runs them.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
ninja -C build-bench
export QT_QPA_PLATFORM=offscreen
for b in build-bench/bench/bench_*; do
    [[ -f "$b" && -x "$b" ]] || continue
    echo "== $(basename "$b")"
    "$b" "$@"
done
