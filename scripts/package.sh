#!/usr/bin/env bash
# Builds the Debian package in a build folder of its own (Release, no tests or benchmarks) and
# prints its path last.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh package >&2

build=${TAVROLET_PACKAGE_BUILD:-build-package}
. scripts/ccache.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
      -DTAVROLET_BENCH=OFF -DTAVROLET_PACKAGE=ON -DCMAKE_INSTALL_PREFIX=/usr \
      "${launcher[@]}" >&2
ninja -C "$build" -j"$(nproc)" >&2
rm -f "$build"/tavrolet_*.deb
(cd "$build" && cpack -G DEB >&2)
deb=$(ls "$build"/tavrolet_*.deb)
realpath "$deb"
