#!/usr/bin/env bash
# Builds the product web site with its downloads, all from this checkout in
# one run, ready to publish:
#   build-release/belvano_<version>_amd64.deb       the Debian package (package preset)
#   build-windows/belvano-<version>-x64-setup.exe   the 64-bit Windows installer (windows-x64)
#   build-windows/belvano-<version>-x64-portable.zip  the program and help file to unpack anywhere
#   build-windows-x86/belvano-<version>-x86-setup.exe, ...-x86-portable.zip  the 32-bit ones (windows-x86)
#   build-downloads/   the five, and COMMIT: the commit they were built from
#   build-web/site/    the site, its home page listing them with size and SHA-256
# Each file is deleted before it is built and the folder is emptied before it
# is filled, so nothing from another commit is offered; the site build checks
# COMMIT against its own tree. A tree with changes not committed is built,
# and the page says so. Extra arguments go to the program's configure steps,
# e.g. -DBELVANO_WEB_URL=https://www.example.com/belvano/ (the site takes the
# package build's address). Needs what `scripts/setup.sh test` installs.
# The files are the same, byte for byte, whoever builds the same commit, in
# whatever folder: docs/reproducible.md says how to check a download.
set -euo pipefail
root=$(CDPATH= cd -- "$(dirname -- "$0")/.." && pwd)
cd "$root"
# Wine and NSIS name files in the locale's character set.
export LC_ALL=C.UTF-8

fail() {
    echo "release: $*" >&2
    exit 1
}
one() {
    [ $# -eq 1 ] && [ -f "$1" ] || fail "expected one file, found: $*"
    echo "$1"
}

commit=$(cmake -P cmake/sourcecommit.cmake) || fail "not a git checkout"
# Rebuilding a commit gives the same bytes (scripts/check-reproducible.sh
# checks it): what stamps a time takes the commit's, unless the caller set one.
SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}
export SOURCE_DATE_EPOCH
echo "== release of $commit"
case $commit in
*-dirty) echo "release: the tree has changes not committed; the page will say so" >&2 ;;
esac

echo "== Debian package"
bash scripts/package.sh "$@" # removes the old package first
deb=$(one build-release/belvano_*.deb)

installers=()
for arch in x64 x86; do
    echo "== Windows installer and portable zip, $arch"
    build=build-windows
    [ "$arch" = x64 ] || build=build-windows-x86
    cmake --preset "windows-$arch" "$@" >/dev/null
    rm -f "$build"/belvano-*-setup.exe "$build"/belvano-*-portable.zip
    cmake --build --preset "windows-$arch" --target belvano_installer belvano_portable
    installers+=("$(one "$build"/belvano-*-"$arch"-setup.exe)")
    installers+=("$(one "$build"/belvano-*-"$arch"-portable.zip)")
done

[ "$(cmake -P cmake/sourcecommit.cmake)" = "$commit" ] ||
    fail "the tree changed while building ($commit at the start); run again"
bash scripts/gather-downloads.sh build-downloads "${installers[@]}" "$deb"

echo "== the site"
BELVANO_DOWNLOADS_DIR=$root/build-downloads bash scripts/build-web.sh build-release
echo "ready to publish: $root/build-web/site/"
