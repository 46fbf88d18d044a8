#!/usr/bin/env bash
# Cross-builds for Windows with MinGW-w64 and tests under Wine, in parts, run
# in the order given (all four when none is):
#   x64-build  the preset windows-x64 (the x87 unit's long double,
#            build-windows/) builds the plain C++ layers with their tests, the
#            native Windows program, its installer and the driver
#   x64-test   runs every test of that build through CTest's cross-compiling
#            emulator but the driver suite; windows-x64-soft (the software
#            extended format, build-windows-soft/) builds and runs the number
#            core's and the panel's tests, the only ones the format reaches
#            (the program ships with the x87 unit's)
#   x64      both of these
#   tidy     clang-tidy over what the Windows build compiles
#   program  the driver suite of tests/win32/ against the x64 build's
#            program and installer, in a Wine prefix of its own (after
#            x64-build; it may run beside the other parts)
#   x86      (build-windows-x86/) the 32-bit program, its installer and
#            every test of that build, under the 32-bit Wine of a root of
#            its own; where the kernel starts no 32-bit program, the program
#            and installer built and checked as files
# Needs what `scripts/setup.sh test` installs.
# Usage: scripts/test-windows.sh [x64-build|x64-test|x64|tidy|program|x86]...
set -euo pipefail
root=$(CDPATH= cd -- "$(dirname -- "$0")/.." && pwd)
cd "$root"
start=$SECONDS
# Wine names Unix files in the locale's character set: under the C locale a
# folder with a Chinese name cannot be made. C.UTF-8 is on every Debian.
export LC_ALL=C.UTF-8
status=0

x64-build() {
    echo "== windows-x64"
    cmake --preset windows-x64 && cmake --build --preset windows-x64 || status=1
}
x64-test() {
    echo "== windows-x64 under $(wine --version 2>/dev/null || echo wine)"
    ctest --preset windows-x64 || status=1
    echo "== windows-x64-soft under $(wine --version 2>/dev/null || echo wine)"
    cmake --workflow --preset windows-x64-soft || status=1
}
x64() {
    x64-build
    x64-test
}

# clang-tidy over what the Windows build compiles: the Windows program and
# the settings layer's Windows half, which no Linux build reads, and the
# plain layers for a target whose long is 32 bits.
tidy() {
    echo "== clang-tidy over the Windows build"
    bash tests/lint/clang_tidy.sh build-windows || status=1
}

# The driver suite (label heavy: the preset leaves the heavy tier out) runs
# once, against the x87 build's program and its installer.
program() {
    echo "== the Windows program under Wine"
    (CDPATH= cd -- build-windows && ctest --output-on-failure --timeout 900 -R '^win32_program$') || status=1
}

# The 32-bit build: every test it registers, the plain layers' tests, the
# number vectors and the driver suite in a 64-bit and a 32-bit Windows, run
# under Debian's 32-bit Wine from a root of its own (tests/win32/wine32root.sh,
# made once). A kernel that starts no 32-bit program cannot run them: then
# the program, its installer and its zip are built and checked as files only,
# and the step says so.
x86() {
    echo "== windows-x86"
    cmake --preset windows-x86 >/dev/null || status=1
    local why known target t
    if why=$(bash tests/win32/wine32root.sh can-run); then
        t=$SECONDS
        bash tests/win32/wine32root.sh make >/dev/null || status=1
        echo "-- the 32-bit Wine root: $(bash tests/win32/wine32root.sh dir), ready in $((SECONDS - t)) s"
        cmake --build --preset windows-x86 || status=1
        # The x64 build's installer, when there, for the driver suite's check
        # of the two installers on one system.
        local other='' found
        for found in build-windows/belvano-*-x64-setup.exe; do
            [ -f "$found" ] && other=$root/$found
        done
        (CDPATH= cd -- build-windows-x86 && BELVANO_OTHER_INSTALLER=$other \
            ctest --output-on-failure --timeout 900) || status=1
        return
    fi
    echo "-- the 32-bit program was not run: $why. Built and checked as files only."
    local x86_targets=(belvano)
    # The downloads, where this machine has their tools (NSIS, the help
    # compiler). The list is read whole: grep -q stopping ninja short
    # would fail the pipeline.
    known=$(ninja -C build-windows-x86 -t targets all)
    for target in belvano_installer belvano_portable; do
        if grep -q "^$target:" <<<"$known"; then
            x86_targets+=("$target")
        fi
    done
    cmake --build --preset windows-x86 --target "${x86_targets[@]}" || status=1
    (CDPATH= cd -- build-windows-x86 && ctest --output-on-failure --timeout 900 -R '^win32_') || status=1
}

parts=("$@")
[ ${#parts[@]} -gt 0 ] || parts=(x64 tidy program x86)
for part in "${parts[@]}"; do
    case $part in
    x64-build | x64-test | x64 | tidy | program | x86) "$part" ;;
    *)
        echo "usage: scripts/test-windows.sh [x64-build|x64-test|x64|tidy|program|x86]..." >&2
        exit 2
        ;;
    esac
done
echo "Windows tests (${parts[*]}): $((SECONDS - start)) s in all"
exit "$status"
