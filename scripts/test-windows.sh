#!/usr/bin/env bash
# Cross-builds for Windows with MinGW-w64 and tests under Wine: the presets
# windows-x64 (the x87 unit's long double, build-windows/) and
# windows-x64-soft (the software extended format, build-windows-soft/) build
# the plain C++ layers with their tests, the native Windows program and its
# installer, and run every test through CTest's cross-compiling emulator,
# the driver suite of tests/win32/ included; windows-x86 (build-windows-x86/)
# builds the 32-bit program and installer and checks them as files. Needs
# what `scripts/setup.sh test` installs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
start=$SECONDS
# Wine names Unix files in the locale's character set: under the C locale a
# folder with a Chinese name cannot be made. C.UTF-8 is on every Debian.
export LC_ALL=C.UTF-8
status=0
for preset in windows-x64 windows-x64-soft; do
    echo "== $preset under $(wine --version 2>/dev/null || echo wine)"
    cmake --workflow --preset "$preset" || status=1
done
# clang-tidy over what the Windows build compiles: the Windows program and
# the settings layer's Windows half, which no Linux build reads.
echo "== clang-tidy over the Windows build"
bash tests/lint/clang_tidy.sh build-windows 2 || status=1
# The driver suite (label heavy: the preset leaves the heavy tier out) runs
# once, against the x87 build's program and its installer.
echo "== the Windows program under Wine"
(cd build-windows && ctest --output-on-failure --timeout 900 -R '^win32_program$') || status=1
# Everything else the 32-bit build registers runs Windows programs through
# Wine's 32-bit loader, which these machines' kernels cannot start (no
# 32-bit programs at all); where it can, the whole set runs.
echo "== windows-x86"
cmake --preset windows-x86 >/dev/null && cmake --build --preset windows-x86 || status=1
if /usr/lib/wine/wine --version >/dev/null 2>&1; then x86_tests=.; else x86_tests='^win32_'; fi
(cd build-windows-x86 && ctest --output-on-failure --timeout 900 -R "$x86_tests") || status=1
echo "Windows tests: $((SECONDS - start)) s in all"
exit "$status"
