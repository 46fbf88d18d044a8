#!/usr/bin/env bash
# Builds the Debian package: sets up the machine, makes a release build with
# prefix /usr in build-release (the package preset) and prints the path of
# the .deb. Extra arguments go to the configure step (e.g.
# -DBELVANO_WEB_URL=...); BELVANO_BUILD_DIR picks another build folder.
set -euo pipefail
root=$(CDPATH= cd -- "$(dirname -- "$0")/.." && pwd)
build=${BELVANO_BUILD_DIR:-$root/build-release}
bash "$root/scripts/setup.sh" package
# What stamps a time takes the commit's, so rebuilds give the same package.
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct)
    export SOURCE_DATE_EPOCH
fi
(cd "$root" && cmake --preset package -B "$build" "$@")
cmake --build "$build" -j "${BELVANO_JOBS:-$(nproc)}"
rm -f "$build"/belvano_*.deb
# CPack gives the package's folders and its ar members the modes the umask
# leaves; dpkg-buildpackage packs under 022 as well.
(CDPATH= cd -- "$build" && umask 022 && cpack -G DEB)
ls "$build"/belvano_*.deb
