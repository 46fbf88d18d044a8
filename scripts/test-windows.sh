#!/usr/bin/env bash
# Cross-builds the plain C++ layers and their tests with MinGW-w64 and runs
# them under Wine, on both extended paths: the presets windows-x64 (the x87
# unit's long double, build-windows/) and windows-x64-soft (the software
# extended format, build-windows-soft/). There is no Qt for Windows here, so
# the windows of the program are not built. Needs what scripts/setup.sh installs.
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
echo "Windows tests: $((SECONDS - start)) s in all"
exit "$status"
