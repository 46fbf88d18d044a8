#!/usr/bin/env bash
# Builds the Debian package: sets up the machine, makes a release build with
# prefix /usr in build-release and prints the path of the .deb.
# Extra arguments go to the configure step (e.g. -DBELVANO_WEB_URL=...);
# BELVANO_BUILD_DIR picks another build folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BELVANO_BUILD_DIR:-$root/build-release}
bash "$root/scripts/setup.sh" package
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DBELVANO_BUILD_TESTS=OFF -DCMAKE_INSTALL_PREFIX=/usr "$@"
cmake --build "$build"
rm -f "$build"/belvano_*.deb
(cd "$build" && cpack -G DEB)
ls "$build"/belvano_*.deb
