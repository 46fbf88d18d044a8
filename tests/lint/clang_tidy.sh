#!/usr/bin/env bash
# clang-tidy over the program's own sources (base, calc, settings, panel, web, ui,
# app, win32) that the given build compiles, with the checked-in .clang-tidy, against a built tree's compile_commands.json (the
# uic headers must exist); a MinGW-w64 build's for the Windows sources. Any warning fails.
# Usage: tests/lint/clang_tidy.sh <build folder> [jobs]     (CLANG_TIDY overrides the tool)
set -euo pipefail
root=$(CDPATH= cd -- "$(dirname -- "$0")/../.." && pwd)
build=${1:?usage: clang_tidy.sh <build folder> [jobs]}
jobs=${2:-${BELVANO_JOBS:-$(nproc)}}
tidy=${CLANG_TIDY:-clang-tidy-14}

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
command -v "$tidy" >/dev/null || fail "$tidy not found (scripts/setup.sh installs clang-tidy)"
[ -f "$build/compile_commands.json" ] || fail "no compile_commands.json in $build"

files=()
while IFS= read -r -d '' f; do
    files+=("$f")
done < <(for layer in base calc settings panel web ui app win32; do
    [ ! -d "$root/$layer" ] || find "$root/$layer" -name '*.cpp' -print0
done | sort -z | while IFS= read -r -d '' f; do
    # Only what this build compiles: the Windows program's sources have no
    # compile commands in a Linux build, and could not be read without them.
    grep -qF "\"file\": \"$f\"" "$build/compile_commands.json" && printf '%s\0' "$f"
done)
[ ${#files[@]} -gt 0 ] || fail "no sources found under $root"

# A cross build's compile commands name a MinGW-w64 g++: clang reads them for
# that target, with that compiler's C++ library headers (clang finds the
# MinGW-w64 C headers itself, but not a g++ whose folder is named "12-posix").
extra=()
compiler=$(sed -n 's/^ *"command": "\([^ ]*w64-mingw32-g++[^ ]*\) .*/\1/p' "$build/compile_commands.json" | head -n1)
if [ -n "$compiler" ]; then
    target=${compiler##*/}
    extra+=("--extra-arg=--target=${target%-g++*}")
    # GCC's -ffat-lto-objects (the Windows program's libraries) is no clang flag.
    extra+=("--extra-arg=-Wno-ignored-optimization-argument")
    while IFS= read -r dir; do
        extra+=("--extra-arg=-isystem$dir")
    done < <(echo | "$compiler" -xc++ -E -v - 2>&1 | sed -n 's|^ \(/.*/include/c++.*\)$|\1|p')
fi

# One log per source, so that parallel runs do not interleave their reports.
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
export tidy build logs root
status=0
printf '%s\0' "${files[@]}" | xargs -0 -I{} -P"$jobs" bash -c '
    file=$1
    shift
    log="$logs/$(echo "${file#"$root"/}" | tr / _).log"
    # Window messages carry handles and pointers in integers.
    checks=()
    case $file in "$root"/win32/*) checks=(--checks=-performance-no-int-to-ptr) ;; esac
    "$tidy" -p "$build" --config-file="$root/.clang-tidy" --quiet --warnings-as-errors="*" \
        "${checks[@]}" "$@" "$file" >"$log" 2>&1 || mv "$log" "$log.failed"' _ {} "${extra[@]}" || status=$?

failed=("$logs"/*.failed)
if [ -e "${failed[0]}" ]; then
    cat "${failed[@]}"
    fail "clang-tidy reported problems in ${#failed[@]} of ${#files[@]} files"
fi
[ "$status" -eq 0 ] || fail "clang-tidy could not run (xargs status $status)"
echo "clang-tidy: ${#files[@]} files clean"
