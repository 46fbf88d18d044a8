#!/usr/bin/env bash
# Builds the product web site and the WebAssembly conformance driver with
# Debian's emscripten, through the wasm preset:
#   <out>/site/                the site, ready for any static host
#   <out>/numtext_driver.js    tests/calc/numtext_driver.cpp, run as `node <out>/numtext_driver.js`
# Usage: scripts/build-web.sh [BUILD_DIR]
#   The site is built for the BELVANO_WEB_URL cached in BUILD_DIR, a configured
#   build of the program (so both carry the same address); without one, for the
#   default in cmake/weburl.cmake. <out> is $BELVANO_WEB_BUILD, else build-web.
#   With BELVANO_DOWNLOADS_DIR set to a folder scripts/gather-downloads.sh
#   filled (scripts/release.sh does), the home page offers its files;
#   without it, none.
set -euo pipefail
root=$(CDPATH= cd -- "$(dirname -- "$0")/.." && pwd)
out=${BELVANO_WEB_BUILD:-$root/build-web}
mkdir -p "$out"
out=$(CDPATH= cd -- "$out" && pwd)

fail() {
    echo "build-web: $*" >&2
    exit 1
}
command -v emcc >/dev/null || fail "emcc not found (scripts/setup.sh installs emscripten)"

if [ $# -gt 0 ]; then
    build=$(CDPATH= cd -- "$1" && pwd) || fail "no build folder $1"
    url=$(cmake -DBELVANO_BUILD_DIR="$build" -P "$root/cmake/weburl.cmake")
else
    url=$(cmake -P "$root/cmake/weburl.cmake")
fi

# Debian's emcc runs its JavaScript tools with node; a node other than
# Debian's does not look in Debian's module folder for them.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

# The wasm preset (CMakePresets.json) in the chosen folder: the page's module
# and the site (target belvano_site), and the conformance driver, one file
# that node runs as it is.
downloads=""
if [ -n "${BELVANO_DOWNLOADS_DIR:-}" ]; then
    downloads=$(CDPATH= cd -- "$BELVANO_DOWNLOADS_DIR" && pwd) || fail "no folder $BELVANO_DOWNLOADS_DIR"
fi
(cd "$root" && cmake --preset wasm -B "$out" -DBELVANO_WEB_URL="$url" \
    -DBELVANO_DOWNLOADS_DIR="$downloads" >/dev/null)
cmake --build "$out" --target belvano_site numtext_driver -j "${BELVANO_JOBS:-$(nproc)}"

site=$out/site
echo "site for $url in $site"
(cd "$site" && find . -type f | sort | sed 's:^\./:  :')
echo "driver: node $out/numtext_driver.js"
