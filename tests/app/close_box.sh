#!/usr/bin/env bash
# The real binary under Xvfb: its window appears with the right title and size,
# carries its icon at every size up to 128 for window managers and task
# switchers, and the close box ends it with status 0.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
work=$(mktemp -d)
cp "$BELVANO" "$work/belvano"
start_x
start_app "$work/belvano"
read -r x y width height < <("$XWIN" geometry "$WIN")
# As wide as its form.
form=$(dirname "$0")/../../ui/TFRMMAIN.ui
want=$(python3 -c 'import sys, xml.etree.ElementTree as ET
print(ET.parse(sys.argv[1]).find("./widget/property[@name=\"geometry\"]/rect/width").text)' "$form")
[ "$width" -eq "$want" ] || fail "window width $width, its form $want"
command -v xprop >/dev/null || fail "xprop is missing (scripts/setup.sh installs it)"
icons=$(xprop -id "$WIN" _NET_WM_ICON | grep -o 'Icon ([0-9]* x [0-9]*)' | tr '\n' ' ')
for side in 16 24 32 48 64 128; do
    [[ "$icons" == *"Icon ($side x $side)"* ]] || fail "no $side x $side window icon; it has: $icons"
done
close_app
rm -rf "$work"
echo "close box: ok"
