#!/usr/bin/env bash
# Cross-builds the plain C++ layers (number core, settings) and their Windows
# tests with MinGW-w64, with the native Windows program and its installer:
# with the x87 unit's long double (build-windows/), with the software
# extended format (build-windows-soft/) and for 32-bit Windows
# (build-windows-x86/), then runs the test sets under Wine through CTest's
# cross-compiling emulator and the driver suite of tests/win32/.
# Environment: BELVANO_WINDOWS_BUILD, BELVANO_WINDOWS_SOFT_BUILD,
# BELVANO_WINDOWS_X86_BUILD (build folders).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
start=$SECONDS
bash "$root/scripts/setup.sh" test
# Wine names Unix files in the locale's character set: under the C locale a
# folder with a Chinese name cannot be made. C.UTF-8 is on every Debian.
export LC_ALL=C.UTF-8

hard=${BELVANO_WINDOWS_BUILD:-$root/build-windows}
soft=${BELVANO_WINDOWS_SOFT_BUILD:-$root/build-windows-soft}
x86=${BELVANO_WINDOWS_X86_BUILD:-$root/build-windows-x86}
# One Wine prefix for both builds: a new prefix costs seconds to set up.
prefix=$hard/wineprefix

configure() {
    cmake -S "$root" -B "$1" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
        -DBELVANO_QT_FREE_ONLY=ON -DBELVANO_BUILD_TESTS=ON -DBELVANO_WINEPREFIX="$prefix" "${@:2}"
}
configure "$hard" -DBELVANO_SOFT_EXTENDED=OFF
configure "$soft" -DBELVANO_SOFT_EXTENDED=ON
# The 32-bit program and installer (its Wine run is skipped where the kernel
# cannot run Wine's 32-bit loader).
configure "$x86" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-i686.cmake"
# Two jobs at most unless told otherwise: the machines have two cores.
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-2}
cmake --build "$hard"
cmake --build "$soft"
cmake --build "$x86"

status=0
for build in "$hard" "$soft"; do
    echo "== tests of $build under $(wine --version 2>/dev/null || echo wine)"
    (cd "$build" && ctest --output-on-failure --timeout 900) || status=1
done
# The 32-bit build's other tests run Windows programs through the emulator,
# which needs the 32-bit loader; its own driver suite skips itself without it.
if /usr/lib/wine/wine --version >/dev/null 2>&1; then x86_tests=.; else x86_tests='^win32_'; fi
echo "== tests of $x86"
(cd "$x86" && ctest --output-on-failure --timeout 900 -R "$x86_tests") || status=1
echo "Windows tests: $((SECONDS - start)) s in all"
exit "$status"
