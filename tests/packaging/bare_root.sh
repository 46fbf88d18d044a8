# Steps of the tests that install the Debian package on a minimal Debian 12
# root and run the installed program there, against an X server started outside.
# Source it, then call the steps in order:
#   bare_init                 needs root and the tools; work folder, cleanup trap
#   bare_make_root [PKGS...]  a copy of the run's one root (BARE_BASE, made
#                             by bare_root_base.sh), PKGS installed inside
#   bare_install_deb DEB [apt-get options...]   apt-get install ./DEB inside
#   bare_start_display [WM...]  Xvfb outside (tests/xsession.sh), whose socket
#                             the root sees; with WM, that window manager runs
#                             inside and this returns once it has claimed the screen
#   bare_run_program CMD...   starts CMD inside, waits for the main window (WIN)
#   bare_screenshot FILE      keeps a picture of the window
#   bare_close_program        the close box; expects status 0
# bare_in CMD... runs a command inside the root; bare_timed LABEL CMD... prints
# how long a step took. Everything mounted or started is undone on exit.
# Needs: XWIN (tests/app/xwin, run outside).

. "$(dirname "${BASH_SOURCE[0]}")/../xsession.sh"

BARE_TITLE='波动计算器Belvano'
BARE_SUITE=bookworm

bare_fail() {
    echo "FAIL: $*" >&2
    exit 1
}

bare_init() {
    [ "$(id -u)" -eq 0 ] || bare_fail "unpacking a root and chroot into it needs root"
    local tool
    for tool in tar chroot mount umount mountpoint Xvfb xprop xdotool import "$XWIN"; do
        command -v "$tool" >/dev/null ||
            bare_fail "$tool is missing (scripts/setup.sh installs what this test needs)"
    done
    BARE_WORK=$(mktemp -d "${TMPDIR:-/tmp}/belvano-bare.XXXXXX")
    BARE_ROOT=$BARE_WORK/root
    BARE_MOUNTS=()
    BARE_START=$SECONDS
    trap bare_cleanup EXIT
    export DEBIAN_FRONTEND=noninteractive
}

# bare_timed LABEL CMD...: runs CMD, then prints its time.
bare_timed() {
    local label=$1 start=$SECONDS
    shift
    "$@"
    echo "time: $label $((SECONDS - start)) s"
}

# The machine's own apt configuration and sources: no mirror is named here.
# bare_debootstrap OUT: mmdebstrap --variant=apt bookworm into OUT (a folder,
# or a .tar file).
bare_debootstrap() {
    local log
    log=$(mktemp "${TMPDIR:-/tmp}/belvano-mmdebstrap.XXXXXX")
    mmdebstrap --variant=apt --dpkgopt=force-unsafe-io "$BARE_SUITE" "$1" >"$log" 2>&1 ||
        { cat "$log"; rm -f "$log"; bare_fail "mmdebstrap failed"; }
    rm -f "$log"
}

