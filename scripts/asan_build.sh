# Sourced by sanitize.sh and fuzz.sh: their one clang build, with AddressSanitizer, UBSan and
# the fuzz targets, so that both use the same objects.
. scripts/ccache.sh
build=build-asan
configure_asan_build() {
    CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DTAVROLET_SANITIZE=ON -DTAVROLET_FUZZ=ON -DTAVROLET_BENCH=OFF "${launcher[@]}" >/dev/null
}
