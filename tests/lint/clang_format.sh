#!/usr/bin/env bash
# Every C++ source and header of ours must read as clang-format-14 writes it
# with the checked-in .clang-format. The generated .inc tables are left alone.
# Usage: tests/lint/clang_format.sh     (CLANG_FORMAT overrides the tool)
set -euo pipefail
root=$(CDPATH= cd -- "$(dirname -- "$0")/../.." && pwd)
format=${CLANG_FORMAT:-clang-format-14}

command -v "$format" >/dev/null || {
    echo "FAIL: $format not found (scripts/setup.sh installs clang-format)" >&2
    exit 1
}

dirs=()
for d in base calc settings ui app tests bench fuzz web; do
    [ -d "$root/$d" ] && dirs+=("$root/$d")
done
files=()
while IFS= read -r -d '' f; do
    files+=("$f")
done < <(find "${dirs[@]}" -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)
[ ${#files[@]} -gt 0 ] || {
    echo "FAIL: no sources found under $root" >&2
    exit 1
}

"$format" --style=file --dry-run --Werror "${files[@]}"
echo "clang-format: ${#files[@]} files formatted"
