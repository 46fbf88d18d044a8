#!/usr/bin/env bash
# Checks that Belvano builds beyond the one single-configuration tree the
# suite uses:
#  1. no CMake file names the top-level folders (CMAKE_SOURCE_DIR,
#     CMAKE_BINARY_DIR) where this project's own are meant;
#  2. with a multi-configuration generator (Ninja Multi-Config): configure,
#     build Release, run the fast tests once;
#  3. as a subproject: a scratch parent project that add_subdirectory()s this
#     one builds the program and the tests, and sees the tests;
#  4. from a folder whose path holds spaces: every preset that builds a
#     product (default, windows-x64, wasm) configures and builds it, tests
#     left out (they have their own runs).
# Usage: scripts/check-build.sh     (BELVANO_CHECK_BUILD overrides the
# multi-configuration build folder)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=${BELVANO_CHECK_BUILD:-$root/build-check}
jobs=${BELVANO_JOBS:-2}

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

# 2. Multi-configuration generator.
multi=$work/multi
# The default preset with the generator swapped.
(cd "$root" && cmake --preset default -B "$multi" -G "Ninja Multi-Config" >/dev/null)
cmake --build "$multi" --config Release -j "$jobs"
(cd "$multi" && ctest -C Release --output-on-failure --timeout 900 -j "$jobs" \
    -LE '^(heavy|package|lint)$')

# 3. Subproject of a scratch parent, built inside the parent's temporary
# folder: a fresh tree each run, gone afterwards.
parent=$(mktemp -d)
spaced=$(mktemp -d)
trap 'rm -rf "$parent" "$spaced"' EXIT
# The path inside a quoted CMake argument: \, " and $ escaped.
quoted=$(printf '%s' "$root" | sed 's/[\\"$]/\\&/g')
cat >"$parent/CMakeLists.txt" <<EOF
cmake_minimum_required(VERSION 3.22)
project(BelvanoParent LANGUAGES CXX)
enable_testing()
add_subdirectory("$quoted" belvano)
EOF
cmake -S "$parent" -B "$parent/build" -G Ninja >/dev/null
cmake --build "$parent/build" -j "$jobs"
[ -x "$parent/build/belvano/belvano" ] || fail "the subproject built no belvano program"
tests=$(cd "$parent/build" && ctest -N | sed -n 's/^Total Tests: //p')
[ "${tests:-0}" -gt 0 ] || fail "the parent project sees no tests of the subproject"
echo "check-build: multi-configuration and subproject builds pass ($tests tests seen by the parent)"

# 4. A copy of this tree (as a clone has it) under a path with spaces; each
# preset's default targets without the tests are its products: the program
# and its help, the Windows program and its installer, the site.
copy="$spaced/second copy/deeper/bv"
mkdir -p "$copy"
tar -C "$root" --exclude='./build*' --exclude=./.git --exclude=./.cache -cf - . |
    tar -C "$copy" -xf -
for preset in default windows-x64 wasm; do
    (cd "$copy" && cmake --preset "$preset" -DBELVANO_BUILD_TESTS=OFF >/dev/null &&
        cmake --build --preset "$preset" -j "$jobs") ||
        fail "preset $preset does not build from a folder whose path holds spaces"
done
for product in build/belvano build-windows/win32/belvano.exe build-web/site/index.html; do
    [ -f "$copy/$product" ] || fail "the copy under a path with spaces built no $product"
done
compgen -G "$copy/build-windows/belvano-*-x64-setup.exe" >/dev/null ||
    fail "the copy under a path with spaces built no Windows installer"
echo "check-build: the products build from a path with spaces ($copy)"
