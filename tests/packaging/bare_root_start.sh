#!/usr/bin/env bash
# The package on a minimal Debian 12 root, installed as a user would with
# apt-get --no-install-recommends: the program starts, a font with Chinese
# glyphs and the Latin face are there for its captions, closing it ends with
# status 0, and root's choice goes to root's own store, never beside
# /usr/bin/belvano.
# Needs root, DEB_DIR (made by make_deb.sh), XWIN, SHOT (where the screenshot
# is kept for a person to look at).
set -euo pipefail
. "$(dirname "$0")/bare_root.sh"

bare_init
debs=("$DEB_DIR"/belvano_*.deb)
[ -f "${debs[0]}" ] || bare_fail "no package in $DEB_DIR"

bare_timed "the root" bare_make_root
bare_timed "install of the package" bare_install_deb "${debs[0]}" --no-install-recommends
bare_in dpkg-query -W -f='${Status}\n' belvano | grep -qx 'install ok installed' ||
    bare_fail "belvano is not installed inside the root"

fonts=$(bare_in fc-list :lang=zh family) || bare_fail "fc-list failed inside the root"
[ -n "$fonts" ] || bare_fail "no font covering Chinese inside the root"
echo "fonts for Chinese: $(echo "$fonts" | tr '\n' ';')"
bare_in fc-list 'DejaVu Sans Mono' family | grep -q . ||
    bare_fail "no DejaVu Sans Mono, the face of Latin text, inside the root"

bare_start_display
bare_run_program /usr/bin/belvano
bare_screenshot "$SHOT"
bare_close_program

# Both checks are reported: a copy that writes beside itself usually does both.
ini=$BARE_ROOT/root/.config/belvano/belvano.ini
status=0
if [ ! -f "$ini" ]; then
    echo "FAIL: no settings at /root/.config/belvano/belvano.ini inside the root" >&2
    status=1
else
    printf '[Setting]\nbChinese=1\n' >"$BARE_WORK/expected.ini"
    cmp -s "$BARE_WORK/expected.ini" "$ini" ||
        { echo "FAIL: $ini holds: $(sed -n l "$ini" | tr '\n' ' ')" >&2; status=1; }
fi
if [ -e "$BARE_ROOT/usr/bin/belvano.ini" ]; then
    echo "FAIL: settings were written beside the installed program: /usr/bin/belvano.ini" >&2
    status=1
fi
[ "$status" -eq 0 ] || exit 1
echo "bare root: ok"
