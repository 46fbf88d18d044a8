#!/usr/bin/env bash
# Takes the README's screenshots of the real program under Xvfb:
# docs/main-window.png (340 m/s and 0.5 m give 680 Hz), docs/phone-dialog.png, docs/about-box.png, and the help
# file opened by Help > Content in the desktop's CHM viewer, docs/help-build.png.
# Usage: scripts/screenshot.sh [BUILD_DIR]   (default: build)
set -euo pipefail
root=$(CDPATH= cd -- "$(dirname -- "$0")/.." && pwd)
build=$(CDPATH= cd -- "${1:-$root/build}" && pwd)
command -v import >/dev/null || {
    sudo=(); [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" apt-get install -y -qq imagemagick
}
export BELVANO=$build/belvano XWIN=$build/tests/app/xwin
. "$root/tests/app/lib.sh"
start_x
work=$(mktemp -d)
cp "$BELVANO" "$build/belvano.chm" "$work/"
(cd "$work" && LC_ALL=C.UTF-8 ./belvano) &
APP_PID=$!
WIN=$(xs_wait_window "$TITLE" 20) || fail "no main window"
xs_wait_drawn "$WIN"
# A computation, as a user makes it: 340 m/s and 0.5 m, then "计算频率f" (680 Hz).
xdotool windowfocus "$WIN" || true
xs_wait_focus "$WIN" || true
xdotool key --delay 80 Tab ctrl+a
xdotool type --delay 60 340
xdotool key --delay 80 Tab ctrl+a
xdotool type --delay 60 0.5
xdotool key --delay 80 Tab Return
xs_wait_drawn "$WIN"
mkdir -p "$root/docs"
import -window "$WIN" "$root/docs/main-window.png"

shoot_dialog() { # keys title file
    xs_wait_focus "$WIN"
    xdotool key $1
    "$XWIN" popup 10 >/dev/null || fail "the Help menu did not open"
    xdotool key $2
    local dialog
    dialog=$(xs_wait_window "$3" 10) || fail "no dialog '$3'"
    xs_wait_drawn "$dialog"
    import -window "$dialog" "$root/docs/$4"
    xdotool key Escape
    xs_wait_gone "$dialog" || fail "the dialog '$3' did not close"
}
shoot_dialog alt+h p '手机二维码访问本软件网站Visite with 2-Dims Code' phone-dialog.png
shoot_dialog alt+h a '关于本软件About' about-box.png
# Help > Content: the desktop's opener starts the CHM viewer (xchm) on the help
# file beside the program.
xs_wait_focus "$WIN"
xdotool key alt+h
"$XWIN" popup 10 >/dev/null || fail "the Help menu did not open"
xdotool key c
viewer=$(timeout 20 xdotool search --sync --onlyvisible --name 'Belvano Help' | head -n1) ||
    fail "no help viewer"
xdotool windowsize --sync "$viewer" 1000 700
xs_wait_drawn "$viewer"
import -window "$viewer" "$root/docs/help-build.png"
"$XWIN" close "$viewer"
close_app
rm -rf "$work"
ls -l "$root"/docs/*.png
