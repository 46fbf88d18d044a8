#!/usr/bin/env bash
# Sets up a Debian 12 machine, then builds and tests every configuration in
# CMakePresets.json, warnings as errors, each test once in each configuration
# where its code differs:
#   default      the program and its tests, the heavy tier included (the
#                site, the start-up check and the bare roots in steps below)
#   startup      the start-up check, alone on the machine
#   check-build  the build as a subproject of another CMake project
#   soft         the number core's and the panel's tests: software extended
#                format, portable 128-bit integer
#   asan         AddressSanitizer and UBSan, leaks included, built with a
#                multi-configuration generator
#   windows-x64  the Windows program, its installer and the plain layers'
#                tests built
#   windows      those tests under Wine, both extended paths; clang-tidy over
#                the Windows build; the 32-bit program and every test of its
#                build under Debian's 32-bit Wine, from a root of its own.
#                Beside it, in the background, the Windows program driven
#                under Wine (win32-program)
#   wasm         the site, offering the installers and the package built
#                above, in Chromium; the plain layers' tests under node
#   reproducible the release (package, installers, portable zips, programs,
#                help files, site) built again from a fresh clone under a
#                path with spaces, compared byte for byte with this one's
#   release-lintian  lintian and hardening-check on the release's package
#   arm64        the plain layers' tests under qemu-user
#   fuzz         a short fuzzing run, the targets side by side
# The bare-root tests (a minimal Debian 12 root, the package and run.sh in
# it) mostly wait on downloads and dpkg, and the Windows driver suite on
# Wine: they run in the background, beside steps that keep the processors
# busy; their output is shown when they end. Each step prints its time.
# BELVANO_FUZZ_SECONDS sets the fuzzing time (60). BELVANO_JOBS sets how many
# compilers and tests run at once (the processors this may use), for every
# build, CTest run and script below.
# Usage: scripts/test.sh           everything, as CI runs it
#        scripts/test.sh --quick   the inner loop: the default build's unit,
#                                  widget and end-to-end tests (workflow preset quick)
set -euo pipefail
root=$(CDPATH= cd -- "$(dirname -- "$0")/.." && pwd)
cd "$root"
# Every build and CTest run takes this, as do the scripts (BELVANO_JOBS).
BELVANO_JOBS=${BELVANO_JOBS:-$(nproc)}
export BELVANO_JOBS CMAKE_BUILD_PARALLEL_LEVEL=$BELVANO_JOBS CTEST_PARALLEL_LEVEL=$BELVANO_JOBS
case "${1:-}" in
--quick)
    bash scripts/setup.sh test
    start=$SECONDS
    status=0
    cmake --workflow --preset quick || status=$?
    echo "quick: $((SECONDS - start)) s"
    exit "$status"
    ;;
"") ;;
*)
    echo "usage: scripts/test.sh [--quick]" >&2
    exit 2
    ;;
esac
bash scripts/setup.sh test

# Each step's time is printed when it ends, and all of them again at the end,
# with the processor time its programs took (from the shell's times, which
# count a background lane's whole time in the step during which it ends:
# bash collects an ended lane at once, not at its wait).
times=()
# cpu_seconds: sets cpu to the processor time of this shell's children so
# far. It runs in this shell, not in a subshell (whose children are not
# these); times' second line, "0m12.345s 0m1.234s", is their user and system time.
cpu_seconds() {
    times >"$lanes/times"
    cpu=$(awk 'NR == 2 { t = 0; for (i = 1; i <= 2; i++) { split($i, p, "m"); t += p[1] * 60 + p[2] }
                         printf "%d", t }' "$lanes/times")
}
step() {
    local name=$1 start=$SECONDS cpu before line
    shift
    cpu_seconds
    before=$cpu
    echo "== $name"
    "$@"
    cpu_seconds
    line=$(printf '%-18s %4d s  (processors %5d s)' "$name" $((SECONDS - start)) $((cpu - before)))
    echo "== $line"
    times+=("$line")
}

# A lane runs in the background with its output in a file, shown whole when
# it ends, so that it never interleaves with a step's. A failing step ends
# the run only after every lane has ended and been shown.
lanes=$(mktemp -d /tmp/belvano-lanes.XXXXXX)
declare -A lane_pids=()
lane_start() {
    local name=$1
    shift
    echo "== $name (in the background)"
    (
        start=$SECONDS
        status=0
        "$@" >"$lanes/$name.log" 2>&1 </dev/null || status=$?
        echo "$((SECONDS - start))" >"$lanes/$name.time"
        exit "$status"
    ) &
    lane_pids[$name]=$!
}
lane_wait() {
    local name=$1 status=0
    [ -n "${lane_pids[$name]:-}" ] || return 0
    wait "${lane_pids[$name]}" || status=$?
    unset "lane_pids[$name]"
    echo "== $name (ended, status $status)"
    cat "$lanes/$name.log"
    times+=("$(printf '%-18s %4d s (background)' "$name" "$(cat "$lanes/$name.time")")")
    return "$status"
}
lanes_wait() {
    local name status=0
    for name in "${!lane_pids[@]}"; do
        lane_wait "$name" || status=1
    done
    return "$status"
}
trap 'lanes_wait || true; rm -rf "$lanes"' EXIT

