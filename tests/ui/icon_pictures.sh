#!/usr/bin/env bash
# The icon's pictures committed in ui/icons, as the Qt programs and the site
# take them: one at each size (belvano.png at 32 pixels, belvano-N.png at the
# others), each drawn at its size, and each the drawing of belvano.svg beside
# them, as tools/make-icon.sh renders it.
# usage: icon_pictures.sh [ICONDIR]
set -euo pipefail
here=$(CDPATH= cd -- "$(dirname -- "$0")" && pwd)
dir=${1:-$here/../../ui/icons}
. "$here/../icons.sh"
status=0
fail() { echo "FAIL: $*"; status=1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rsvg-convert --width 256 --height 256 --format png --output "$work/drawing.png" "$dir/belvano.svg"
expected=
for size in 16 24 32 48 64 128 256; do
    name=belvano-$size.png
    [ "$size" != 32 ] || name=belvano.png
    expected+=" $name"
    [ -f "$dir/$name" ] || {
        fail "no $name"
        continue
    }
    why=$(icon_drawn "$dir/$name" "$size") || fail "$why"
    why=$(icon_same_drawing "$dir/$name" "$work/drawing.png") || fail "${why//"$work/"/}"
done
for found in "$dir"/*.png; do
    case " $expected " in *" $(basename "$found") "*) ;; *) fail "$(basename "$found"): not one of the icon's sizes" ;; esac
done
echo "icon pictures:$expected"
exit $status
