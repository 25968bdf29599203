#!/usr/bin/env bash
# Builds everything and runs every test, headless. Installs what it needs first.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh test

build=${TAVROLET_TEST_BUILD:-build-test}
. scripts/ccache.sh
# No benchmark programs here (scripts/bench.sh builds those); a warning fails the build.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVROLET_BENCH=OFF \
      -DTAVROLET_WERROR=ON "${launcher[@]}" >/dev/null
ninja -C "$build" -j"$(nproc)"

# End-to-end printing tests print through a real CUPS queue that writes PDF files.
if [[ -x scripts/cups_queue.sh ]]; then
    scripts/cups_queue.sh || echo "warning: the CUPS PDF queue could not be set up"
fi

# The Debian package, checked by the test "package" as a user would install it.
TAVROLET_DEB=$(scripts/package.sh)
export TAVROLET_DEB

(cd "$build" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)")

# The same tests again under AddressSanitizer and UBSan, so memory faults, leaks and
# undefined behaviour fail the run as well.
scripts/sanitize.sh

# A short run of every fuzz target, so that a reader that newly crashes fails here.
scripts/fuzz.sh 20
