#!/usr/bin/env bash
# The language choice survives a restart, with the real binary copied under a
# new name into an empty folder: the first run creates "<name>.ini" with the
# two lines; English chosen through the menu is stored as 0 and shown by the
# check mark of the next run.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
work=$(mktemp -d)
cp "$BELVANO" "$work/wellenrechner"
ini="$work/wellenrechner.ini"
start_x

# Opens the Set menu, saves a picture of it to $1 once it is drawn (two
# pictures in a row alike and not blank), and leaves it open.
shoot_set_menu() {
    focus
    xdotool key alt+s
    local popup
    popup=$("$XWIN" popup 10) || fail "the Set menu did not open"
    xs_wait_drawn "$popup"
    import -window "$popup" "$1"
}

# Mean brightness of the check-mark column of menu row $2 (0 or 1) in picture $1.
check_column() {
    local height row_h
    height=$(identify -format '%h' "$1")
    row_h=$((height / 2))
    convert "$1" -crop "22x$((row_h - 4))+2+$(($2 * row_h + 2))" -colorspace Gray -format '%[fx:mean]' info:
}

# First run: no file yet, Chinese recorded.
start_app "$work/wellenrechner"
close_app
[ "$(cat "$ini")" = $'[Setting]\nbChinese=1' ] || fail "first file: $(cat -A "$ini")"

# Second run: the menu shows Chinese; choose English.
start_app "$work/wellenrechner"
shoot_set_menu "$work/menu-chinese.png"
xdotool key e
"$XWIN" nopopup 10 || fail "the Set menu did not close"
close_app
grep -qx 'bChinese=0' "$ini" || fail "English not stored: $(cat -A "$ini")"
[ "$(wc -l <"$ini")" -eq 2 ] || fail "file grew: $(cat -A "$ini")"

# Third run: the check mark has moved from the first row to the second.
start_app "$work/wellenrechner"
shoot_set_menu "$work/menu-english.png"
xdotool key Escape
close_app
c0=$(check_column "$work/menu-chinese.png" 0); c1=$(check_column "$work/menu-chinese.png" 1)
e0=$(check_column "$work/menu-english.png" 0); e1=$(check_column "$work/menu-english.png" 1)
# The first row may be highlighted as the menu opens by keyboard, so each row
# is compared between the two runs: darker where it carries the check mark.
awk -v c0="$c0" -v c1="$c1" -v e0="$e0" -v e1="$e1" 'BEGIN { exit !(c0 < e0 - 0.02 && e1 < c1 - 0.02) }' ||
    fail "check marks: Chinese run $c0/$c1, English run $e0/$e1"
grep -qx 'bChinese=0' "$ini" || fail "third run changed the choice"
rm -rf "$work"
echo "language choice: ok"
