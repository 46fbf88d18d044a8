#!/usr/bin/env bash
# Renders the program icon's pictures in ui/icons from ui/icons/belvano.svg,
# the one drawing: belvano.png (32 x 32) and belvano-N.png at 16, 24, 48, 64,
# 128 and 256 pixels, each drawn at its size by rsvg-convert, as the build
# draws the Windows icon and the Linux theme's icons. Run it after changing
# the drawing and commit what it writes; tests/icons.sh checks they agree.
set -euo pipefail
root=$(CDPATH= cd -- "$(dirname -- "$0")/.." && pwd)
python3 "$root/tools/pictures.py" pngs "$root/ui/icons/belvano.svg" "$root/ui/icons"
