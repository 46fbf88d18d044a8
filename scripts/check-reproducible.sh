#!/usr/bin/env bash
# Checks that scripts/release.sh rebuilds this commit bit for bit: builds the
# release twice and compares every file the two builds made, in
#   build-downloads/   the package, the installers, whatever else is offered
#   build-web/site/    every file of the site
#   build-windows*/win32/belvano.exe, */help/belvano.chm, build-release/help/belvano.chm
#                      the programs and help files inside those
# The second build is always a fresh clone of the commit in a deeper folder of
# another name, with spaces in its path, made later, with umask 077, another time zone and, as root
# where unshare works, another host name. The first is
#   (default)  another fresh clone, in a folder of its own, umask 022, UTC;
#   --here     this checkout's own release, reusing its build folders (what
#              scripts/test.sh built): half the work. Needs a tree with no
#              changes not committed, else it falls back to a clone.
# Only committed files are built: the clones take the commit, not the tree.
# On a difference it says what differs (diffoscope where installed, else the
# first differing bytes), keeps both builds and exits 1.
# Usage: check-reproducible.sh [--here] [WORK_DIR]   (WORK_DIR: build-repro)
set -euo pipefail
root=$(CDPATH= cd -- "$(dirname -- "$0")/.." && pwd)

fail() {
    echo "check-reproducible: $*" >&2
    exit 1
}
here=0
if [ "${1:-}" = --here ]; then
    here=1
    shift
fi
case $# in
0) ;;
1) [ "${1#-}" = "$1" ] || fail "usage: check-reproducible.sh [--here] [WORK_DIR]" ;;
*) fail "usage: check-reproducible.sh [--here] [WORK_DIR]" ;;
esac
work=${1:-$root/build-repro}
mkdir -p "$work"
work=$(CDPATH= cd -- "$work" && pwd)

commit=$(git -C "$root" rev-parse --verify HEAD) || fail "$root is not a git checkout"
if [ -n "$(git -C "$root" status --porcelain)" ]; then
    echo "check-reproducible: the tree has changes not committed; they are not checked," \
        "the clones build $commit" >&2
    if [ $here -eq 1 ]; then
        echo "check-reproducible: --here needs a clean tree: building two clones instead" >&2
        here=0
    fi
fi
# The builds take their times from the commit, not from the caller.
unset SOURCE_DATE_EPOCH

clone() {
    local dir=$1
    rm -rf "$dir"
    mkdir -p "$(dirname "$dir")"
    git clone -q --no-checkout "$root" "$dir"
    # A detached HEAD is on no branch the clone took.
    git -C "$dir" cat-file -e "$commit^{commit}" 2>/dev/null || git -C "$dir" fetch -q "$root" "$commit"
    git -C "$dir" checkout -q --detach "$commit"
}

# build DIR LOG UMASK TZ HOST: scripts/release.sh in DIR, its output in LOG
# (outside the tree, which must stay clean).
build() {
    local dir=$1 log=$2 mask=$3 zone=$4 host=$5 start=$SECONDS
    echo "== release in $dir (umask $mask, TZ=$zone${host:+, host name $host})"
    local run=(bash scripts/release.sh)
    if [ -n "$host" ]; then
        run=(unshare --uts sh -c 'hostname "$0" && exec "$@"' "$host" "${run[@]}")
    fi
    if ! (cd "$dir" && umask "$mask" && TZ=$zone "${run[@]}") >"$log" 2>&1; then
        tail -n 30 "$log" >&2
        fail "the release build in $dir failed (log: $log)"
    fi
    echo "   $((SECONDS - start)) s"
}

# The files a release made, relative to its tree, one a line, sorted.
outputs() {
    (
        cd "$1"
        find build-downloads build-web/site -type f
        for file in build-windows/win32/belvano.exe build-windows-x86/win32/belvano.exe \
            build-windows/help/belvano.chm build-windows-x86/help/belvano.chm \
            build-release/help/belvano.chm; do
            [ -f "$file" ] || fail "the release in $1 made no $file"
            echo "$file"
        done
    ) | LC_ALL=C sort
}

# A second host name only where this may set one without touching the machine's.
host=""
if [ "$(id -u)" -eq 0 ] && unshare --uts true 2>/dev/null; then
    host=belvano-rebuild-$$
else
    echo "check-reproducible: cannot set a host name of its own (root and unshare --uts" \
        "needed): both builds run on $(hostname)" >&2
fi

start=$SECONDS
if [ $here -eq 1 ]; then
    first=$root
else
    first=$work/first/belvano
    clone "$first"
fi
build "$first" "$work/first.log" 022 UTC0 ""
# Deeper, another name holding spaces (so every product is also shown to build
# from such a path), later, and another umask, time zone and host.
second="$work/2nd/a/much/deeper/second copy/belvano rebuilt"
clone "$second"
build "$second" "$work/second.log" 077 "<+14>-14" "$host"

outputs "$first" >"$work/first.list"
outputs "$second" >"$work/second.list"
if ! cmp -s "$work/first.list" "$work/second.list"; then
    echo "the builds made different files (< $first, > $second):"
    diff "$work/first.list" "$work/second.list" | grep '^[<>]' || true
    fail "not reproducible"
fi

differ=0
while read -r file; do
    if cmp -s "$first/$file" "$second/$file"; then
        printf 'same     %10d  %s\n' "$(stat -c %s "$first/$file")" "$file"
        continue
    fi
    differ=$((differ + 1))
    printf 'DIFFERS  %10d  %s\n' "$(stat -c %s "$first/$file")" "$file"
    if command -v diffoscope >/dev/null; then
        diffoscope --no-progress --text - "$first/$file" "$second/$file" | head -n 80 || true
    else
        echo "  $(cmp -l "$first/$file" "$second/$file" 2>/dev/null | wc -l) bytes differ; the first (offset, octal values):"
        cmp -l "$first/$file" "$second/$file" 2>&1 | head -n 10 | sed 's/^/  /'
    fi
done <"$work/first.list"

total=$(wc -l <"$work/first.list")
echo "commit $commit: $total files compared, $differ differ ($((SECONDS - start)) s)"
[ $differ -eq 0 ] || fail "not reproducible; both builds kept: $first and $second"
rm -rf "$work/first" "$work/2nd"
echo "reproducible: the same bytes from both builds"
