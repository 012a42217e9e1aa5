#!/bin/bash
# run_fuzzer.sh TARGET SEEDS WORK_CORPUS SECONDS LOG: runs one fuzz target for
# a bounded time (FUZZ_SECONDS in the environment overrides it) from the seed
# corpus; a finding fails the test and leaves its input beside the log.
# Every ten seconds it says how far it is, on its output and into the file
# that TEST_PROGRESS names, where tests/all.sh shows it at once.
set -euo pipefail
target=$1 seeds=$2 corpus=$3 seconds=${FUZZ_SECONDS:-$4} log=$5
name=$(basename "$target")
mkdir -p "$corpus" "$(dirname "$log")"
cd "$(dirname "$log")"
"$target" -max_total_time="$seconds" -print_final_stats=1 "$corpus" "$seeds" > "$log" 2>&1 &
fuzzer=$!
start=$SECONDS next=10
while kill -0 "$fuzzer" 2> /dev/null; do
    sleep 1
    elapsed=$((SECONDS - start))
    if [ "$elapsed" -ge "$next" ] && kill -0 "$fuzzer" 2> /dev/null; then
        next=$((elapsed + 10))
        # libFuzzer's lines start with the number of inputs run so far.
        runs=$(grep -o '^#[0-9]*' "$log" | tail -n 1 || true)
        line="$name: $elapsed of $seconds s, ${runs:1} inputs run"
        [ -n "$runs" ] || line="$name: $elapsed of $seconds s"
        echo "$line"
        [ -z "${TEST_PROGRESS:-}" ] || echo "$line" >> "$TEST_PROGRESS"
    fi
done
if ! wait "$fuzzer"; then
    tail -n 40 "$log"
    exit 1
fi
grep -E "^Done|stat::number_of_executed_units" "$log" || true
