#!/bin/bash
# Builds every home and runs all of its tests: the README's test command.
# all.sh PRESET... runs only those presets' workflows.
#
# Every preset runs, even after one has failed. Each one's whole output goes
# to build/all-tests/PRESET.log; the screen gets a line for each step and
# test, and the end is one table of the tests passed, failed and skipped
# (and why) in each preset, then "all passed" or what failed. Exits with 1
# when anything failed.
#
# BUSY=1 runs them all on a loaded machine, as a shared build host or a
# laptop doing other work is: a busy process for each core and one that
# keeps writing to the disk, for as long as the tests run.
set -uo pipefail
cd "$(dirname "$0")/.."

presets=(default asan time64 static aarch64 s390x armhf dos windows fuzz)
[ $# -eq 0 ] || presets=("$@")
logs=$PWD/build/all-tests
mkdir -p "$logs"
# Long tests (the fuzzers) write how far they are into this file.
export TEST_PROGRESS=$logs/progress
# Silence this long and the screen says what is still running.
quiet_limit=30

# A line cut to the 80 columns of a terminal.
say() {
    local line=$1
    [ ${#line} -le 80 ] || line="${line:0:77}..."
    printf '%s\n' "$line"
}

# Lines, indented and folded into 80 columns.
say_folded() {
    sed 's/^/    /' | fold -s -w 80
}

# The test results ctest wrote as JUnit XML, one per line, tab-separated:
# "case STATUS NAME REASON" (passed, failed or skipped) and, for a failed
# test, "output NAME LINE" for each line it wrote.
read_results() {
    awk '
        function unescape(text) {
            gsub(/&lt;/, "<", text); gsub(/&gt;/, ">", text)
            gsub(/&quot;/, "\"", text); gsub(/&apos;/, "\047", text)
            gsub(/&amp;/, "\\&", text); gsub(/\t/, " ", text)
            return text
        }
        function attribute(line, key) {
            if (!match(line, " " key "=\"[^\"]*\""))
                return ""
            return unescape(substr(line, RSTART + length(key) + 3, RLENGTH - length(key) - 4))
        }
        !inside && /<testcase / {
            name = attribute($0, "name"); status = attribute($0, "status")
            message = ""; count = 0
            next
        }
        !inside && (/<skipped / || /<failure /) { message = attribute($0, "message") }
        !inside && index($0, "<system-out>") {
            inside = 1
            $0 = substr($0, index($0, "<system-out>") + 12)
        }
        inside {
            end = index($0, "</system-out>")
            text = end ? substr($0, 1, end - 1) : $0
            if (!end || text != "")
                lines[++count] = unescape(text)
            if (end)
                inside = 0
            next
        }
        /<\/testcase>/ {
            reason = ""
            if (status == "run") {
                verdict = "passed"
            } else if (status == "disabled") {
                verdict = "skipped"; reason = "disabled"
            } else if (status == "notrun" && message ~ /^SKIP_/) {
                # The reason a test gives ("skipped: ..."), else its last line.
                verdict = "skipped"
                for (i = 1; i <= count; ++i) {
                    if (lines[i] ~ /^skipped: /)
                        reason = substr(lines[i], 10)
                }
                if (reason == "")
                    reason = count ? lines[count] : message
            } else {
                verdict = "failed"; reason = message
                for (i = 1; i <= count; ++i)
                    print "output\t" name "\t" lines[i]
            }
            print "case\t" verdict "\t" name "\t" reason
        }
    ' "$1"
}

# The ctest line of a test's result, shortened: "3/12 Passed 0.27 s NAME".
say_result() {
    local line=$1 position name status seconds
    if [[ $line =~ ^\ *([0-9]+/[0-9]+)\ +Test\ +\#[0-9]+:\ (.*[^\ .])\ \.*\ *(\*\*\*)?([^\ ].*[^\ ])\ +([0-9.]+)\ sec$ ]]; then
        position=${BASH_REMATCH[1]} name=${BASH_REMATCH[2]}
        status=${BASH_REMATCH[4]} seconds=${BASH_REMATCH[5]}
        say "$(printf '  %7s %-8s %7s s  %s' "$position" "$status" "$seconds" "$name")"
    else
        say "  $line"
    fi
}

# The state of the workflow under way, kept by watch_line.
step="" step_start=0 test_name="" test_start=0 last_said=0

# One new line of the workflow's log: steps and results go to the screen.
watch_line() {
    local line=$1
    if [[ $line =~ ^Executing\ workflow\ step\ [0-9]+\ of\ [0-9]+:\ ([a-z]+)\ preset ]]; then
        [ -z "$step" ] || say "  $step: $((SECONDS - step_start)) s"
        step=${BASH_REMATCH[1]} step_start=$SECONDS last_said=$SECONDS
    elif [[ $line =~ ^\ +Start\ +[0-9]+:\ (.*)$ ]]; then
        test_name=${BASH_REMATCH[1]} test_start=$SECONDS
    elif [[ $line =~ ^\ *[0-9]+/[0-9]+\ +Test\ +\# ]]; then
        say_result "$line"
        test_name="" last_said=$SECONDS
    fi
}

# show_progress: the lines the tests added to TEST_PROGRESS since the last look.
progressed=0
show_progress() {
    local total line
    total=$(wc -l < "$TEST_PROGRESS")
    [ "$total" -gt "$progressed" ] || return 0
    sed -n "$((progressed + 1)),${total}p" "$TEST_PROGRESS" | while IFS= read -r line; do
        say "    $line"
    done
    progressed=$total last_said=$SECONDS
}

# After a long silence, what is still running.
show_alive() {
    [ $((SECONDS - last_said)) -ge "$quiet_limit" ] || return 0
    if [ -n "$test_name" ]; then
        say "    ... $test_name, $((SECONDS - test_start)) s so far"
    else
        say "    ... $step, $((SECONDS - step_start)) s so far"
    fi
    last_said=$SECONDS
}

# run_workflow PRESET: runs its workflow in front, as the terminal's own, and
# shows its steps and tests as they go; the workflow's status. The loop that
# reads its output runs in this shell (lastpipe), and so keeps its state.
shopt -s lastpipe
run_workflow() {
    local log=build/all-tests/$1.log line partial="" looked=$SECONDS status
    : > "$TEST_PROGRESS"
    progressed=0 step="" step_start=$SECONDS test_name="" last_said=$SECONDS
    cmake --workflow --preset "$1" --fresh < /dev/null 2>&1 | tee "$log" | while :; do
        if IFS= read -r -t 1 line; then
            watch_line "$partial$line"
            partial=""
        elif [ $? -gt 128 ]; then
            # Timed out: what came of a line so far waits for the rest.
            partial+=$line
        else
            [ -z "$partial$line" ] || watch_line "$partial$line"
            break
        fi
        if [ "$SECONDS" != "$looked" ]; then
            looked=$SECONDS
            show_progress
            show_alive
        fi
    done
    status=${PIPESTATUS[0]}
    show_progress
    if [ "$status" = 0 ]; then
        say "  $step: $((SECONDS - step_start)) s"
    elif [ "$step" != test ]; then
        say "  ${step:-cmake} failed after $((SECONDS - step_start)) s; the end of $log:"
        tail -n 25 "$log" | say_folded
    fi
    return "$status"
}

# The load of BUSY=1, ended with this script however it ends.
load=()
# Each in a group of its own, so that one kill ends it with what it started.
stop_load() {
    local group
    for group in "${load[@]}"; do
        kill -- "-$group" 2> /dev/null
    done
    wait "${load[@]}" 2> /dev/null
    load=()
    rm -f "$logs/busy-writes"
}
start_load() {
    local core
    for core in $(seq "$(nproc)"); do
        setsid bash -c 'while :; do :; done' &
        load+=($!)
    done
    # Each pass written through to the disk, so that readers wait for it.
    setsid bash -c 'while dd if=/dev/zero of="$1" bs=1M count=64 conv=fsync status=none; do :; done' \
        busy "$logs/busy-writes" &
    load+=($!)
    say "Busy: $(nproc) busy processes and a disk writer run beside the tests"
}
trap stop_load EXIT
load_note=""
if [ "${BUSY:-0}" != 0 ]; then
    start_load
    load_note=" on a busy machine"
fi

interrupted=0
trap 'interrupted=1' INT

# The table's rows, one per preset, and what failed.
rows=() notes=() failures=()
total_passed=0 total_failed=0 total_skipped=0
for index in "${!presets[@]}"; do
    preset=${presets[index]}
    if [ "$interrupted" = 1 ]; then
        rows+=("$(printf '%-9s %7s %7s %8s %8s  %s' "$preset" - - - - "not run")")
        failures+=("$preset: not run (interrupted)")
        notes+=("")
        continue
    fi
    say "=== $preset ($((index + 1)) of ${#presets[@]})"
    results=build/$preset/test-results.xml log=build/all-tests/$preset.log
    rm -f "$results"
    start=$SECONDS
    run_workflow "$preset"
    status=$?
    seconds=$((SECONDS - start))
    passed=0 failed=0 skipped=0 failed_names=() skips=""
    if [ "$step" = test ] && [ -s "$results" ]; then
        read_results "$results" > "$logs/$preset.results"
        while IFS=$'\t' read -r kind verdict name reason; do
            [ "$kind" = case ] || continue
            case $verdict in
            passed) passed=$((passed + 1)) ;;
            skipped)
                skipped=$((skipped + 1))
                skips+="$name: $reason"$'\n'
                ;;
            failed)
                failed=$((failed + 1))
                failed_names+=("$name")
                ;;
            esac
        done < "$logs/$preset.results"
        # The failed tests' own words: at their end they say what failed.
        for name in "${failed_names[@]}"; do
            say "  --- $name failed, the end of what it wrote:"
            awk -F'\t' -v name="$name" '$1 == "output" && $2 == name { print $3 }' \
                "$logs/$preset.results" | tail -n 40 | say_folded
        done
        note=""
        [ "$status" = 0 ] || [ "$failed" -gt 0 ] || note="ctest failed"
        rows+=("$(printf '%-9s %7d %7d %8d %8d  %s' "$preset" "$passed" "$failed" "$skipped" "$seconds" "$note")")
        total_passed=$((total_passed + passed)) total_failed=$((total_failed + failed))
        total_skipped=$((total_skipped + skipped))
        for name in "${failed_names[@]}"; do
            failures+=("$preset: $name")
        done
        [ -z "$note" ] || failures+=("$preset: $note (see $log)")
    else
        note="${step:-cmake} failed"
        [ "$status" != 0 ] || note="no test results"
        rows+=("$(printf '%-9s %7s %7s %8s %8d  %s' "$preset" - - - "$seconds" "$note")")
        failures+=("$preset: $note (see $log)")
    fi
    notes+=("$skips")
done
trap - INT

echo
say "$(printf '%-9s %7s %7s %8s %8s' preset passed failed skipped seconds)"
for index in "${!rows[@]}"; do
    say "${rows[index]%"${rows[index]##*[! ]}"}"
    while IFS= read -r skip; do
        [ -z "$skip" ] || say "    skipped $skip"
    done <<< "${notes[index]:-}"
done
say "total${load_note:-}: $total_passed passed, $total_failed failed, $total_skipped skipped"
if [ ${#failures[@]} -eq 0 ]; then
    echo "all passed"
    exit 0
fi
echo "Failed:"
for failure in "${failures[@]}"; do
    say "  $failure"
done
[ "$interrupted" = 0 ] || exit 130
exit 1
