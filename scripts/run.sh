#!/usr/bin/env bash
# Installs what building and running Belvano needs on Debian 12 (and nothing
# the tests need), builds it and starts it.
set -euo pipefail
root=$(CDPATH= cd -- "$(dirname -- "$0")/.." && pwd)
bash "$root/scripts/setup.sh" run
cd "$root"
# The test tools are not installed by the run group: no tests, no
# benchmarks, and warnings stay warnings.
cmake --preset default -DBELVANO_BUILD_TESTS=OFF -DBELVANO_BUILD_BENCHMARKS=OFF \
    -DBELVANO_WARNINGS_AS_ERRORS=OFF >/dev/null
# The program and its help file beside it (when chmcmd is there to make it).
targets=(belvano)
# (The list is read whole: grep -q would stop ninja short, a failure under pipefail.)
if grep -q '^belvano_help:' <<<"$(ninja -C build -t targets all)"; then
    targets+=(belvano_help)
fi
cmake --build --preset default --target "${targets[@]}"
exec "$root/build/belvano"
