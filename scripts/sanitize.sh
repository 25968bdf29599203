#!/usr/bin/env bash
# Builds every test with clang under AddressSanitizer and UBSan (leak checks included) and
# runs them; any report fails. The same build also holds the fuzz targets.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh test
. scripts/asan_build.sh
configure_asan_build
ninja -C "$build" -j"$(nproc)"

scripts/cups_queue.sh || echo "warning: the CUPS PDF queue could not be set up"

# Reports need names, not addresses; Debian keeps the symbolizer under a versioned path.
for s in llvm-symbolizer /usr/lib/llvm-14/bin/llvm-symbolizer; do
    if command -v "$s" >/dev/null 2>&1; then
        ASAN_SYMBOLIZER_PATH=$(command -v "$s")
        export ASAN_SYMBOLIZER_PATH
        break
    fi
done
# Any report ends the process with an abort, which fails its test: leaks found at exit, use
# after return, initialisation order, strict string reads.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:halt_on_error=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:abort_on_error=1
export LSAN_OPTIONS="suppressions=$PWD/scripts/sanitize/lsan.supp:print_suppressions=0"
# The sanitizer prints the stack itself; QtTest would only add a debugger dump on the abort.
export QTEST_DISABLE_STACK_DUMP=1

cd "$build"
ctest --output-on-failure -j"$(nproc)"
