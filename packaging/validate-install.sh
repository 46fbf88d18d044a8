#!/usr/bin/env bash
# Installs the build into a scratch DESTDIR with prefix /usr and runs the
# freedesktop validators over what a package would ship.
# Usage: validate-install.sh BUILD_DIR [CONFIG]   (CONFIG: the configuration
# a multi-configuration build installs)
set -euo pipefail
build=$1
config=${2:-}
app_id=org.belvano.Belvano
component_id=org.belvano.belvano # AppStream's, in lower case

for tool in desktop-file-validate appstreamcli; do
    if ! command -v "$tool" >/dev/null; then
        echo "FAIL: $tool is missing (scripts/setup.sh installs it)" >&2
        exit 1
    fi
done

dest=$(mktemp -d)
trap 'rm -rf "$dest"' EXIT
DESTDIR=$dest cmake --install "$build" --prefix /usr ${config:+--config "$config"} >/dev/null
root=$dest/usr
status=0
fail() {
    echo "FAIL: $*" >&2
    status=1
}

desktop=$root/share/applications/$app_id.desktop
metainfo=$root/share/metainfo/$component_id.metainfo.xml
for f in "$root/bin/belvano" "$desktop" "$metainfo" \
    "$root/share/icons/hicolor/scalable/apps/$app_id.svg"; do
    [ -f "$f" ] || fail "not installed: ${f#"$dest"}"
done
# The theme's icons, each drawn at its size, all one drawing with the
# largest.
. "$(dirname "$0")/../tests/icons.sh"
largest=$root/share/icons/hicolor/256x256/apps/$app_id.png
for size in 16 24 32 48 64 128 256; do
    icon=$root/share/icons/hicolor/${size}x$size/apps/$app_id.png
    if [ -f "$icon" ]; then
        why=$(icon_drawn "$icon" "$size") || fail "icon: ${why#"$dest"}"
        [ ! -f "$largest" ] || why=$(icon_same_drawing "$icon" "$largest") ||
            fail "icon: ${why//"$dest"/}"
    else
        fail "not installed: ${icon#"$dest"}"
    fi
done
[ "$status" -eq 0 ] || exit 1

# desktop-file-validate exits 0 on hints: anything it prints fails here, but
# for the two main categories the entry means to have (a physics program
# filed where menus keep calculators too).
hints=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate"
hints=$(printf '%s\n' "$hints" |
    grep -v 'value "Education;Physics;Utility;Calculator;" .* contains more than one main category' || true)
[ -z "$hints" ] || fail "desktop-file-validate: $hints"
# It exits 0 on pedantic notes too: anything it notes fails here.
notes=$(appstreamcli validate --no-net --pedantic "$metainfo" 2>&1) || fail "appstreamcli validate: $notes"
notes=$(printf '%s\n' "$notes" | grep -E '^[EWIP]: ' || true)
[ -z "$notes" ] || fail "appstreamcli validate: $notes"
# The tree check also resolves the launchable against the installed desktop entry.
appstreamcli validate-tree --no-net "$root" || fail "appstreamcli validate-tree"

# A placeholder left unexpanded would still validate as text.
if grep -n '@[A-Z_]*@' "$desktop" "$metainfo"; then
    fail "unexpanded template placeholders"
fi
grep -qx "Icon=$app_id" "$desktop" || fail "desktop entry does not name the installed icon"

exit "$status"
