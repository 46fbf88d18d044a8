#!/usr/bin/env bash
# SIGTERM, SIGINT and SIGHUP end the program as its close box does: after
# English is chosen through the menu the file holds 0 and the exit status is
# 0, also while the About box or the error box is up.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
work=$(mktemp -d)
cp "$BELVANO" "$work/belvano"
ini="$work/belvano.ini"
start_x
trap 'stop_x; rm -rf "$work"' EXIT
# Job control, so that a background program does not start with SIGINT ignored.
set -m

# signal_ends NAME SIGNAL [about|error]: chooses English, opens what is asked
# for, sends the signal and checks the exit and the file.
signal_ends() {
    local name=$1 signal=$2 open=${3:-}
    rm -f "$ini"
    start_app "$work/belvano"
    choose_english
    case "$open" in
    about)
        focus
        xdotool key alt+h
        "$XWIN" popup 10 >/dev/null || fail "$name: the Help menu did not open"
        xdotool key a
        "$XWIN" wait '关于本软件About' 10 >/dev/null || fail "$name: no About box"
        ;;
    error)
        # An empty field: the computation reports it in the error box.
        focus
        xdotool key ctrl+a BackSpace Tab Tab Tab space
        "$XWIN" wait "$TITLE" 10 "$WIN" >/dev/null || fail "$name: no error box"
        ;;
    esac
    kill -s "$signal" "$APP_PID"
    local status=0
    wait_pid "$APP_PID" 20 || status=$?
    APP_PID=
    [ "$status" -eq 0 ] || fail "$name: exit status $status"
    [ "$(cat "$ini")" = $'[Setting]\nbChinese=0' ] || fail "$name: file: $(cat -A "$ini")"
}

signal_ends TERM TERM
signal_ends INT INT
signal_ends HUP HUP
signal_ends "TERM, About box up" TERM about
signal_ends "INT, error box up" INT error
echo "signals: ok"
