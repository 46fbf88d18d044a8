#!/usr/bin/env bash
# Standard error closed at the other end (`belvano 2>&1 | head -c0`): Qt's
# messages go nowhere, and the program runs and ends as ever, status 0.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
work=$(mktemp -d)
trap 'stop_x; rm -rf "$work"' EXIT
cp "$BELVANO" "$work/belvano"
start_x
# Qt's own debug messages make sure something is written from the start.
{
    QT_LOGGING_RULES='qt.qpa.*=true' "$work/belvano" 2>&1 >/dev/null &
    echo $! >"$work/pid"
    status=0
    wait $! || status=$?
    echo "$status" >"$work/status"
} | head -c0 &
WIN=$("$XWIN" wait "$TITLE" 20) || fail "no main window (status $(cat "$work/status" 2>/dev/null))"
"$XWIN" close "$WIN"
for _ in $(seq 400); do
    [ -s "$work/status" ] && break
    sleep 0.05
done
[ "$(cat "$work/status")" = 0 ] || fail "exit status $(cat "$work/status")"
echo "closed stderr: ok"
