#!/bin/bash
# Makes docs/main_window.png, the picture of the main window with a dispatch list that the
# README shows: builds the picture tool in the test build and runs it under Xvfb.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-test
if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVROLET_BENCH=OFF
fi
ninja -C "$build" main_window_picture
mkdir -p "$root/docs"
LC_ALL=C.UTF-8 xvfb-run -a -s '-screen 0 1280x1024x24' \
    "$build/tests/main_window_picture" "$root/docs/main_window.png"
echo "wrote $root/docs/main_window.png"
