#!/usr/bin/env bash
# The X server goes away under the running program (a desktop crash): a
# language chosen before is saved all the same, and an untouched run leaves
# another copy's choice, saved meanwhile, as it is.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
work=$(mktemp -d)
trap 'stop_x; rm -rf "$work"' EXIT
cp "$BELVANO" "$work/belvano"
ini=$work/belvano.ini

# lose_display: ends the X server and waits for the program to go.
lose_display() {
    kill "$XS_XVFB_PID"
    local status=0
    wait_pid "$APP_PID" 20 || status=$?
    APP_PID=
    echo "program ended with status $status after the display went"
    xs_stop
}

# English chosen, then the display lost.
printf '[Setting]\nbChinese=1\n' >"$ini"
start_x
start_app "$work/belvano" 2>"$work/stderr"
choose_english
lose_display
grep -qx 'bChinese=0' "$ini" || fail "the choice was lost: $(cat -A "$ini")"

# Untouched: another copy chooses English while this one runs.
printf '[Setting]\nbChinese=1\n' >"$ini"
start_x
start_app "$work/belvano" 2>"$work/stderr"
printf '[Setting]\nbChinese=0\n' >"$ini"
lose_display
grep -qx 'bChinese=0' "$ini" || fail "another copy's choice was undone: $(cat -A "$ini")"
echo "lost display: ok"
