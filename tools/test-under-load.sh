#!/usr/bin/env bash
# Runs the whole test suite the way `make test` does, several times in a row,
# first while a busy loop keeps every core of the machine occupied, then on
# two cores only; prints the wall and CPU time of each run and its slowest
# tests. The suite should pass in both (no test may depend on how fast the
# machine is), and on two cores no test may take more than half its limit.
#
# Settings (environment):
#   BUILD_DIR    the build folder (default "build"), built beforehand
#   RUNS         runs per phase (default 3)
#   PHASES       which phases, in order (default "loaded two-cores")
#   TEST_REGEX   runs only the matching tests (ctest -R), to try the script
#   HOGS         busy processes of the loaded phase (default: one per core)
#   TWO_CORES    the cores of the two-core phase (default "0,1"): runs in other
#                build folders can then go side by side on other cores
set -u

source_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${BUILD_DIR:-build}"
runs="${RUNS:-3}"
phases="${PHASES:-loaded two-cores}"
hogs="${HOGS:-$(nproc)}"
two_cores="${TWO_CORES:-0,1}"
ctest_args=()
if [[ -n "${TEST_REGEX:-}" ]]; then
    ctest_args=(-R "$TEST_REGEX")
fi

cd "$source_dir" || exit 1
if [[ ! -f "$build_dir/CTestTestfile.cmake" ]]; then
    echo "No tests in $build_dir: build first (make build BUILD_DIR=$build_dir)." >&2
    exit 1
fi
log_dir="$build_dir/test-under-load"
# The time limit CTest gives each test: "name seconds" a line.
limits="$log_dir/limits.txt"
mkdir -p "$log_dir"
grep -o 'set_tests_properties([^ ]* PROPERTIES.*TIMEOUT "[0-9]*"' "$build_dir/tests/CTestTestfile.cmake" \
    | sed -E 's/set_tests_properties\(\[=\[([^]]*)\]=\] PROPERTIES.*TIMEOUT "([0-9]+)"/\1 \2/' \
    >"$limits"

hog_pids=()
stop_hogs() {
    local pid
    for pid in "${hog_pids[@]}"; do
        kill "$pid" 2>/dev/null
    done
    for pid in "${hog_pids[@]}"; do
        wait "$pid" 2>/dev/null
    done
    hog_pids=()
}
# The busy processes never outlive the script, however it ends.
trap stop_hogs EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

start_hogs() {
    local i
    for ((i = 0; i < hogs; ++i)); do
        bash -c 'while :; do :; done' &
        hog_pids+=("$!")
    done
}

