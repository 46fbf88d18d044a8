#!/usr/bin/env bash
# Sets up a Debian 12 machine, then builds and tests every configuration in
# CMakePresets.json in turn (configure, build, CTest), warnings as errors:
#   default            the program and every test, the heavy tier included
#   check-build        multi-configuration and subproject builds
#   soft               the plain layers' tests: software extended format, portable 128-bit integer
#   asan               AddressSanitizer and UBSan, leaks included
#   windows-x64(-soft) the plain layers' tests and the Windows program under
#                      Wine, both extended paths; windows-x86 built and checked
#   wasm               the plain layers' tests under node, and the site
#                      offering the installers and the package built above
#   arm64              the plain layers' tests under qemu-user
#   fuzz               a short fuzzing run
# Each step prints its time. BELVANO_FUZZ_SECONDS sets the fuzzing time (60).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup.sh test

times=()
step() {
    local name=$1 start=$SECONDS
    shift
    echo "== $name"
    "$@"
    times+=("$(printf '%-18s %4d s' "$name" $((SECONDS - start)))")
}
workflow() {
    cmake --workflow --preset "$1"
}

# Prefix /usr: the package tests pack this build, and a Debian package installs there.
step default workflow default

# The build must also work with a multi-configuration generator (built in
# Release, fast tests run once) and as a subproject of another CMake project;
# check-build.sh builds both in build-check/.
step check-build bash scripts/check-build.sh

# The plain layers' tests again with the software extended format and the
# portable 128-bit integer forced, as on machines whose long double is another
# format and whose compiler has no 128-bit type. The windows and the program
# only show what the panel gives them; they run once, above.
step soft workflow soft

# The same suite again with AddressSanitizer and UBSan, leaks included. Leaks
# of Qt's own libraries are listed, with reasons, in tests/sanitizers/lsan.supp.
# The package test (label package) is left out: it packs and installs the
# build system-wide, which the run above has done; a sanitized binary never
# ships. The lint checks read sources only and have run above.
asan() {
    cmake --preset asan
    cmake --build --preset asan
    # Some tests run the program as nobody, who may not read this clone (a 0700
    # home, say): the suppressions go to a world-readable copy, quoted for the
    # sanitizers' option parser, which splits at spaces and colons.
    local supp
    supp=$(mktemp /tmp/belvano-lsan.XXXXXX)
    cp "$root/tests/sanitizers/lsan.supp" "$supp"
    chmod 644 "$supp"
    local status=0
    LSAN_OPTIONS="suppressions='$supp'" ctest --preset asan || status=1
    rm -f "$supp"
    return $status
}
step asan asan

# The plain layers' tests, registered once, on the other targets: under Wine
# (both extended paths, with the Windows program and its installer; the
# 32-bit one built and checked as files), in node and under qemu-user.
export LC_ALL=C.UTF-8 # Wine names Unix files in the locale's character set
step windows bash scripts/test-windows.sh
# The site, offering what this run has built from this checkout: the
# installers and portable zips of the windows step and the package the
# default step's package test made; web_downloads checks the list in Chromium.
wasm() {
    bash scripts/gather-downloads.sh build-web/test-downloads build/tests/packaging/deb/belvano_*.deb \
        build-windows/belvano-*-x64-setup.exe build-windows-x86/belvano-*-x86-setup.exe \
        build-windows/belvano-*-x64-portable.zip build-windows-x86/belvano-*-x86-portable.zip
    cmake --preset wasm -DBELVANO_DOWNLOADS_DIR="$root/build-web/test-downloads"
    cmake --build --preset wasm
    ctest --preset wasm
}
step wasm wasm
step arm64 workflow arm64

step fuzz bash scripts/fuzz.sh "${BELVANO_FUZZ_SECONDS:-60}"

printf '%s\n' "times:" "${times[@]}"
