#!/usr/bin/env bash
# The icon's picture committed in ui/icons, as the About box and the site take
# it: belvano.png, drawn at 32 pixels, the drawing of belvano.svg beside it,
# as tools/make-icon.sh renders it, and no other picture there.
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
for size in 32; do
    name=belvano.png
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
