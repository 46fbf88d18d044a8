# Shared steps of the end-to-end tests: a private X server and the real binary.
# Needs: XWIN (the xwin tool), BELVANO (the program).

TITLE='波动计算器Belvano'

start_x() {
    local fdfile
    fdfile=$(mktemp)
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fdfile" >/dev/null 2>&1 &
    XVFB_PID=$!
    for _ in $(seq 100); do
        [ -s "$fdfile" ] && break
        sleep 0.05
    done
    export DISPLAY=":$(head -n1 "$fdfile")"
    rm -f "$fdfile"
    trap stop_x EXIT
}

stop_x() {
    [ -n "${APP_PID:-}" ] && kill "$APP_PID" 2>/dev/null || true
    [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null || true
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
