#!/usr/bin/env bash
# A settings file that cannot be written at exit (a folder in its place) is
# reported once, in the error box and on standard error, and the program
# still ends with status 0.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
work=$(mktemp -d)
cp "$BELVANO" "$work/belvano"
mkdir "$work/belvano.ini"
start_x
"$work/belvano" 2>"$work/stderr" &
APP_PID=$!
WIN=$("$XWIN" wait "$TITLE" 20) || fail "no main window"
"$XWIN" close "$WIN"
# The error box carries the application title too.
box=$("$XWIN" wait "$TITLE" 20 "$WIN") || fail "no error box"
# The program waits for the box: it stays up until dismissed.
kill -0 "$APP_PID" || fail "program ended without waiting for the box"
"$XWIN" wait "$TITLE" 0.5 "$WIN" >/dev/null || fail "the box went away by itself"
"$XWIN" close "$box"
status=0
wait_pid "$APP_PID" 20 || status=$?
APP_PID=
[ "$status" -eq 0 ] || fail "exit status $status"
expected="Unable to write to $work/belvano.ini"
grep -qF "$expected" "$work/stderr" || fail "stderr: $(cat "$work/stderr")"
[ "$(grep -cF "$expected" "$work/stderr")" -eq 1 ] || fail "reported more than once"
[ -d "$work/belvano.ini" ] || fail "the folder was replaced"
rm -rf "$work"
echo "save failure: ok"
