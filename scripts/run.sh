#!/usr/bin/env bash
# Sets up a Debian 12 machine, builds Belvano and starts it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DBELVANO_BUILD_TESTS=OFF
cmake --build "$root/build"
exec "$root/build/belvano"
