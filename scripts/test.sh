#!/usr/bin/env bash
# Sets up a Debian 12 machine, builds Belvano with its tests and runs every
# test headless, checks the multi-configuration and subproject builds, runs
# the tests again with the software extended format, then under
# the address and undefined-behaviour sanitizers, then a short fuzzing run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh" test
# Prefix /usr: the package tests pack this build, and a Debian package installs there.
cmake -S "$root" -B "$root/build" -G Ninja -DBELVANO_BUILD_TESTS=ON -DCMAKE_INSTALL_PREFIX=/usr
cmake --build "$root/build"
(cd "$root/build" && ctest --output-on-failure --timeout 900 -j2)

# The build must also work with a multi-configuration generator (built in
# Release, fast tests run once) and as a subproject of another CMake project;
# check-build.sh builds both in build-check/.
bash "$root/scripts/check-build.sh"

# Tests labelled heavy (bare Debian roots, cross builds under Wine, the
# browser) exercise what the passes below do not change; they run once, above.

# The whole suite again with the software extended format and the portable
# 128-bit integer forced, as on machines whose long double is another format
# and whose compiler has no 128-bit type (clang-tidy then reads the code
# those machines compile).
soft=${BELVANO_SOFT_BUILD:-$root/build-soft}
cmake -S "$root" -B "$soft" -G Ninja -DBELVANO_BUILD_TESTS=ON -DCMAKE_INSTALL_PREFIX=/usr \
    -DBELVANO_SOFT_EXTENDED=ON -DBELVANO_PORTABLE_WIDE=ON
cmake --build "$soft"
(cd "$soft" && ctest --output-on-failure --timeout 900 -j2 -LE '^heavy$')

# The same suite again with AddressSanitizer and UBSan, leaks included. Leaks
# of Qt's own libraries are listed, with reasons, in tests/sanitizers/lsan.supp.
# The package test (label package) is left out: it packs and installs the
# build system-wide, which the run above has done; a sanitized binary never
# ships. The lint checks read sources only and have run above.
asan=${BELVANO_ASAN_BUILD:-$root/build-asan}
cmake -S "$root" -B "$asan" -G Ninja -DBELVANO_BUILD_TESTS=ON -DBELVANO_SANITIZE=ON
cmake --build "$asan"
# Some tests run the program as nobody, who may not read this clone (a 0700
# home, say): the suppressions go to a world-readable copy, quoted for the
# sanitizers' option parser, which splits at spaces and colons.
supp=$(mktemp /tmp/belvano-lsan.XXXXXX)
trap 'rm -f "$supp"' EXIT
cp "$root/tests/sanitizers/lsan.supp" "$supp"
chmod 644 "$supp"
(
    cd "$asan"
    options=detect_leaks=1:halt_on_error=1:print_stacktrace=1
    export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
    export LSAN_OPTIONS="suppressions='$supp'"
    ASAN_OPTIONS=$options ctest --output-on-failure --timeout 900 -j2 \
        -LE '^(package|lint|heavy)$' -E '^tst_robustness$'
    # tst_robustness also checks that the resident size stays flat over long
    # click sessions; ASan's quarantine of freed blocks alone grows it by
    # hundreds of megabytes, so that test runs with the quarantine off.
    ASAN_OPTIONS=$options:quarantine_size_mb=0:thread_local_quarantine_size_kb=0 \
        ctest --output-on-failure --timeout 900 -R '^tst_robustness$'
)
if [ -f "$root/scripts/fuzz.sh" ]; then
    bash "$root/scripts/fuzz.sh" "${BELVANO_FUZZ_SECONDS:-60}"
fi
