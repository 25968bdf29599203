#!/usr/bin/env bash
# Builds the program, installs it into its own folder (it keeps its files beside itself)
# and starts it from there.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh

home=${TAVROLET_HOME:-$HOME/Tavrolet}
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
      -DTAVROLET_BENCH=OFF -DCMAKE_INSTALL_PREFIX="$home" >/dev/null
ninja -C build-release tavrolet
cmake --install build-release >/dev/null
echo "Tavrolet is installed in $home"

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" && -z "${QT_QPA_PLATFORM:-}" ]]; then
    echo "No display found (neither DISPLAY nor WAYLAND_DISPLAY is set): Tavrolet is a desktop" >&2
    echo "program and needs one. Start it from a desktop session, or under Xvfb, e.g.:" >&2
    echo "  xvfb-run -s '-screen 0 1280x1024x24' $home/Tavrolet" >&2
    exit 1
fi
exec "$home/Tavrolet"
