#!/usr/bin/env bash
# Debian's 32-bit Wine (wine32:i386) in a root of its own, so that the
# machine's dpkg and Wine stay as they are: the 32-bit Windows programs run
# there, natively, while Xvfb and every other tool stay the machine's.
#   wine32root.sh can-run          exits 0 when this kernel starts 32-bit
#                                  programs; otherwise prints why not, exits 1
#   wine32root.sh make             makes the root (once: a stamp names its
#                                  packages), prints its folder
#   wine32root.sh run CMD [ARG]... runs CMD inside it, in this folder, with
#                                  this environment
#   wine32root.sh dir              prints the root's folder: the machine sees
#                                  the files a program inside opens under it
# The root is $BELVANO_WINE32_ROOT, or belvano/wine32-root in the user's cache
# folder. Inside, /proc, /sys, /dev and /tmp (the X server's socket, Wine's
# server socket) are the machine's, as is the clone this script is in (every
# path a test names lies there) and the fonts, so that the faces a test links
# are the ones Wine finds. Processes share the machine's process table: one
# Wine server serves the programs run inside and the scripts outside that
# wait for them. Root runs it directly; any other user through a user
# namespace of its own, in which they are root over their own files only.
set -euo pipefail
here=$(CDPATH= cd -- "$(dirname -- "$0")" && pwd)
clone=$(cd "$here/../.." && pwd)
dir=${BELVANO_WINE32_ROOT:-${XDG_CACHE_HOME:-$HOME/.cache}/belvano/wine32-root}

# Wine for both kinds of program (a win64 prefix runs 32-bit programs with
# both loaders), and the libraries Wine only recommends but needs to draw
# windows and text, for both architectures.
packages() {
    local lib libs="libfreetype6 libfontconfig1 libx11-6 libxext6 libxrender1 libxrandr2 libxi6
        libxcursor1 libxfixes3 libxinerama1 libxcomposite1 libgnutls30"
    printf '%s\n' wine wine64 wine32:i386 fonts-wine
    for lib in $libs; do
        printf '%s\n' "$lib" "$lib:i386"
    done
}

# The smallest 32-bit Linux program: exit(0) through int 0x80. A kernel
# built without 32-bit support, or booted with ia32_emulation=0, refuses it.
can-run() {
    local probe status=0
    probe=$(mktemp "${TMPDIR:-/tmp}/belvano-i386.XXXXXX")
    python3 - "$probe" <<'PY'
import struct, sys
code = bytes([0x31, 0xDB, 0xB8, 0x01, 0, 0, 0, 0xCD, 0x80])  # xor ebx,ebx; mov eax,1; int 0x80
base, start = 0x08048000, 52 + 32
header = (b"\x7fELF\x01\x01\x01" + bytes(9)
          + struct.pack("<HHIIIIIHHHHHH", 2, 3, 1, base + start, 52, 0, 0, 52, 32, 1, 0, 0, 0))
segment = struct.pack("<IIIIIIII", 1, 0, base, base, start + len(code), start + len(code), 5, 0x1000)
open(sys.argv[1], "wb").write(header + segment + code)
PY
    chmod +x "$probe"
    "$probe" 2>/dev/null || status=$?
    rm -f "$probe"
    if [ "$status" -ne 0 ]; then
        echo "this kernel does not start 32-bit programs (a minimal i386 program gave status $status)"
        return 1
    fi
}

# Runs "$@" as root of a mount namespace: root itself, or anyone else in a
# user namespace of their own that maps their subordinate IDs too, which own
# the root's files when they made it.
as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        unshare --mount --propagation private -- "$@"
    else
        unshare --user --map-root-user --map-auto --mount --propagation private -- "$@"
    fi
}

make() {
    local stamp want
    want=$(packages | sort | tr '\n' ' ')
    stamp=$dir/.belvano-packages
    if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$want" ]; then
        echo "$dir"
        return 0
    fi
    # Made by anyone else, the root's files belong to the user's subordinate
    # IDs: only a namespace that maps them may remove them.
    local mode=root remove=(rm -rf)
    if [ "$(id -u)" -ne 0 ]; then
        mode=unshare
        remove=(unshare --map-root-user --map-auto rm -rf)
    fi
    "${remove[@]}" "$dir" "$dir.new"
    mkdir -p "$(dirname "$dir")"
    # The machine's own package sources; the lists are emptied at the end. A
    # download that breaks off is tried again rather than failing the run.
    mmdebstrap --quiet --mode="$mode" --variant=apt --architectures=amd64,i386 \
        --aptopt='Acquire::Retries "3"' \
        --include="$(packages | paste -sd,)" \
        --customize-hook="echo '$want' >\"\$1/.belvano-packages\"" bookworm "$dir.new" >&2
    mv "$dir.new" "$dir"
    echo "$dir"
}

run() {
    [ -f "$dir/.belvano-packages" ] || {
        echo "no 32-bit Wine root in $dir: run '$0 make' first" >&2
        exit 1
    }
    as_root bash -c '
        set -e
        dir=$1 clone=$2 work=$3
        shift 3
        for d in /proc /sys /dev /tmp "$clone"; do
            mkdir -p "$dir$d"
            mount --rbind "$d" "$dir$d"
        done
        for d in /usr/share/fonts /etc/fonts; do
            [ -d "$d" ] && mount --rbind -o ro "$d" "$dir$d"
        done
        exec chroot "$dir" /bin/sh -c "cd \"\$0\" && exec \"\$@\"" "$work" "$@"
    ' bash "$dir" "$clone" "$PWD" "$@"
}

case ${1:-} in
can-run | make)
    "$1"
    ;;
dir)
    echo "$dir"
    ;;
run)
    shift
    [ $# -gt 0 ] || exec "$0"
    run "$@"
    ;;
*)
    echo "usage: wine32root.sh can-run | make | dir | run CMD [ARG]..." >&2
    exit 2
    ;;
esac
