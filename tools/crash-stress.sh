#!/usr/bin/env bash
# Runs each row of the crash tests (the stores killed mid-change and mid-sync)
# many times, several at once and beside busy loops, and prints each failure
# with its seed and log, then a count per row. Not part of `make test`: a row
# takes one to two minutes, and what it looks for turns up once in a hundred
# runs or fewer.
#
# Settings (environment):
#   BUILD_DIR   the build folder (default "build"), built beforehand
#   RUNS        runs of each row (default 20)
#   JOBS        runs at the same time (default 2)
#   HOGS        busy loops beside the runs (default 1; 0 for none)
#   ROWS        an extended regular expression that picks rows by their
#               "Class function:tag" name (default: every row)
#   CORVANTA_KILL_TEST_SEED  replays one seed in every run
# The logs stay in $BUILD_DIR/crash-stress/; a summary of the runs so far is
# printed also when the script is stopped (Ctrl+C, kill).
set -u

source_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${BUILD_DIR:-build}"
runs="${RUNS:-20}"
jobs="${JOBS:-2}"
hogs="${HOGS:-1}"
rows_pattern="${ROWS:-.}"

cd "$source_dir" || exit 1
case "$build_dir" in
/*) ;;
*) build_dir="$source_dir/$build_dir" ;;
esac

# "executable|class|function:tag" a line: every row of every crash test.
all_rows=(
    "tst_data|SyncedStoreKillTest|everyReportedDocumentChangeReachesTheServerOnce"
    "tst_data|SyncedStoreKillTest|everyReportedFolderChangeReachesTheServerOnce"
    "tst_data|SyncedStoreKillTest|foldersMadeElsewhereAreNeitherDeletedNorTakenOver"
    "tst_data|SyncedStoreKillTest|everyReportedAnnotationChangeReachesTheServerOnce"
    "tst_data|LocalDataStoreKillTest|everyCommittedChangeSurvivesAKill"
    "tst_importExport|ZoteroApiSyncKillTest|killedPassesLoseNothing"
)
rows=()
for row in "${all_rows[@]}"; do
    IFS='|' read -r executable class function <<<"$row"
    if ! grep -Eq -- "$rows_pattern" <<<"$class $function"; then
        continue
    fi
    if [[ ! -x "$build_dir/bin/$executable" ]]; then
        echo "Left out (build $executable first): $class $function" >&2
        continue
    fi
    rows+=("$row")
done
if [[ ${#rows[@]} -eq 0 ]]; then
    echo "No row to run (ROWS=$rows_pattern, build folder $build_dir)." >&2
    exit 1
fi

log_dir="$build_dir/crash-stress"
mkdir -p "$log_dir"
# The runs use a copy of each executable: a rebuild while they go on would
# otherwise start children from a half-written file.
bin_dir="$log_dir/bin-$$"
mkdir -p "$bin_dir"
for row in "${rows[@]}"; do
    executable="${row%%|*}"
    [[ -x "$bin_dir/$executable" ]] || cp "$build_dir/bin/$executable" "$bin_dir/" || exit 1
done
declare -A passed=() failed=()
for row in "${rows[@]}"; do
    passed[$row]=0
    failed[$row]=0
done
failures=()

hog_pids=()
stop_all() {
    local pid
    for pid in "${hog_pids[@]}" "${!running[@]}"; do
        kill -- "-$pid" 2>/dev/null || kill "$pid" 2>/dev/null
    done
    wait 2>/dev/null
}

summary() {
    local row
    echo
    echo "Runs per row (passed/failed):"
    for row in "${rows[@]}"; do
        IFS='|' read -r _ class function <<<"$row"
        printf '  %4d passed %4d failed  %s %s\n' "${passed[$row]}" "${failed[$row]}" "$class" "$function"
    done
    if [[ ${#failures[@]} -gt 0 ]]; then
        echo "Failures (seed, log):"
        printf '  %s\n' "${failures[@]}"
    fi
}

# The seed a run printed, or "?" when it printed none.
seed_of() {
    grep -o 'seed [0-9]*' "$1" | head -n 1 | cut -d' ' -f2 | grep . || echo '?'
}

declare -A running=() # process id of a run -> "row|log"
finish() {
    local pid="$1" status="$2"
    local entry="${running[$pid]}"
    unset "running[$pid]"
    local log="${entry##*|}"
    local row="${entry%|*}"
    IFS='|' read -r _ class function <<<"$row"
    if [[ "$status" -eq 0 ]] && grep -q '^Totals: .* 0 failed' "$log"; then
        passed[$row]=$((passed[$row] + 1))
        return
    fi
    failed[$row]=$((failed[$row] + 1))
    local seed
    seed="$(seed_of "$log")"
    failures+=("$class $function: seed $seed, exit $status, $log")
    echo "==== FAILED: $class $function, seed $seed (CORVANTA_KILL_TEST_SEED=$seed replays it), exit $status"
    echo "==== log: $log"
    # The failure and what the test wrote about it; the whole log stays.
    grep -v -E '^(PASS|QDEBUG) ' "$log" | tail -n 120
    echo "==== end of $log"
}

# Waits for the next run to end and counts it.
reap() {
    local pid status
    wait -n -p pid "${!running[@]}"
    status=$?
    [[ -n "${pid:-}" ]] && finish "$pid" "$status"
}

trap 'summary; stop_all; exit 130' INT
trap 'summary; stop_all; exit 143' TERM
trap 'stop_all; rm -rf "$bin_dir"' EXIT

for ((i = 0; i < hogs; ++i)); do
    bash -c 'while :; do :; done' &
    hog_pids+=("$!")
done

echo "Crash tests: ${#rows[@]} rows, $runs runs each, $jobs at a time, $hogs busy loops; logs in $log_dir"
# Round-robin over the rows, so that a run stopped early has counts of each.
for ((run = 1; run <= runs; ++run)); do
    for row in "${rows[@]}"; do
        while [[ ${#running[@]} -ge $jobs ]]; do
            reap
        done
        IFS='|' read -r executable class function <<<"$row"
        slug="$(tr -c 'A-Za-z0-9\n' '-' <<<"$class-$function")"
        log="$log_dir/$slug-$(date +%H%M%S)-$run.log"
        # Each run in a process group of its own: stopping the script stops
        # the children the test started as well.
        setsid env CORVANTA_TEST_CLASSES="$class" bash "$source_dir/tests/run-test.sh" \
            "$bin_dir/$executable" "$function" >"$log" 2>&1 &
        running[$!]="$row|$log"
    done
done
while [[ ${#running[@]} -gt 0 ]]; do
    reap
done
summary
total_failed=0
for row in "${rows[@]}"; do
    total_failed=$((total_failed + failed[$row]))
done
[[ $total_failed -eq 0 ]]
