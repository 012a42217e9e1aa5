#!/bin/bash
# run_fuzzer.sh TARGET SEEDS WORK_CORPUS SECONDS LOG: runs one fuzz target for
# a bounded time (FUZZ_SECONDS in the environment overrides it) from the seed
# corpus; a finding fails the test and leaves its input beside the log.
set -euo pipefail
target=$1 seeds=$2 corpus=$3 seconds=${FUZZ_SECONDS:-$4} log=$5
mkdir -p "$corpus" "$(dirname "$log")"
cd "$(dirname "$log")"
if ! "$target" -max_total_time="$seconds" -print_final_stats=1 "$corpus" "$seeds" > "$log" 2>&1; then
    tail -n 40 "$log"
    exit 1
fi
grep -E "^Done|stat::number_of_executed_units" "$log" || true
