#!/usr/bin/env bash
# Gathers the files the web site offers into one folder, emptied first, with
# a file COMMIT naming this checkout's commit ("-dirty" when it has changes).
# The site build (-DBELVANO_DOWNLOADS_DIR=<folder>) lists them only when that
# is its own commit too. Run it right after building the files from this
# checkout, as scripts/release.sh does.
# Usage: gather-downloads.sh OUT_DIR FILE...
set -euo pipefail
root=$(CDPATH= cd -- "$(dirname -- "$0")/.." && pwd)

fail() {
    echo "gather-downloads: $*" >&2
    exit 1
}
[ $# -ge 2 ] || fail "usage: gather-downloads.sh OUT_DIR FILE..."
out=$1
shift
commit=$(cmake -P "$root/cmake/sourcecommit.cmake") || fail "no commit to name"
declare -A seen=()
for file in "$@"; do
    [ -f "$file" ] || fail "no file $file"
    name=$(basename "$file")
    [ -z "${seen[$name]:-}" ] || fail "two files named $name"
    seen[$name]=1
done
rm -rf "$out"
mkdir -p "$out"
cp "$@" "$out/"
echo "$commit" >"$out/COMMIT"
echo "downloads of $commit in $out:"
(CDPATH= cd -- "$out" && ls -l -- *)
