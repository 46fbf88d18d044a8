#!/usr/bin/env bash
# A new user's first command on a minimal Debian 12 root: `bash scripts/run.sh`
# from a copy of the source tree installs what it needs, builds, and shows the
# main window; none of the tests' heavy tools (Wine, Chromium, emscripten,
# MinGW-w64, clang, mmdebstrap) gets installed. Prints the download size of
# what it installs. Needs root, XWIN, SOURCE (the source tree to copy), SHOT.
set -euo pipefail
. "$(dirname "$0")/bare_root.sh"

bare_init
bare_timed "the root" bare_make_root

# The source tree as a clone has it: no build folders, no repository data.
mkdir -p "$BARE_ROOT/src"
tar -C "$SOURCE" --exclude='./build*' --exclude=./.git --exclude=./.cache -cf - . |
    tar -C "$BARE_ROOT/src" -xf -

# What run.sh is about to fetch, from the root's own view of the archive.
sizes=$(bare_in sh -c 'apt-get install --no-install-recommends --print-uris -qq \
    $(bash /src/scripts/setup.sh --list run)' |
    awk "/^'/ {n++; s += \$3} END {printf \"%d packages, %.1f MB\", n, s / 1e6}")
echo "run.sh downloads: $sizes"

bare_start_display
bare_in install -d -m 700 /run/user/0
start=$SECONDS
(
    exec </dev/null >"$BARE_WORK/run.log" 2>&1
    bare_in env -i HOME=/root USER=root LOGNAME=root PATH=/usr/sbin:/usr/bin:/sbin:/bin \
        XDG_RUNTIME_DIR=/run/user/0 DISPLAY="$DISPLAY" LANG=C.UTF-8 \
        bash /src/scripts/run.sh
) &
BARE_APP_PID=$!
# Installing and building take minutes; the window is what counts.
WIN=$("$XWIN" wait "$BARE_TITLE" 1500) || {
    tail -n 60 "$BARE_WORK/run.log"
    bare_fail "run.sh showed no main window"
}
echo "time: run.sh to the window $((SECONDS - start)) s"
bare_screenshot "$SHOT"
bare_close_program

status=0
for heavy in wine wine64 chromium emscripten g++-mingw-w64-x86-64 clang mmdebstrap; do
    if bare_in dpkg-query -W -f='${Status}\n' "$heavy" 2>/dev/null | grep -q 'install ok installed'; then
        echo "FAIL: run.sh installed $heavy" >&2
        status=1
    fi
done
[ "$status" -eq 0 ] || exit 1
echo "bare root run.sh: ok"
