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

# Offscreen by name: no display needed. The program runs until told to stop,
# once its handlers are in place (SIGTERM caught, as /proc shows), and then
# saves its settings as on any exit.
env -u DISPLAY QT_QPA_PLATFORM=offscreen "$work/belvano" 2>"$work/err" &
APP_PID=$!
caught=0
for _ in $(seq 200); do
    mask=$(awk '/^SigCgt:/ { print $2 }' "/proc/$APP_PID/status" 2>/dev/null) || break
    [ -n "$mask" ] && (((0x$mask >> 14) & 1)) && caught=1 && break
    sleep 0.05
done
[ "$caught" -eq 1 ] || fail "offscreen: never ready: $(cat "$work/err")"
kill -TERM "$APP_PID"
status=0
wait_pid "$APP_PID" 20 || status=$?
APP_PID=
[ "$status" -eq 0 ] || fail "offscreen: status $status: $(cat "$work/err")"
[ "$(cat "$work/belvano.ini")" = $'[Setting]\nbChinese=1' ] || fail "offscreen: no settings saved"
echo "no display: ok"
