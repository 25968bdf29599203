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

# History: the screen's search and opening against grep and cut | sort on the same history.
if [[ -x build-bench/bench/bench_history ]]; then
    (
        set -euo pipefail
        dir=$(mktemp -d)
        trap 'rm -rf "$dir"' EXIT
        echo "== history against grep and cut"
        build-bench/bench/bench_history --history_dir="$dir" \
            --benchmark_filter='OpenHistoryScreen|SearchName' --benchmark_repetitions=3 \
            --benchmark_report_aggregates_only=true --benchmark_color=false | tee "$dir/ours.txt"
        history="$dir/history.txt"
        # The benchmark searches for the name of the consignment in the middle of the file.
        name=$(sed -n 500001p "$history" | cut -d, -f2)
        ms() {
            local start end
            start=$(date +%s%N)
            # Not /dev/null: grep stops at the first match when it sees its output goes there.
            "$@" >"$dir/out" || true
            end=$(date +%s%N)
            echo $(((end - start) / 1000000))
        }
        median() { printf '%s\n' "$@" | sort -n | sed -n 2p; }
        grep_ms=$(median "$(ms grep -F -c "$name" "$history")" \
            "$(ms grep -F -c "$name" "$history")" "$(ms grep -F -c "$name" "$history")")
        cut_sort() { cut -d, -f2 "$history" | sort -u; }
        cut_ms=$(median "$(ms cut_sort)" "$(ms cut_sort)" "$(ms cut_sort)")
        ours() { awk -v b="$1" 'index($1, b) && $1 ~ /_median$/ { print $2 }' "$dir/ours.txt"; }
        report() {
            awk -v what="$1" -v a="$2" -v tool="$3" -v b="$4" -v goal="$5" 'BEGIN {
                printf "%s: %d ms; %s: %d ms; ratio %.2f (goal at most %s)\n",
                       what, a, tool, b, a / b, goal }'
        }
        report "search for a name" "$(ours BM_SearchName)" "grep -F -c" "$grep_ms" 1.5
        report "opening (three pick lists)" "$(ours BM_OpenHistoryScreen)" \
            "cut -d, -f2 | sort -u" "$cut_ms" 1
    )
fi
