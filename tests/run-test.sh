#!/usr/bin/env bash
# Runs one test executable headless, with a home and XDG folders of its own,
# so no test reads or writes the real user's settings, data or caches.
set -u
sandbox="$(mktemp -d "${TMPDIR:-/tmp}/corvanta-test.XXXXXX")"
trap 'rm -rf "$sandbox"' EXIT
mkdir -p "$sandbox/home" "$sandbox/config" "$sandbox/data" "$sandbox/cache" "$sandbox/runtime" "$sandbox/tmp"
chmod 700 "$sandbox/runtime"

export HOME="$sandbox/home"
export XDG_CONFIG_HOME="$sandbox/config"
export XDG_DATA_HOME="$sandbox/data"
export XDG_CACHE_HOME="$sandbox/cache"
export XDG_RUNTIME_DIR="$sandbox/runtime"
export TMPDIR="$sandbox/tmp"
export QT_QPA_PLATFORM=offscreen
export QTWEBENGINE_DISABLE_SANDBOX=1
export QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu
# One result whatever language the machine is set to: month names, number
# and date formats come from the C locale unless a test asks for another.
export LC_ALL=C.UTF-8
export LANG=C.UTF-8
unset LANGUAGE

# Stray files a test leaves in its working folder (log files) go with the sandbox.
if [[ "$1" == */* ]]; then
    set -- "$(readlink -f "$1")" "${@:2}"
fi
cd "$sandbox/tmp" || exit 1
# With CORVANTA_TEST_AREA_TIMES naming a file, the area's wall and processor
# time (its children's included) is added to it: "area wall user system".
if [[ -n "${CORVANTA_TEST_AREA_TIMES:-}" && -x /usr/bin/time ]]; then
    /usr/bin/time -a -o "$CORVANTA_TEST_AREA_TIMES" \
        -f "${CORVANTA_TEST_AREA:-$(basename "$1")} %e %U %S" "$@"
    exit
fi
"$@"
