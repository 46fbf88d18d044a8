#!/usr/bin/env bash
# Packs the configured and built tree into a Debian package with CPack, in a
# folder of its own that is emptied first, so the tests that install it never
# pick up an older package.
# Usage: make_deb.sh BUILD_DIR OUT_DIR
set -euo pipefail
build=$1
out=$2

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# dpkg-shlibdeps works out the library dependencies; CPack calls file on
# every binary to find the ones to give it.
for tool in cpack dpkg-deb dpkg-shlibdeps file; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup.sh installs it)"
done
rm -rf "$out"
mkdir -p "$out"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 ||
    { cat "$out/cpack.log"; fail "cpack failed"; }
debs=("$out"/belvano_*_"$(dpkg --print-architecture)".deb)
[ -f "${debs[0]}" ] || { cat "$out/cpack.log"; fail "cpack made no belvano_*.deb"; }
[ ${#debs[@]} -eq 1 ] || fail "more than one package: ${debs[*]}"
echo "package: ${debs[0]}"
dpkg-deb -f "${debs[0]}" Package Version Depends Recommends
