#!/usr/bin/env bash
# Runs every libFuzzer target under fuzz/ for the given seconds each (default 60), two at a
# time, each from a scratch copy of its seed corpus. Fails when any finds a crash, a leak or
# undefined behaviour, and names the input that shows it.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
targets=(record_line address_file timer_file number_rules history_scanner statistics_split history_index
         customer_csv printer_offsets)

. scripts/asan_build.sh
if [[ ! -f $build/build.ninja ]] || ! grep -q 'TAVROLET_FUZZ:BOOL=ON' "$build/CMakeCache.txt"; then
    configure_asan_build
fi
ninja -C "$build" -j2 "${targets[@]/#/fuzz_}"

scratch=$(mktemp -d "${TMPDIR:-/tmp}/tavrolet-fuzz.XXXXXX")
echo "Fuzzing ${#targets[@]} targets for ${seconds}s each in $scratch"

# One target: its corpus grows in the scratch folder, never in fuzz/corpus.
run() {
    local name=$1 dir=$scratch/$1
    mkdir -p "$dir/corpus" "$dir/found"
    cp fuzz/corpus/"$name"/* "$dir/corpus/"
    local options=(-max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=2048
                   -artifact_prefix="$dir/found/" -print_final_stats=1)
    # The readers of record lines share one dictionary.
    local dict=fuzz/$name.dict
    [[ $name =~ ^(address_file|timer_file|history_scanner|statistics_split|history_index)$ ]] &&
        dict=fuzz/record_line.dict
    options+=(-dict="$dict")
    if "$build/fuzz/fuzz_$name" "${options[@]}" "$dir/corpus" >"$dir/log" 2>&1; then
        echo "fuzz_$name: $(grep -ao "stat::number_of_executed_units: [0-9]*" "$dir/log" |
            grep -o '[0-9]*$') runs, nothing found"
        return 0
    fi
    touch "$dir/failed"
    # Printed in one piece, so that the other target's lines do not come between.
    local report found
    report="fuzz_$name FAILED:"$'\n'
    report+=$(grep -aE 'ERROR|SUMMARY|property failed|runtime error' "$dir/log" | head -5 || true)
    for found in "$dir"/found/*; do
        [[ -e $found ]] && report+=$'\n'"  reproduce: $build/fuzz/fuzz_$name $found"
    done
    echo "$report"$'\n'"  log: $dir/log"
    return 1
}

# Two at a time, for the two cores.
status=0
pids=()
for name in "${targets[@]}"; do
    run "$name" &
    pids+=($!)
    if ((${#pids[@]} == 2)); then
        wait "${pids[0]}" || status=1
        pids=("${pids[1]}")
    fi
done
for pid in "${pids[@]}"; do
    wait "$pid" || status=1
done

failed=$(find "$scratch" -name failed | wc -l)
echo "fuzz: $((${#targets[@]} - failed)) passed, $failed failed"
if ((status == 0)); then
    rm -rf "$scratch"
fi
exit "$status"
