#!/usr/bin/env bash
# Renders the program icon's committed picture, ui/icons/belvano.png (32 x 32),
# from ui/icons/belvano.svg, the one drawing, by rsvg-convert, as the builds
# draw the Windows icon and the Linux theme's icons. Run it after changing the
# drawing and commit what it writes; tests/ui/icon_pictures.sh checks it.
set -euo pipefail
root=$(CDPATH= cd -- "$(dirname -- "$0")/.." && pwd)
python3 "$root/tools/pictures.py" pngs "$root/ui/icons/belvano.svg" "$root/ui/icons"
