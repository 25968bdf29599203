#!/usr/bin/env bash
# Builds the benchmarks in release mode and runs them.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh bench
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
ninja -C build-bench
export QT_QPA_PLATFORM=offscreen

# The customer benchmark leaves its generated db1.mdb beside it. The sqlite3 tool selecting the
# two columns of the search lists from that file is the yardstick: opening the customer
# screen's records and lists should take at most twice as long. Both sides are the median of
# five runs, which a busy machine disturbs least.
compare_customers() {
    local csv=$1 db=build-bench/bench/customers-data/db1.mdb times=() start end
    [[ -s "$csv" && -f "$db" ]] || return 0
    for _ in 1 2 3 4 5; do
        start=$(date +%s%N)
        sqlite3 "$db" "SELECT Name, PostCode FROM Table1" >/dev/null
        end=$(date +%s%N)
        times+=($((end - start)))
    done
    local median
    median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n 3p)
    # The import's yardstick: the sqlite3 tool loading the same CSV file into an empty Table1.
    local import_csv=build-bench/bench/customers-data/customers.csv import_db imports=()
    import_db=$(mktemp -u)
    for _ in 1 2 3 4 5; do
        rm -f "$import_db"
        sqlite3 "$import_db" "CREATE TABLE Table1 (Name TEXT, Address1 TEXT, Address2 TEXT, \
            Town TEXT, County TEXT, PostCode TEXT, Country TEXT, Notes TEXT)"
        start=$(date +%s%N)
        sqlite3 "$import_db" ".import --csv --skip 1 $import_csv Table1"
        end=$(date +%s%N)
        imports+=($((end - start)))
    done
    rm -f "$import_db"
    local import_median
    import_median=$(printf '%s\n' "${imports[@]}" | sort -n | sed -n 3p)
    awk -F, -v sqlite_ms="$(awk -v ns="$median" 'BEGIN { print ns / 1e6 }')" \
        -v import_ms="$(awk -v ns="$import_median" 'BEGIN { print ns / 1e6 }')" '
        BEGIN {
            printf "%-42s %10s %10s\n", "customers (100,000 in db1.mdb), medians", "ms", "x sqlite3"
            printf "%-42s %10.2f\n", "sqlite3 selecting Name, PostCode", sqlite_ms
            printf "%-42s %10.2f\n", "sqlite3 .import of the CSV", import_ms
        }
        function ms(time, unit) {
            return unit == "ns" ? time / 1e6 : unit == "us" ? time / 1e3 : time
        }
        {
            gsub(/"/, "")
            if ($1 ~ /^BM_CustomerScreen.*_median$/) what = "Customer screen to first paint (goal: 2)"
            else if ($1 == "BM_OpenAndFillLists_median") what = "open, fill both lists (goal: 2 at most)"
            else if ($1 == "BM_JumpAndShow_median") what = "jump to customer 90,000"
            else if ($1 == "BM_FindNextNearEnd_median") what = "FindNext of a name near the end"
            else if ($1 == "BM_ReadCsv_median") what = "read customers.csv (x sqlite3 .import)"
            else if ($1 == "BM_ImportCsv_median") what = "import customers.csv (x sqlite3 .import)"
            else next
            t = ms($3, $5)
            base = $1 ~ /Csv/ ? import_ms : sqlite_ms
            printf "%-42s %10.3f %10.2f\n", what, t, t / base
        }' "$csv"
}

results=$(mktemp)
trap 'rm -f "$results"' EXIT
for b in build-bench/bench/bench_*; do
    [[ -f "$b" && -x "$b" ]] || continue
    echo "== $(basename "$b")"
    if [[ $(basename "$b") == bench_customers ]]; then
        "$b" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
            --benchmark_out="$results" --benchmark_out_format=csv "$@"
        compare_customers "$results"
    else
        "$b" "$@"
    fi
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

        # The statistics of the same history, all of it in one scan, against grep counting lines.
        echo "== statistics against grep -c ''"
        build-bench/bench/bench_statistics --history_dir="$dir" --benchmark_repetitions=3 \
            --benchmark_report_aggregates_only=true --benchmark_color=false | tee "$dir/ours.txt"
        count_ms=$(median "$(ms grep -c '' "$history")" "$(ms grep -c '' "$history")" \
            "$(ms grep -c '' "$history")")
        report "statistics of all 1,000,000" "$(ours BM_Statistics/1000000/)" "grep -c ''" \
            "$count_ms" 1.5
    )
fi

