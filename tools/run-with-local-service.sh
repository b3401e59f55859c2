#!/usr/bin/env bash
# Runs the program against the local stand-in of the web service: starts the
# service on 127.0.0.1 at a fixed port, waits until it answers, starts the
# program pointed at it (run-only settings: nothing reaches the settings
# file) and stops the service when the program ends.
#
# Usage: run-with-local-service.sh <build folder> <port> [program arguments...]
set -euo pipefail

BUILD_DIR="$1"
PORT="$2"
shift 2

PROGRAM="$BUILD_DIR/bin/corvanta-dorazer"
SERVICE="$BUILD_DIR/bin/corvanta_local_web_service"

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
    echo "make run: no display (neither DISPLAY nor WAYLAND_DISPLAY is set)." >&2
    echo "Run it in a desktop session, or under Xvfb: xvfb-run -a make run" >&2
    exit 1
fi

"$SERVICE" --port "$PORT" &
SERVICE_PID=$!
# By its process id only: another service of the same name may be running.
trap 'kill "$SERVICE_PID" 2>/dev/null || true; wait "$SERVICE_PID" 2>/dev/null || true' EXIT

SERVER="http://127.0.0.1:$PORT"
for _ in $(seq 1 100); do
    if ! kill -0 "$SERVICE_PID" 2>/dev/null; then
        echo "make run: the local web service did not start (is port $PORT taken? make run RUN_PORT=<port>)" >&2
        exit 1
    fi
    # Any HTTP answer will do: the service is listening.
    if curl -s -o /dev/null "$SERVER/" 2>/dev/null; then
        break
    fi
    sleep 0.1
done

echo "make run: local web service on $SERVER; sign in with any e-mail address and password."

PROGRAM_ENV=()
# The web engine's sandbox does not run as root; the program alone goes without it.
if [[ "$(id -u)" == 0 ]]; then
    PROGRAM_ENV+=(QTWEBENGINE_DISABLE_SANDBOX=1)
fi

status=0
env "${PROGRAM_ENV[@]}" "$PROGRAM" \
    --setting "CorvantaWeb_OpenApiServer:$SERVER" \
    --setting "CorvantaWeb_Server:$SERVER" \
    "$@" || status=$?
exit "$status"