# Every test of a run starts from the same minimal root, made once
# (BARE_BASE, a tar file) and unpacked here.
bare_make_root() {
    [ -f "${BARE_BASE:-}" ] || bare_fail "no minimal root at '${BARE_BASE:-}' (bare_root_base.sh makes it)"
    mkdir -p "$BARE_ROOT"
    tar -C "$BARE_ROOT" --numeric-owner -xpf "$BARE_BASE" || bare_fail "cannot unpack $BARE_BASE"
    bare_mount proc -t proc proc
    bare_mount sys --rbind /sys
    bare_mount dev --rbind /dev
    mkdir -p "$BARE_ROOT/tmp/.X11-unix"
    bare_mount tmp/.X11-unix --bind /tmp/.X11-unix
    # mmdebstrap empties the package lists at its end.
    bare_apt update || bare_fail "apt-get update inside the root failed"
    [ $# -eq 0 ] || bare_apt install --no-install-recommends "$@" ||
        bare_fail "apt-get install $* inside the root failed"
}

# bare_mount TARGET MOUNT-ARGS...: TARGET is inside the root; undone on exit.
bare_mount() {
    local target=$BARE_ROOT/$1
    shift
    mkdir -p "$target"
    mount "$@" "$target" || bare_fail "cannot mount $target"
    BARE_MOUNTS+=("$target")
    # A recursive bind must not carry unmounts back to the machine's own tree.
    mount --make-rslave "$target"
}

bare_in() {
    chroot "$BARE_ROOT" "$@"
}

# bare_apt ARGS...: apt-get inside, in /tmp, where bare_install_deb puts packages.
bare_apt() {
    bare_in env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive \
        sh -c 'cd /tmp && exec apt-get -y -q -o DPkg::Options::=--force-unsafe-io "$@"' sh "$@" \
        >>"$BARE_WORK/apt.log" 2>&1 || { cat "$BARE_WORK/apt.log"; return 1; }
}

# bare_install_deb DEB [apt-get options...]: the file itself, so apt resolves
# what its control fields name, as a user installing it would.
bare_install_deb() {
    local deb=$1 name
    shift
    name=$(basename "$deb")
    cp "$deb" "$BARE_ROOT/tmp/$name"
    bare_apt install "$@" "./$name" ||
        bare_fail "apt-get install ./$name failed inside the root"
    rm -f "$BARE_ROOT/tmp/$name"
}

bare_start_display() {
    XS_LOGS=$BARE_WORK # read by xs_start
    xs_start
    [ $# -eq 0 ] || xs_start_wm chroot "$BARE_ROOT" env -i HOME=/root \
        PATH=/usr/sbin:/usr/bin:/sbin:/bin DISPLAY="$DISPLAY" "$@"
}

# bare_run_program CMD...: root's login environment inside the root, nothing
# of this shell's; stderr goes to $BARE_WORK/program.err.
bare_run_program() {
    bare_in install -d -m 700 /run/user/0
    (
        exec </dev/null 2>"$BARE_WORK/program.err"
        bare_in env -i HOME=/root USER=root LOGNAME=root PATH=/usr/sbin:/usr/bin:/sbin:/bin \
            XDG_RUNTIME_DIR=/run/user/0 DISPLAY="$DISPLAY" LANG=C.UTF-8 \
            sh -c 'cd && exec "$@"' sh "$@"
    ) &
    BARE_APP_PID=$!
    WIN=$(xs_wait_window "$BARE_TITLE" 30) || {
        cat "$BARE_WORK/program.err"
        bare_fail "the main window did not appear"
    }
}

# bare_screenshot FILE [WINDOW]: the main window unless told otherwise.
bare_screenshot() {
    mkdir -p "$(dirname "$1")"
    xs_wait_drawn "${2:-$WIN}"
    import -window "${2:-$WIN}" "$1" || bare_fail "screenshot failed"
    echo "screenshot: $1"
}

bare_close_program() {
    "$XWIN" close "$WIN"
    local status=0 pid=$BARE_APP_PID
    for _ in $(seq 400); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.05
    done
    kill -0 "$pid" 2>/dev/null && bare_fail "the program did not end within 20 s of its close box"
    wait "$pid" || status=$?
    BARE_APP_PID=
    [ -s "$BARE_WORK/program.err" ] && { echo "program's stderr:"; cat "$BARE_WORK/program.err"; }
    [ "$status" -eq 0 ] || bare_fail "the program ended with status $status"
}

bare_cleanup() {
    local status=$?
    # A job ended by a signal reports it through wait: that is no failure here,
    # and under set -e it would end the cleanup half-way.
    if [ -n "${BARE_APP_PID:-}" ]; then
        kill "$BARE_APP_PID" 2>/dev/null || true
        wait "$BARE_APP_PID" 2>/dev/null || true
    fi
    xs_stop
    # Anything still running inside holds the mounts.
    if [ -d "${BARE_ROOT:-}/proc" ]; then
        local link
        for link in /proc/[0-9]*/root; do
            [ "$(readlink "$link" 2>/dev/null)" = "$BARE_ROOT" ] || continue
            link=${link#/proc/}
            kill -9 "${link%/root}" 2>/dev/null || true
        done
    fi
    local i
    for ((i = ${#BARE_MOUNTS[@]} - 1; i >= 0; i--)); do
        umount -R "${BARE_MOUNTS[i]}" 2>/dev/null || umount -R -l "${BARE_MOUNTS[i]}" ||
            echo "warning: could not unmount ${BARE_MOUNTS[i]}" >&2
    done
    if [ -n "${BARE_WORK:-}" ]; then
        # Never delete through a mount that is still there: it would reach the
        # machine's /dev and X sockets.
        local left=0
        for ((i = 0; i < ${#BARE_MOUNTS[@]}; i++)); do
            mountpoint -q "${BARE_MOUNTS[i]}" && left=1
        done
        if [ "$left" -eq 1 ]; then
            echo "warning: mounts left under $BARE_WORK; not removing it" >&2
        else
            rm -rf --one-file-system "$BARE_WORK"
        fi
    fi
    [ -z "${BARE_START:-}" ] || echo "time: whole test $((SECONDS - BARE_START)) s"
    exit "$status"
}
