#!/usr/bin/env bash
# Sets up a Debian 12 machine, builds Belvano with its tests and runs every
# test headless, then a short fuzzing run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DBELVANO_BUILD_TESTS=ON
cmake --build "$root/build"
(cd "$root/build" && ctest --output-on-failure --timeout 900 -j2)
if [ -f "$root/scripts/fuzz.sh" ]; then
    bash "$root/scripts/fuzz.sh" "${BELVANO_FUZZ_SECONDS:-60}"
fi
