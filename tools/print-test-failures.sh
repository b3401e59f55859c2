#!/usr/bin/env bash
# Prints, after a failed test run, the lines of the full test log that say
# what failed and where, so the end of a long run shows the cause.
log="${1:-Testing/Temporary/LastTest.log}"
[[ -f "$log" ]] || exit 0
echo
echo "==== Failed test functions (from $log) ===="
grep -n -A4 -E '^(FAIL!|XPASS|QFATAL)|Received signal' "$log" | head -n 200
exit 0
