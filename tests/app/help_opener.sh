#!/usr/bin/env bash
# Help > Content of the real binary with a recording xdg-open first on PATH:
# what reaches the opener are the help file's own bytes, whatever the folder
# is called (one not valid UTF-8 included), and the desktop's opener starts
# with SIGPIPE at its default. A copy outside the install folder never opens
# a file planted in ../share/belvano from it, and the program itself is never
# handed over as its help file: both show the help warning instead.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
work=$(mktemp -d)
trap 'stop_x; rm -rf "$work"' EXIT
HINT='系统提示System Hint'

mkdir "$work/opener"
cat >"$work/opener/xdg-open" <<'OPENER'
#!/bin/bash
grep '^SigIgn:' /proc/$$/status >"$RECORD.sigign"
printf '%s' "$1" >"$RECORD.tmp"
mv "$RECORD.tmp" "$RECORD"
OPENER
chmod +x "$work/opener/xdg-open"
export PATH="$work/opener:$PATH" RECORD="$work/opened"
unset XDG_CURRENT_DESKTOP DESKTOP_SESSION KDE_FULL_SESSION GNOME_DESKTOP_SESSION_ID
start_x

# content PROGRAM: chooses Help > Content through the keyboard.
content() {
    rm -f "$RECORD" "$RECORD.sigign"
    start_app "$1"
    focus
    xdotool key alt+h
    "$XWIN" popup 10 >/dev/null || fail "the Help menu did not open"
    xdotool key c
}

# A file URL's path as bytes, %XX decoded.
url_path() {
    local path=${1#file://}
    printf '%b' "${path//%/\\x}"
}

# Opens: the file's own bytes reach the opener, and no box.
cases_open=(
    "$(printf 'latin1-\xe9\xe8-folder')" # not valid UTF-8
    "波动 计算;\$(touch pwned)"
)
for folder in "${cases_open[@]}"; do
    mkdir -p "$work/$folder"
    cp "$BELVANO" "$work/$folder/belvano"
    printf 'ITSF' >"$work/$folder/belvano.chm"
    content "$work/$folder/belvano"
    for _ in $(seq 200); do
        [ -e "$RECORD" ] && break
        "$XWIN" wait "$HINT" 0.05 >/dev/null 2>&1 && fail "$folder: the help warning appeared"
    done
    [ -e "$RECORD" ] || fail "$folder: the opener was not called"
    printf '%s' "$work/$folder/belvano.chm" >"$work/expected"
    url_path "$(cat "$RECORD")" >"$work/got"
    cmp -s "$work/expected" "$work/got" ||
        fail "$folder: the opener got $(cat "$RECORD"), naming $(od -c "$work/got" | head -3)"
    mask=$(awk '{print $2}' "$RECORD.sigign")
    (((0x$mask & (1 << 12)) == 0)) || fail "the opener started with SIGPIPE ignored ($mask)"
    close_app
done
[ ! -e pwned ] && [ ! -e "$work/pwned" ] || fail "a command in the folder name was run"

# Warns: a copy in <dir>/app with a file planted in <dir>/share/belvano, and a
# copy of the program named belvano.chm.
mkdir -p "$work/tmp/app" "$work/tmp/share/belvano" "$work/self"
cp "$BELVANO" "$work/tmp/app/belvano"
printf '<html>planted</html>' >"$work/tmp/share/belvano/belvano.chm"
cp "$BELVANO" "$work/self/belvano.chm"
for program in "$work/tmp/app/belvano" "$work/self/belvano.chm"; do
    content "$program"
    hint=$("$XWIN" wait "$HINT" 10) || fail "$program: no help warning"
    [ ! -e "$RECORD" ] || fail "$program: the opener was given $(cat "$RECORD")"
    "$XWIN" close "$hint"
    xs_wait_gone "$hint" || fail "the help warning did not close"
    close_app
    [ ! -e "$RECORD" ] || fail "$program: the opener was given $(cat "$RECORD")"
done
echo "help opener: ok"