# One run of the suite as `make test` runs it; prints a line with its times.
# $1: phase, $2: run number, the rest: the command prefix (taskset) if any.
run_suite() {
    local phase="$1" run="$2"
    shift 2
    local jobs="$JOBS_OF_PHASE"
    local log="$log_dir/$phase-$run.log"
    local times="$log_dir/$phase-$run.times"
    local classes="$log_dir/$phase-$run.classes"
    local areas="$log_dir/$phase-$run.areas"
    local status
    : >"$classes"
    : >"$areas"
    # Bash's own timer covers the children: user and system time of every
    # test process the run started. Each test class and each area also
    # writes its own times (tests/common/TestRegistry.cpp, tests/run-test.sh).
    {
        TIMEFORMAT='%R %U %S'
        time (cd "$build_dir" \
            && export CORVANTA_TEST_PROFILE="$source_dir/$classes" \
                CORVANTA_TEST_AREA_TIMES="$source_dir/$areas" \
            && "$@" ctest --output-on-failure -j "$jobs" "${ctest_args[@]}" \
            >"$source_dir/$log" 2>&1 \
            || { bash "$source_dir/tools/print-test-failures.sh" Testing/Temporary/LastTest.log \
                    >>"$source_dir/$log"; exit 1; })
    } 2>"$times"
    status=$?
    local wall user system
    read -r wall user system <"$times"
    local result="passed"
    if [[ $status -ne 0 ]]; then
        result="FAILED (see $log)"
        failures=$((failures + 1))
    fi
    printf '%-10s run %d of %d: %8.1f s wall, %8.1f s user, %8.1f s system, %8.1f s CPU: %s\n' \
        "$phase" "$run" "$runs" "$wall" "$user" "$system" "$(awk -v u="$user" -v s="$system" 'BEGIN { print u + s }')" \
        "$result" | tee -a "$log_dir/summary.txt"
    if [[ $status -ne 0 ]]; then
        grep -E '^(FAIL!|QFATAL)|Received signal|\*\*\*Timeout|\*\*\*Failed|tests failed' \
            "$log" | head -n 20
    fi
    # The slowest tests of the run; on two cores none may take more than
    # half of its time limit, so a slower machine still passes.
    sed -nE 's/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: ([^ ]+) .* ([0-9.]+) sec$/\2 \1/p' "$log" \
        | sort -rn >"$log_dir/$phase-$run.tests"
    head -n 5 "$log_dir/$phase-$run.tests" | awk '{ printf "    %8.1f s  %s\n", $1, $2 }'
    # Where the processor time goes: the areas, then the ten costliest
    # test classes with their share of all the classes' time.
    echo "    processor time by area (wall, user + system):"
    awk 'NF == 4 && $2 ~ /^[0-9.]+$/ { printf "%.1f %.1f %s\n", $3 + $4, $2, $1 }' "$areas" \
        | sort -rn | head -n 10 \
        | awk '{ printf "    %8.1f s CPU %8.1f s wall  %s\n", $1, $2, $3 }'
    echo "    the ten test classes costing the most processor time:"
    awk '{ cpu[$1 " " $2] = $4; wall[$1 " " $2] = $3; total += $4 }
         END { for (k in cpu) printf "%.1f %.1f %.1f %s\n", cpu[k], wall[k], (total > 0 ? 100 * cpu[k] / total : 0), k }' \
        "$classes" | sort -rn | head -n 10 \
        | awk '{ printf "    %8.1f s CPU %8.1f s wall %5.1f%%  %s %s\n", $1, $2, $3, $4, $5 }'
    if [[ "$phase" == two-cores ]]; then
        local over
        over="$(awk 'NR == FNR { limit[$1] = $2; next }
                     ($2 in limit) && $1 > limit[$2] / 2 { print $2 " " $1 " s of " limit[$2] }' \
            "$limits" "$log_dir/$phase-$run.tests")"
        if [[ -n "$over" ]]; then
            echo "    over half of the time limit: $over" \
                | tee -a "$log_dir/summary.txt"
            failures=$((failures + 1))
        fi
    fi
}

failures=0
: >"$log_dir/summary.txt"
for phase in $phases; do
    case "$phase" in
    loaded)
        echo "== $runs runs with $hogs busy processes beside the tests, $(nproc) jobs"
        JOBS_OF_PHASE="$(nproc)"
        start_hogs
        # A busy machine shows in its load average, which the tests read to
        # stretch their limits; it takes most of a minute to catch up.
        for ((second = 0; second < 60; ++second)); do
            load="$(cut -d ' ' -f 1 /proc/loadavg)"
            awk -v l="$load" -v h="$hogs" 'BEGIN { exit !(l >= h / 2) }' && break
            sleep 1
        done
        for ((run = 1; run <= runs; ++run)); do
            run_suite loaded "$run"
        done
        stop_hogs
        ;;
    two-cores)
        echo "== $runs runs on cores $two_cores only, 2 jobs"
        JOBS_OF_PHASE=2
        for ((run = 1; run <= runs; ++run)); do
            run_suite two-cores "$run" taskset -c "$two_cores"
        done
        ;;
    *)
        echo "Unknown phase \"$phase\" (loaded, two-cores)" >&2
        exit 2
        ;;
    esac
done

echo
echo "== Summary (also in $log_dir/summary.txt; a log per run beside it)"
cat "$log_dir/summary.txt"
if [[ $failures -gt 0 ]]; then
    echo "$failures run(s) failed"
    exit 1
fi
echo "All runs passed"
