# Shared steps of the end-to-end tests: a private X server and the real binary.
# Needs: XWIN (the xwin tool), BELVANO (the program).

TITLE='波动计算器Belvano'

. "$(dirname "${BASH_SOURCE[0]}")/../xsession.sh"

# start_x [Xvfb options...]: a private X server (see xs_start); the program
# started by start_app is ended with it on exit.
start_x() {
    [ -n "$(trap -p EXIT)" ] || trap stop_x EXIT
    xs_start "$@"
}

stop_x() {
    [ -n "${APP_PID:-}" ] && kill "$APP_PID" 2>/dev/null || true
    xs_stop
}

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# start_app PROGRAM [runner...]: starts the program and waits for its window.
start_app() {
    "$@" &
    APP_PID=$!
    WIN=$("$XWIN" wait "$TITLE" 20) || fail "the main window did not appear"
}

# close_app: the close box, as a window manager delivers it; expects exit status 0.
close_app() {
    "$XWIN" close "$WIN"
    local status=0
    wait_pid "$APP_PID" 20 || status=$?
    APP_PID=
    [ "$status" -eq 0 ] || fail "program ended with status $status"
}

wait_pid() {
    local pid=$1 seconds=$2
    for _ in $(seq $((seconds * 20))); do
        if ! kill -0 "$pid" 2>/dev/null; then
            wait "$pid"
            return $?
        fi
        sleep 0.05
    done
    kill "$pid" 2>/dev/null
    fail "program did not end within ${seconds}s"
}

# focus: gives the main window the keyboard, as clicking into it would, and
# waits until the server reports it focused.
focus() {
    xs_wait_focus "$WIN"
}

# choose_english: Set > English through the keyboard; returns once the menu has closed.
choose_english() {
    focus
    xdotool key alt+s
    "$XWIN" popup 10 >/dev/null || fail "the Set menu did not open"
    xdotool key e
    "$XWIN" nopopup 10 || fail "the Set menu did not close"
}
