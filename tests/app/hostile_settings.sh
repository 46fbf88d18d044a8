#!/usr/bin/env bash
# Hostile settings files with the real binary. For each one the program starts,
# shows its window and ends with status 0 when its close box is pressed, and
# the file keeps every byte but the one value the program owns. A file that
# cannot be saved is reported in the error box and left exactly as it was.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
work=$(mktemp -d)
chmod 711 "$work" # the unprivileged case runs inside
start_x
# Kept when a case fails, for its input.
trap 'status=$?; stop_x; if [ $status -eq 0 ]; then rm -rf "$work"; else echo "kept $work" >&2; fi' EXIT

# A fresh folder holding a copy of the program; its settings file is $dir/belvano.ini.
new_case() {
    name=$1
    dir="$work/$name"
    mkdir "$dir"
    cp "$BELVANO" "$dir/belvano"
    ini="$dir/belvano.ini"
}

# Waits up to $2 seconds for process $1 to end; sets STATUS. Fails when it has not.
wait_exit() {
    local pid=$1 seconds=$2
    for _ in $(seq $((seconds * 20))); do
        if ! kill -0 "$pid" 2>/dev/null; then
            STATUS=0
            wait "$pid" || STATUS=$?
            return 0
        fi
        sleep 0.05
    done
    local box=''
    box=$("$XWIN" wait "$TITLE" 0.1 2>/dev/null) && "$XWIN" close "$box"
    kill "$pid" 2>/dev/null || true
    fail "$name: program did not end within ${seconds}s${box:+ (an error box was up)}"
}

# run ok|box [runner...]: starts the program, closes its window with the close
# box, dismisses the error box the save failure brings up when one is
# expected, and checks the exit status.
run() {
    local expect=$1
    shift
    "$@" "$dir/belvano" 2>"$work/$name.stderr" &
    APP_PID=$!
    WIN=$("$XWIN" wait "$TITLE" 20) || fail "$name: the main window did not appear"
    RUN_USER=$(ps -o user= -p "$APP_PID")
    "$XWIN" close "$WIN"
    if [ "$expect" = box ]; then
        # The box has the main window's title; the main window may still be up for a moment.
        local box
        box=$("$XWIN" wait "$TITLE" 20 "$WIN") || fail "$name: no error box"
        "$XWIN" close "$box"
    fi
    wait_exit "$APP_PID" 20
    APP_PID=
    [ "$STATUS" -eq 0 ] || fail "$name: exit status $STATUS"
    if [ "$expect" = box ]; then
        grep -qF "Unable to write to $ini" "$work/$name.stderr" ||
            fail "$name: no report on stderr: $(cat "$work/$name.stderr")"
    fi
    # An atomic save never leaves its temporary file behind.
    local stray
    stray=$(find "$work" -name '.belvano-*' -o -name '.belvano.ini.*' -o -name '.real.ini.*' -o -name '.missing.ini.*')
    [ -z "$stray" ] || fail "$name: temporary file left: $stray"
}

same() {
    cmp -s "$1" "$2" || fail "$name: $1 differs from what was expected: $(cmp "$1" "$2" 2>&1 || true)"
}

hex() {
    od -An -v -tx1 | tr -d ' \n'
}

