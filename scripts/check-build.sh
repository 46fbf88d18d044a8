#!/usr/bin/env bash
# Checks that Belvano builds beyond the single-configuration trees the suite
# uses (the asan preset shows the multi-configuration generator):
#  1. no CMake file names the top-level folders (CMAKE_SOURCE_DIR,
#     CMAKE_BINARY_DIR) where this project's own are meant;
#  2. as a subproject: the smallest front-end's project (tests/consumer),
#     which add_subdirectory()s this one, sees its tests, builds the program,
#     and builds and runs its own program on the panel library.
# A path with spaces is shown by scripts/check-reproducible.sh, whose second
# release build (every product) runs in such a folder.
# Usage: scripts/check-build.sh
set -euo pipefail
root=$(CDPATH= cd -- "$(dirname -- "$0")/.." && pwd)
jobs=${BELVANO_JOBS:-$(nproc)}

fail() {
    echo "check-build: FAIL: $*" >&2
    exit 1
}

# 1. A use of the top-level folders that is meant must say so on its line.
misuses=$(find "$root" -path "$root/build*" -prune -o -path "$root/.git" -prune -o \
    \( -name CMakeLists.txt -o -name '*.cmake' \) -print0 |
    xargs -0 grep -HnE 'CMAKE_(SOURCE|BINARY)_DIR' |
    grep -v '# top-level build folder on purpose' || true)
[ -z "$misuses" ] ||
    fail "use PROJECT_/CMAKE_CURRENT_ folders (or mark a meant top-level use):"$'\n'"$misuses"

# 2. Subproject of the smallest front-end's project (tests/consumer), built
# in a temporary folder: a fresh tree each run, gone afterwards.
parent=$(mktemp -d)
trap 'rm -rf "$parent"' EXIT
cmake -S "$root/tests/consumer" -B "$parent/build" -G Ninja -DBELVANO_SOURCE_DIR="$root" >/dev/null
# The program and the consumer: every test is built and run by the suite's
# own builds, whose CMake code is this same code.
targets=(belvano consumer)
if grep -q '^belvano_help:' <<<"$(ninja -C "$parent/build" -t targets all)"; then
    targets+=(belvano_help) # the help file beside the program, where chmcmd is there
fi
cmake --build "$parent/build" -j "$jobs" --target "${targets[@]}"
[ -x "$parent/build/belvano/belvano" ] || fail "the subproject built no belvano program"
"$parent/build/consumer" || fail "the parent's program on the panel library computed a wrong speed"
tests=$(cd "$parent/build" && ctest -N | sed -n 's/^Total Tests: //p')
[ "${tests:-0}" -gt 0 ] || fail "the parent project sees no tests of the subproject"
echo "check-build: the subproject build passes ($tests tests seen by the parent)"

