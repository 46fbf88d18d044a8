#!/usr/bin/env bash
# The page's WebAssembly and JavaScript, gzipped as a server would send them,
# must stay within the budget.
# Usage: size_budget.sh <site folder> <budget in bytes>
set -euo pipefail
site=${1:?usage: size_budget.sh <site folder> <budget in bytes>}
budget=${2:?usage: size_budget.sh <site folder> <budget in bytes>}
total=0
shopt -s nullglob
files=("$site"/*.wasm "$site"/*.js)
[ ${#files[@]} -ge 3 ] || {
    echo "FAIL: expected the core's .wasm and .js and the page's .js in $site" >&2
    exit 1
}
for f in "${files[@]}"; do
    size=$(gzip -9c "$f" | wc -c)
    printf '%8d bytes gzipped  %s (%d bytes)\n' "$size" "$(basename "$f")" "$(wc -c <"$f")"
    total=$((total + size))
done
printf '%8d bytes gzipped in all, budget %d\n' "$total" "$budget"
[ "$total" -le "$budget" ] || {
    echo "FAIL: over budget" >&2
    exit 1
}
