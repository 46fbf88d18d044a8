# Shared steps of the end-to-end tests: a private X server and the real binary.
# Needs: XWIN (the xwin tool), BELVANO (the program).

TITLE='波动计算器Belvano'

# start_x [Xvfb options...]: a private X server on a display number it picks
# itself among the free ones; fails unless it comes up within ten seconds.
start_x() {
    local fdfile number=''
    fdfile=$(mktemp)
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp "$@" 3>"$fdfile" >/dev/null 2>&1 &
    XVFB_PID=$!
    trap stop_x EXIT
    # The number is written once the server listens.
    for _ in $(seq 200); do
        number=$(head -n1 "$fdfile")
        [ -n "$number" ] && [ "$(wc -l <"$fdfile")" -ge 1 ] && break
        kill -0 "$XVFB_PID" 2>/dev/null || break
        sleep 0.05
    done
    rm -f "$fdfile"
    [[ "$number" =~ ^[0-9]+$ ]] && kill -0 "$XVFB_PID" 2>/dev/null ||
        fail "Xvfb did not start (display '${number}')"
    export DISPLAY=":$number"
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

# focus: gives the main window the keyboard, as clicking into it would, and
# waits until the server reports it focused.
focus() {
    local x y
    read -r x y _ _ < <("$XWIN" geometry "$WIN")
    xdotool mousemove $((x + 200)) $((y + 200))
    for _ in $(seq 100); do
        xdotool windowfocus "$WIN" 2>/dev/null || true
        [ "$(xdotool getwindowfocus)" = "$((WIN))" ] && return 0
        sleep 0.05
    done
    fail "the main window did not take the focus"
}

# choose_english: Set > English through the keyboard; returns once the menu has closed.
choose_english() {
    focus
    xdotool key alt+s
    "$XWIN" popup 10 >/dev/null || fail "the Set menu did not open"
    xdotool key e
    "$XWIN" nopopup 10 || fail "the Set menu did not close"
}
