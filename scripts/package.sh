#!/usr/bin/env bash
# Builds the Debian package: sets up the machine, makes a release build with
# prefix /usr in build-release (the package preset) and prints the path of
# the .deb. Extra arguments go to the configure step (e.g.
# -DBELVANO_WEB_URL=...); BELVANO_BUILD_DIR picks another build folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BELVANO_BUILD_DIR:-$root/build-release}
bash "$root/scripts/setup.sh" package
(cd "$root" && cmake --preset package -B "$build" "$@")
cmake --build "$build" -j "${BELVANO_JOBS:-2}"
rm -f "$build"/belvano_*.deb
(cd "$build" && cpack -G DEB)
ls "$build"/belvano_*.deb
