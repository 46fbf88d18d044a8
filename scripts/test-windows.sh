#!/usr/bin/env bash
# Cross-builds the plain C++ layers (number core, settings) and their Windows
# tests with MinGW-w64, twice: with the x87 unit's long double
# (build-windows/) and with the software extended format
# (build-windows-soft/), then runs both test sets under Wine through CTest's
# cross-compiling emulator. There is no Qt for Windows here, so the windows of
# the program are not built.
# Environment: BELVANO_WINDOWS_BUILD, BELVANO_WINDOWS_SOFT_BUILD (build folders).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
start=$SECONDS
bash "$root/scripts/setup.sh" test
# Wine names Unix files in the locale's character set: under the C locale a
# folder with a Chinese name cannot be made. C.UTF-8 is on every Debian.
export LC_ALL=C.UTF-8

hard=${BELVANO_WINDOWS_BUILD:-$root/build-windows}
soft=${BELVANO_WINDOWS_SOFT_BUILD:-$root/build-windows-soft}
# One Wine prefix for both builds: a new prefix costs seconds to set up.
prefix=$hard/wineprefix

configure() {
    cmake -S "$root" -B "$1" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
        -DBELVANO_QT_FREE_ONLY=ON -DBELVANO_BUILD_TESTS=ON -DBELVANO_WINEPREFIX="$prefix" "${@:2}"
}
configure "$hard" -DBELVANO_SOFT_EXTENDED=OFF
configure "$soft" -DBELVANO_SOFT_EXTENDED=ON
# Two jobs at most unless told otherwise: the machines have two cores.
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-2}
cmake --build "$hard"
cmake --build "$soft"

status=0
for build in "$hard" "$soft"; do
    echo "== tests of $build under $(wine --version 2>/dev/null || echo wine)"
    (cd "$build" && ctest --output-on-failure --timeout 900) || status=1
done
echo "Windows tests: $((SECONDS - start)) s in all"
exit "$status"
