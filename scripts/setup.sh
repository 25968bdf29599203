#!/usr/bin/env bash
# Installs what the program needs to build and run; with "test", also what the tests need,
# with "bench" what the benchmarks need. Debian 12; quick when all is there already.
set -euo pipefail

# Running: Qt's widgets, SVG, SQLite and PostgreSQL drivers (the database several desks share),
# the display plugins, the fonts standing in for the labels' fonts, CUPS's lp that takes the
# print jobs, SQLite and mdbtools' Access reader, Zint's barcode encoder and Qt's charts.
packages=(libqt6widgets6 libqt6printsupport6 libqt6svg6 libqt6sql6-sqlite libqt6sql6-psql
          qt6-qpa-plugins fonts-liberation2 fontconfig cups-client libsqlite3-0 libmdb3
          libzint2.11 libqt6charts6)
# Building (Qt Charts' CMake files ask for the OpenGL development files; the desk copy needs
# libpq's headers).
packages+=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-svg-dev libsqlite3-dev libpq-dev mdbtools-dev
           libzint-dev qt6-charts-dev libqt6opengl6-dev)
# Benchmarks: Google Benchmark, the sqlite3 tool the customer figures are compared with, Python
# whose csv module the order import is compared with, and the PostgreSQL server (with psql) that
# the shared-database tests and benchmark start a throw-away cluster of.
bench_packages=(libbenchmark-dev sqlite3 python3 postgresql)
# The Debian package: dpkg-shlibdeps finds the libraries the binaries need, lintian checks it.
package_packages=(dpkg-dev file lintian)
case "${1:-}" in
test)
    # A CUPS scheduler with the cups-pdf queue for the end-to-end printing tests, poppler to
    # read the PDF files back, zbar to scan the labels' barcodes, an X server, the desktop
    # entry's validators, ccache.
    packages+=(cups cups-bsd printer-driver-cups-pdf poppler-utils zbar-tools xvfb xauth
               desktop-file-utils appstream ccache)
    # The sanitizer build and the fuzz targets: clang, its ASan/UBSan/LSan and libFuzzer
    # runtimes (not pulled in without recommends) and llvm-symbolizer, which puts names on the
    # reports' stacks.
    packages+=(clang libclang-rt-14-dev llvm-14)
    # The test build compiles the benchmarks too; the tests build the package and check it.
    packages+=("${bench_packages[@]}" "${package_packages[@]}")
    ;;
package)
    packages+=("${package_packages[@]}")
    ;;
bench)
    packages+=("${bench_packages[@]}")
    ;;
esac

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
