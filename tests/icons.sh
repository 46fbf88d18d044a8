# shellcheck shell=bash
# Icons drawn at each size, checked as pictures. Source it, then:
#   icon_drawn PNG SIZE    fails, saying why, unless PNG is SIZE x SIZE and not
#                          a smaller picture with each pixel repeated (a block
#                          of 2 x 2 or 3 x 3 of one colour everywhere)
# Needs: identify, convert and compare (ImageMagick).

icon_drawn() {
    local png=$1 size=$2 factor small roundtrip differ
    [ "$(identify -format '%wx%h' "$png" 2>/dev/null)" = "${size}x$size" ] || {
        echo "$png is not ${size}x$size"
        return 1
    }
    for factor in 2 3; do
        ((size >= 2 * factor && size % factor == 0)) || continue
        small=$((size / factor))
        # Taking one pixel of each block and repeating it gives the same
        # picture back only when every block was one colour.
        roundtrip=$(mktemp "${TMPDIR:-/tmp}/icon.XXXXXX.png")
        convert "$png" -filter point -resize "${small}x$small" -filter point \
            -resize "${size}x$size" "PNG32:$roundtrip"
        differ=$(compare -metric AE "$png" "$roundtrip" null: 2>&1) || true
        rm -f "$roundtrip"
        if [ "$differ" = 0 ]; then
            echo "$png: a ${small}x$small picture with each pixel repeated"
            return 1
        fi
    done
}

icon_same_drawing() {
    local picture=$1 reference=$2 a b distance
    a=$(mktemp "${TMPDIR:-/tmp}/icon.XXXXXX.png")
    b=$(mktemp "${TMPDIR:-/tmp}/icon.XXXXXX.png")
    # A Gaussian filter: a box one brings 24 pixels down unevenly.
    convert "$picture" -background '#808080' -alpha remove -alpha off -filter Gaussian \
        -resize '16x16!' "PNG24:$a"
    convert "$reference" -background '#808080' -alpha remove -alpha off -filter Gaussian \
        -resize '16x16!' "PNG24:$b"
    distance=$(compare -metric RMSE "$a" "$b" null: 2>&1 | sed -n 's/.*(\(.*\)).*/\1/p') || true
    rm -f "$a" "$b"
    if [ -z "$distance" ] || ! awk -v d="$distance" 'BEGIN { exit !(d < 0.04) }'; then
        echo "$picture is another drawing than $reference (${distance:-not compared} apart)"
        return 1
    fi
}
