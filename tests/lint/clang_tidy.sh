#!/usr/bin/env bash
# clang-tidy over the program's own sources (base, calc, settings, panel, web, ui,
# app, win32) that the given build compiles, with the checked-in .clang-tidy, against a built tree's compile_commands.json (the
# uic headers must exist). Any warning fails.
# Usage: tests/lint/clang_tidy.sh <build folder> [jobs]     (CLANG_TIDY overrides the tool)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:?usage: clang_tidy.sh <build folder> [jobs]}
jobs=${2:-2}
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

# One log per source, so that parallel runs do not interleave their reports.
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
export tidy build logs root
status=0
printf '%s\0' "${files[@]}" | xargs -0 -n1 -P"$jobs" bash -c '
    log="$logs/$(echo "${1#"$root"/}" | tr / _).log"
    "$tidy" -p "$build" --config-file="$root/.clang-tidy" --quiet --warnings-as-errors="*" \
        "$1" >"$log" 2>&1 || mv "$log" "$log.failed"' _ || status=$?

failed=("$logs"/*.failed)
if [ -e "${failed[0]}" ]; then
    cat "${failed[@]}"
    fail "clang-tidy reported problems in ${#failed[@]} of ${#files[@]} files"
fi
[ "$status" -eq 0 ] || fail "clang-tidy could not run (xargs status $status)"
echo "clang-tidy: ${#files[@]} files clean"