# Random bytes without a [Setting] section: the old bytes are an unchanged
# prefix, followed by the section, on a line of its own.
new_case random_bytes
head -c 4096 /dev/urandom >"$ini"
cp "$ini" "$work/random_bytes.orig"
run ok
size=$(stat -c %s "$work/random_bytes.orig")
cmp -s -n "$size" "$work/random_bytes.orig" "$ini" || fail "$name: the old bytes changed"
added=$(tail -c +$((size + 1)) "$ini" | hex)
last=$(tail -c 1 "$work/random_bytes.orig" | hex)
section=5b53657474696e675d # "[Setting]"
value=624368696e6573653d31 # "bChinese=1"
sep=${added%%"$section"*}
rest=${added#"$sep"}
# The section starts a line of its own with no blank line before it (a last
# "\r" is completed), and every line added ends in this system's line break.
case "$last/$sep/$rest" in
"0a//${section}0a${value}0a" | "0d/0a/${section}0a${value}0a") ;;
0a/* | 0d/*) fail "$name: added $added after a last byte $last" ;;
"$last/0a/${section}0a${value}0a") ;;
*) fail "$name: added $added after a last byte $last" ;;
esac

# Ten megabytes of random text with the section in the middle: only the value changes.
new_case big_text
head -c 7864320 /dev/urandom | base64 -w 76 >"$work/text"
head -n 70000 "$work/text" >"$work/part1"
tail -n +70001 "$work/text" >"$work/part2"
cat "$work/part1" <(printf '[Setting]\nbChinese=junk\n') "$work/part2" >"$ini"
run ok
cat "$work/part1" <(printf '[Setting]\nbChinese=1\n') "$work/part2" >"$work/expected"
same "$ini" "$work/expected"
rm "$work/text" "$work/part1" "$work/part2" "$work/expected"

# NUL bytes are bytes of their lines; a NUL in the value makes it no number.
new_case nul_bytes
printf 'a\0b\n[Other]\nk=\0v\n[Setting]\nbChinese=\0 0\nafter=1\0\n' >"$ini"
run ok
printf 'a\0b\n[Other]\nk=\0v\n[Setting]\nbChinese=1\nafter=1\0\n' >"$work/expected"
same "$ini" "$work/expected"

# 100 KB lines: the value is read as its first 2047 bytes, all zeros, so the
# choice is English, written back over the whole long value.
new_case long_line
x=$(head -c 102400 /dev/zero | tr '\0' x)
zeros=$(head -c 102400 /dev/zero | tr '\0' 0)
printf '[Setting]\r\nnote=%s\r\nbChinese=%s\r\n' "$x" "$zeros" >"$ini"
run ok
printf '[Setting]\r\nnote=%s\r\nbChinese=0\r\n' "$x" >"$work/expected"
same "$ini" "$work/expected"

# A link to a file elsewhere stays a link; its target gets the edit and keeps its mode.
new_case symlink
mkdir "$work/elsewhere"
printf '; shared\n[Setting]\nbChinese=junk\n[Other]\nkey=value\n' >"$work/elsewhere/real.ini"
chmod 640 "$work/elsewhere/real.ini"
ln -s "$work/elsewhere/real.ini" "$ini"
run ok
[ -L "$ini" ] && [ "$(readlink "$ini")" = "$work/elsewhere/real.ini" ] ||
    fail "$name: the link was replaced"
printf '; shared\n[Setting]\nbChinese=1\n[Other]\nkey=value\n' >"$work/expected"
same "$work/elsewhere/real.ini" "$work/expected"
[ "$(stat -c %a "$work/elsewhere/real.ini")" = 640 ] || fail "$name: the target's mode changed"

# A link to nothing stays a link, and the file it names is created.
new_case dangling_link
mkdir "$work/nowhere"
ln -s ../nowhere/missing.ini "$ini"
run ok
[ -L "$ini" ] && [ "$(readlink "$ini")" = ../nowhere/missing.ini ] ||
    fail "$name: the link was replaced"
printf '[Setting]\nbChinese=1\n' >"$work/expected"
same "$work/nowhere/missing.ini" "$work/expected"

# A folder in its place cannot be saved: reported, and the folder is untouched.
new_case folder
mkdir "$ini"
printf 'inside\n' >"$ini/file"
run box
[ -d "$ini" ] && [ "$(ls -A "$ini")" = file ] && [ "$(cat "$ini/file")" = inside ] ||
    fail "$name: the folder changed"

# Special files are never read nor replaced, so nothing can block or fill
# memory: a FIFO (no writer), a link that leads to itself, a file too big to be
# a settings file (sparse, 65 MB, holding a valid value).
new_case fifo
mkfifo "$ini"
run box
[ -p "$ini" ] || fail "$name: the FIFO was replaced"

new_case link_loop
ln -s belvano.ini "$ini"
run box
[ "$(readlink "$ini")" = belvano.ini ] || fail "$name: the link was replaced"

new_case oversized
printf '[Setting]\nbChinese=0\n' >"$ini"
truncate -s 65M "$ini"
cp --sparse=always "$ini" "$work/expected"
run box
same "$ini" "$work/expected"
rm "$work/expected"

# A file the user may not read, owned by someone else, in the user's own
# folder: it reads as missing (Chinese), and the save fails and is reported
# rather than replacing it. Root reads everything, so the program runs as nobody.
new_case unreadable
printf '[Setting]\nbChinese=0\n' >"$ini"
cp "$ini" "$work/expected"
chmod 000 "$ini"
runner=()
if [ "$(id -u)" -eq 0 ]; then
    chown nobody:nogroup "$dir" "$dir/belvano"
    runner=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
run box "${runner[@]}"
same "$ini" "$work/expected"
[ "$(id -u)" -ne 0 ] || [ "$RUN_USER" = nobody ] || fail "$name: ran as $RUN_USER"
[ "$(stat -c '%a %u' "$ini")" = "0 $(id -u)" ] || fail "$name: mode or owner changed"
[ "$(ls -A "$dir" | tr '\n' ' ')" = "belvano belvano.ini " ] || fail "$name: $(ls -A "$dir")"

echo "hostile settings: ok"
