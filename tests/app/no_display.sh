#!/usr/bin/env bash
# Without a display the program says so in one line and ends with status 1:
# no DISPLAY at all, or an X server that refuses the connection. The
# offscreen platform, asked for by name, still runs it.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
work=$(mktemp -d)
trap 'stop_x; rm -rf "$work"' EXIT
cp "$BELVANO" "$work/belvano"

# refused NAME LINE [VAR=value...]: runs the program with only the given
# display variables; it must print LINE as its only output and end with status 1.
refused() {
    local name=$1 line=$2 status=0
    shift 2
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_SESSION_TYPE "$@" \
        timeout 20 "$work/belvano" >"$work/out" 2>"$work/err" || status=$?
    [ "$status" -eq 1 ] || fail "$name: status $status: $(cat "$work/err")"
    [ ! -s "$work/out" ] || fail "$name: output: $(cat "$work/out")"
    [ "$(wc -l <"$work/err")" -eq 1 ] || fail "$name: not one line: $(cat "$work/err")"
    case "$(cat "$work/err")" in
    "$line"*) ;;
    *) fail "$name: $(cat "$work/err")" ;;
    esac
    [ ! -e "$work/belvano.ini" ] || fail "$name: settings written without a window"
}

refused "no DISPLAY" "belvano: cannot open the display: tried the xcb platform, DISPLAY not set"

# A server that wants a cookie the program does not have.
xauth -q -f "$work/cookies" add ":0" . "$(mcookie)"
start_x -auth "$work/cookies"
refused "refusing server" "belvano: cannot open the display: tried the xcb platform on DISPLAY=\"$DISPLAY\"" \
    DISPLAY="$DISPLAY" XAUTHORITY="$work/no-cookies"

# Offscreen by name: no display needed, and the program runs until told to stop.
env -u DISPLAY QT_QPA_PLATFORM=offscreen "$work/belvano" 2>"$work/err" &
APP_PID=$!
sleep 1
kill -0 "$APP_PID" 2>/dev/null || fail "offscreen: ended: $(cat "$work/err")"
kill "$APP_PID"
wait "$APP_PID" || true
APP_PID=
echo "no display: ok"
