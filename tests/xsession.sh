# shellcheck shell=bash
# One private X session for the end-to-end, packaging and screenshot scripts.
# Source it, then:
#   xs_start [Xvfb options...]    a private X server on a display number it
#                                 picks itself (-displayfd); exports DISPLAY.
#                                 XS_AS, an array, runs it (e.g. as another user).
#   xs_start_wm CMD...            CMD as the window manager, in the background;
#                                 returns once it has claimed the screen (the
#                                 root's _NET_SUPPORTING_WM_CHECK names a window
#                                 that names itself back)
#   xs_wait_window TITLE [SECS]   prints the id of a viewable window titled TITLE
#   xs_wait_gone ID [SECS]        returns once window ID is no longer viewable
#   xs_wait_focus ID [SECS]       gives ID the keyboard, as a click into it
#                                 would, and waits until the server says so
#   xs_wait_drawn ID [SECS]       returns once two pictures of ID in a row are
#                                 alike and not blank (ID may be "root")
#   xs_stop                       ends the window manager and the server; runs on
#                                 exit unless the caller has an exit trap of its
#                                 own, which must call it
# Nothing waits a fixed time: every step polls for the state it needs, up to a
# limit (SECS, 10 by default), and says what it did not see.
# Needs: XWIN (tests/app/xwin), Xvfb, xprop, xdotool; import and compare
# (ImageMagick) for xs_wait_drawn.

XS_LOGS=${XS_LOGS:-}
XS_XVFB_PID=
XS_WM_PID=

xs_fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# xs_poll SECONDS CMD...: runs CMD every 50 ms until it succeeds or time is up.
xs_poll() {
    local tries=$(($1 * 20))
    shift
    while ((tries-- > 0)); do
        "$@" && return 0
        sleep 0.05
    done
    return 1
}

xs_start() {
    if [ -z "$XS_LOGS" ]; then
        XS_LOGS=$(mktemp -d "${TMPDIR:-/tmp}/xsession.XXXXXX")
        XS_OWN_LOGS=1
    fi
    [ -n "$(trap -p EXIT)" ] || trap xs_stop EXIT
    local fdfile=$XS_LOGS/display
    : >"$fdfile"
    # The number is written to fd 3 once the server listens.
    "${XS_AS[@]}" Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp "$@" \
        3>"$fdfile" </dev/null >"$XS_LOGS/xvfb.log" 2>&1 &
    XS_XVFB_PID=$!
    xs_poll 10 xs__listening "$fdfile" || {
        cat "$XS_LOGS/xvfb.log" >&2
        xs_fail "Xvfb did not start"
    }
    DISPLAY=":$(head -n1 "$fdfile")"
    export DISPLAY
}

xs__listening() {
    kill -0 "$XS_XVFB_PID" 2>/dev/null || return 1
    [[ "$(head -n1 "$1")" =~ ^[0-9]+$ ]]
}

# The window the root's _NET_SUPPORTING_WM_CHECK names, when it names itself too.
xs__wm_claimed() {
    local check self
    check=$(xprop -root -notype _NET_SUPPORTING_WM_CHECK 2>/dev/null) || return 1
    [[ "$check" =~ (0x[0-9a-f]+) ]] || return 1
    check=${BASH_REMATCH[1]}
    self=$(xprop -id "$check" -notype _NET_SUPPORTING_WM_CHECK 2>/dev/null) || return 1
    [[ "$self" =~ (0x[0-9a-f]+) ]] && [ "$((BASH_REMATCH[1]))" -eq "$((check))" ]
}

xs_start_wm() {
    [ -n "$XS_XVFB_PID" ] || xs_fail "xs_start_wm before xs_start"
    # exec: the job is the manager itself and keeps no copy of the caller's output.
    (exec "$@" </dev/null >"$XS_LOGS/wm.log" 2>&1) &
    XS_WM_PID=$!
    xs_poll 20 xs__wm_claimed || {
        cat "$XS_LOGS/wm.log" >&2
        xs_fail "the window manager ($1) did not claim the screen"
    }
}

xs_wait_window() {
    "$XWIN" wait "$1" "${2:-10}"
}

xs_wait_gone() {
    "$XWIN" gone "$1" "${2:-10}"
}

xs__focused() {
    xdotool windowfocus "$1" 2>/dev/null || true
    [ "$(xdotool getwindowfocus 2>/dev/null)" = "$(($1))" ]
}

xs_wait_focus() {
    local x y width height
    # The pointer inside, as after a click: some managers focus under the pointer.
    read -r x y width height < <("$XWIN" geometry "$1")
    xdotool mousemove $((x + width / 2)) $((y + height / 2))
    xdotool windowactivate "$1" 2>/dev/null || true
    xs_poll "${2:-10}" xs__focused "$1" || xs_fail "window $1 did not take the focus"
}

xs__drawn() {
    local window=$1 picture=$2
    import -window "$window" "$picture" 2>/dev/null || return 1
    local same=1
    if [ -e "$picture.last" ] && [ "$(identify -format '%k' "$picture")" -gt 2 ] &&
        compare -metric AE "$picture" "$picture.last" null: 2>/dev/null; then
        same=0
    fi
    cp "$picture" "$picture.last"
    return $same
}

xs_wait_drawn() {
    local picture
    picture=$(mktemp "${TMPDIR:-/tmp}/xs-drawn.XXXXXX.png")
    rm -f "$picture.last"
    xs_poll "${2:-10}" xs__drawn "$1" "$picture"
    local status=$?
    rm -f "$picture" "$picture.last"
    [ "$status" -eq 0 ] || xs_fail "window $1 was not drawn"
}

# A job ended here reports the signal through wait: that is no failure.
xs_stop() {
    local pid
    for pid in "$XS_WM_PID" "$XS_XVFB_PID"; do
        [ -n "$pid" ] || continue
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    XS_WM_PID=
    XS_XVFB_PID=
    if [ -n "${XS_OWN_LOGS:-}" ]; then
        rm -rf "$XS_LOGS"
        XS_LOGS=
        XS_OWN_LOGS=
    fi
}
