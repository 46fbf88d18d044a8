#!/usr/bin/env bash
# The package on a minimal Debian 12 root, installed with its recommends, with
# a window manager: Help > Content, chosen with real key presses, opens the
# installed help file in a CHM viewer, which the desktop names as the default
# application for the file's type; no warning box appears.
# Needs root, DEB_DIR (made by make_deb.sh), XWIN, SHOT (where the screenshot
# of the viewer is kept for a person to look at).
set -euo pipefail
. "$(dirname "$0")/bare_root.sh"

HELP=/usr/share/belvano/belvano.chm
HELP_TITLE='Belvano Help' # the help's title, in the viewer's caption
HINT_TITLE='系统提示System Hint'

command -v xdotool >/dev/null || bare_fail "xdotool is missing (scripts/setup.sh installs it)"
bare_init
debs=("$DEB_DIR"/belvano_*.deb)
[ -f "${debs[0]}" ] || bare_fail "no package in $DEB_DIR"

bare_timed "the root" bare_make_root openbox
bare_timed "install of the package" bare_install_deb "${debs[0]}" -o APT::Install-Recommends=true
for package in belvano xchm xdg-utils; do
    bare_in dpkg-query -W -f='${Status}\n' "$package" | grep -qx 'install ok installed' ||
        bare_fail "$package is not installed inside the root"
done
[ -f "$BARE_ROOT$HELP" ] || bare_fail "$HELP is not installed"

# What the desktop opens the help file with.
in_session() {
    bare_in env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 "$@"
}
type=$(in_session xdg-mime query filetype "$HELP") || bare_fail "xdg-mime cannot type $HELP"
app=$(in_session xdg-mime query default "$type") || true
echo "type of the help file: $type; default application: ${app:-none}"
[ -n "$app" ] || bare_fail "no default application for $type"
desktop=$BARE_ROOT/usr/share/applications/$app
grep -Eq "^MimeType=(.*;)?$type(;|$)" "$desktop" 2>/dev/null ||
    bare_fail "$app does not declare $type"
grep -qi 'chm' "$desktop" || bare_fail "$app is not a CHM viewer"

bare_start_display openbox
bare_run_program /usr/bin/belvano

# Alt+H opens the Help menu, C (帮助主题&Content) chooses the item.
xs_wait_focus "$WIN"
xdotool key alt+h
"$XWIN" popup 10 >/dev/null || bare_fail "the Help menu did not open"
xdotool key c
# Polled rather than xdotool's --sync: a window the viewer makes and drops
# while it starts can end a search with BadWindow. A minute: the bare-root
# tests run beside builds.
viewer=
for _ in $(seq 120); do
    viewer=$(xdotool search --onlyvisible --name "$HELP_TITLE" 2>/dev/null | head -n1) || true
    [ -z "$viewer" ] || break
    sleep 0.5
done
if xdotool search --onlyvisible --name "$HINT_TITLE" >/dev/null 2>&1; then
    bare_screenshot "$SHOT" root
    bare_fail "the warning box appeared"
fi
[ -n "$viewer" ] || {
    bare_screenshot "$SHOT" root
    cat "$BARE_WORK/program.err"
    bare_fail "no viewer window with the help appeared"
}
echo "viewer: $(xdotool getwindowname "$viewer")"
pid=$(xdotool getwindowpid "$viewer") || bare_fail "the viewer window names no process"
[ "$(readlink "/proc/$pid/root")" = "$BARE_ROOT" ] && [ "$(cat "/proc/$pid/comm")" = xchm ] ||
    bare_fail "the window is not the root's xchm"
bare_screenshot "$SHOT" root # once the first page is drawn
"$XWIN" close "$viewer"
bare_close_program
echo "bare root help: ok"
