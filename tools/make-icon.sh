#!/usr/bin/env bash
# Renders the 32 x 32 program icon resources/belvano.png from resources/belvano.svg.
# Drawn large and scaled down, so the edges come out smooth. Needs ImageMagick.
set -euo pipefail
res=$(cd "$(dirname "$0")/../resources" && pwd)
convert -background none -density 768 "$res/belvano.svg" -resize 32x32 -strip PNG32:"$res/belvano.png"
