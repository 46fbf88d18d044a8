#!/usr/bin/env bash
# Sets up a Debian 12 machine, builds Belvano and starts it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
cd "$root"
cmake --preset default >/dev/null
# The program and its help file beside it (when chmcmd is there to make it);
# the tests wait for scripts/test.sh.
targets=(belvano)
if ninja -C build -t targets all | grep -q '^belvano_help:'; then
    targets+=(belvano_help)
fi
cmake --build --preset default --target "${targets[@]}"
exec "$root/build/belvano"
