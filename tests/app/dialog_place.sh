#!/usr/bin/env bash
# The Help menu's dialogs under a window manager that frames them: each
# showing sits where the first one did, the frame in the middle of the screen.
# (Without a manager no window has a frame, and the first showing cannot differ.)
set -euo pipefail
. "$(dirname "$0")/lib.sh"
work=$(mktemp -d)
trap 'stop_x; rm -rf "$work"' EXIT
cp "$BELVANO" "$work/belvano"
export HOME=$work
start_x
xs_start_wm openbox
start_app "$work/belvano"

# show KEY TITLE: opens the Help menu's item KEY and prints the dialog's id.
show() {
    focus
    xdotool key alt+h
    "$XWIN" popup 10 >/dev/null || fail "the Help menu did not open"
    xdotool key "$1"
    xs_wait_window "$2"
}

# The frame the manager put round a window: left right top bottom.
extents() {
    local value
    value=$(xprop -id "$1" -notype _NET_FRAME_EXTENTS 2>/dev/null) || return 1
    [[ "$value" =~ =\ ([0-9]+),\ ([0-9]+),\ ([0-9]+),\ ([0-9]+) ]] || return 1
    echo "${BASH_REMATCH[*]:1}"
}

# A user opens the menu once the program's window is framed: until then no
# window of the program knows the manager's frame.
xs_poll 10 extents "$WIN" >/dev/null || fail "the main window got no frame"

declare -A first
for round in 1 2 3; do
    for dialog in "a 关于本软件About" "p 手机二维码访问本软件网站Visite with 2-Dims Code"; do
        key=${dialog%% *}
        title=${dialog#* }
        id=$(show "$key" "$title") || fail "$title: not shown (showing $round)"
        xs_poll 10 extents "$id" >/dev/null || fail "$title: no frame"
        read -r left right top bottom < <(extents "$id")
        # The place counts once the manager has done framing the window.
        place=$("$XWIN" placed "$id" 10) || fail "$title: not placed"
        echo "$title, showing $round: $place, frame $left $right $top $bottom"
        read -r x y width height <<<"$place"
        if [ -z "${first[$key]:-}" ]; then
            first[$key]=$place
            ((top + bottom > 0)) || fail "$title: the manager drew no frame"
            # Xvfb's screen is 1024x768 and openbox reserves none of it.
            centre_x=$(((x - left) * 2 + width + left + right))
            centre_y=$(((y - top) * 2 + height + top + bottom))
            # The frame is centred; or, where the program could not know the
            # manager's frame yet at the first showing, the client area is.
            client_y=$((y * 2 + height))
            ((centre_x >= 1022 && centre_x <= 1026 &&
                ((centre_y >= 766 && centre_y <= 770) || (client_y >= 766 && client_y <= 770)))) ||
                fail "$title: frame centred at $((centre_x / 2)),$((centre_y / 2)), not 512,384"
        else
            [ "$place" = "${first[$key]}" ] ||
                fail "$title: showing $round at $place, the first at ${first[$key]}"
        fi
        xdotool key Escape
        xs_wait_gone "$id" || fail "$title: Escape did not close it"
    done
done
close_app
echo "dialog place: ok"
