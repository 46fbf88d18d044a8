#!/usr/bin/env bash
# Installs what building and running Belvano needs on Debian 12 (and nothing
# the tests need), builds it and starts it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh" run
cmake -S "$root" -B "$root/build" -G Ninja -DBELVANO_BUILD_TESTS=OFF
cmake --build "$root/build"
exec "$root/build/belvano"
