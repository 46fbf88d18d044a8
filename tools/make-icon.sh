#!/usr/bin/env bash
# Renders the 32 x 32 program icon ui/icons/belvano.png from ui/icons/belvano.svg.
# Drawn large and scaled down, so the edges come out smooth. Needs ImageMagick.
set -euo pipefail
res=$(CDPATH= cd -- "$(dirname -- "$0")/../ui/icons" && pwd)
convert -background none -density 768 "$res/belvano.svg" -resize 32x32 -strip PNG32:"$res/belvano.png"