# The steps after the default one run its build's tests from a folder
# inside it (ctest --test-dir), where CTest keeps that run's record
# (Testing/): the lane and a step never write the same one.
ctest_in() {
    local dir=$1
    shift
    ctest --test-dir "$dir" --output-on-failure --timeout 900 "$@"
}

# Prefix /usr: the package tests pack this build, and a Debian package installs
# there. The web tests' wasm build goes to build-web, which the wasm step
# shares: the page is built once.
default() {
    cmake --preset default -DBELVANO_WEB_TEST_BUILD="$root/build-web"
    cmake --build --preset default
    ctest --preset default -LE '^(web|startup|bareroot)$'
}
step default default

# Anything running beside it skews the times it compares.
step startup ctest_in build/tests/startup

# The package made above goes into the bare roots (package_deb_build is not
# run again: the wasm step offers that file). Their unpacking and building
# run at a lower priority: on a small machine they then take the processor
# time the steps leave while waiting on Wine and the browser, rather than
# slowing the builds (their timeouts allow for it).
lower() {
    renice -n 10 -p "$BASHPID" >/dev/null
    "$@"
}
lane_start bare-roots lower ctest_in build/tests/packaging -j 2 -L '^bareroot$' -FS belvano_deb

# Also a subproject of another CMake project; check-build.sh builds it in a
# scratch folder.
step check-build bash scripts/check-build.sh

# The number core's and the panel's tests again with the software extended
# format and the portable 128-bit integer forced, as on machines whose long
# double is another format and whose compiler has no 128-bit type. The
# settings and the windows never see the number format; they run once, above.
step soft cmake --workflow --preset soft

# The same suite again with AddressSanitizer and UBSan, leaks included, built
# with Ninja Multi-Config (the asan preset), so that the multi-configuration
# generator is shown to work too. Leaks of Qt's own libraries are listed, with
# reasons, in tests/sanitizers/lsan.supp. The package test (label package) is
# left out: it packs and installs the build system-wide, which the run above
# has done; a sanitized binary never ships. The lint checks read sources only
# and have run above.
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
# 32-bit build's under 32-bit Wine), in node and under qemu-user.
export LC_ALL=C.UTF-8 # Wine names Unix files in the locale's character set
step windows-x64 bash scripts/test-windows.sh x64-build
# The driver suite mostly waits on Wine: it runs beside the rest, in a Wine
# prefix of its own, and ends before the steps that start a browser or
# rebuild that build's installer.
lane_start win32-program bash scripts/test-windows.sh program
step windows bash scripts/test-windows.sh x64-test tidy x86
lane_wait win32-program

# The site, offering what this run has built from this checkout: the
# installers and portable zips of the windows step and the package of the default step. The
# default build's web tests build it (web_build, into build-web), check its
# size and use it in Chromium; the wasm preset's tests then run in the same
# folder: the plain layers' tests and the vectors under node, and the
# download list in Chromium. The default build's own run of the vectors
# through the WebAssembly driver (web_numtext_*) would repeat the wasm
# preset's numtext_driver_run and tst_numtext_vectors on the same file.
wasm() {
    bash scripts/gather-downloads.sh build-web/test-downloads build/tests/packaging/deb/belvano_*.deb \
        build-windows/belvano-*-x64-setup.exe build-windows-x86/belvano-*-x86-setup.exe \
        build-windows/belvano-*-x64-portable.zip build-windows-x86/belvano-*-x86-portable.zip
    BELVANO_DOWNLOADS_DIR="$root/build-web/test-downloads" \
        ctest_in build/tests/web -E '^web_numtext_'
    cmake --build --preset wasm
    ctest --preset wasm
}
step wasm wasm
# The release rebuilt bit for bit: this checkout's release, reusing the
# builds above, against a fresh clone's in a deeper folder whose path holds
# spaces, with another umask, time zone and host name.
step reproducible bash scripts/check-reproducible.sh --here
# The release's package as Debian checks its own (lintian, hardening-check):
# the one the step above built here, rebuilt only if it fell back to clones.
release_lintian() {
    bash scripts/package.sh >/dev/null
    bash tests/packaging/lintian.sh build-release
}
step release-lintian release_lintian
step arm64 cmake --workflow --preset arm64

step fuzz bash scripts/fuzz.sh "${BELVANO_FUZZ_SECONDS:-60}"

status=0
lanes_wait || status=$?
printf '%s\n' "times ($BELVANO_JOBS at once):" "${times[@]}" "$(printf '%-18s %4d s' total "$SECONDS")"
exit "$status"
