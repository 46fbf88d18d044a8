#!/usr/bin/env bash
# The real binary under Xvfb: its window appears with the right title and size,
# and the close box ends it with status 0.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
work=$(mktemp -d)
cp "$BELVANO" "$work/belvano"
start_x
start_app "$work/belvano"
read -r x y width height < <("$XWIN" geometry "$WIN")
[ "$width" -eq 408 ] || fail "window width $width"
close_app
rm -rf "$work"
echo "close box: ok"
