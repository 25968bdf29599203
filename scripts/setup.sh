#!/usr/bin/env bash
# Installs what the build (and, with "test", the tests) need on Debian 12; quick when all
# is there already.
set -euo pipefail

packages=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-svg-dev libqt6svg6 libqt6sql6-sqlite
          qt6-qpa-plugins fonts-liberation2 fontconfig libbenchmark-dev ccache libsqlite3-dev
          sqlite3 mdbtools-dev libzint-dev qt6-charts-dev libqt6charts6 libqt6opengl6-dev)
if [[ "${1:-}" == "test" ]]; then
    packages+=(cups cups-client cups-bsd printer-driver-cups-pdf poppler-utils xvfb xauth
               desktop-file-utils appstream zbar-tools)
    # The sanitizer build and the fuzz targets: clang, its ASan/UBSan/LSan and libFuzzer
    # runtimes (not pulled in without recommends) and llvm-symbolizer, which puts names on the
    # reports' stacks.
    packages+=(clang libclang-rt-14-dev llvm-14)
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    sudo=""
    [[ $(id -u) -ne 0 ]] && sudo="sudo"
    $sudo apt-get update -q
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
