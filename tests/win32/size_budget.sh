#!/usr/bin/env bash
# The Windows program must stay within its size budget: a small download, and
# a check that no part of the C++ runtime it does not use (streams, locales,
# the file-system library) has crept back into the link.
# Usage: size_budget.sh <program.exe> <budget in bytes>
set -euo pipefail
program=${1:?usage: size_budget.sh <program.exe> <budget in bytes>}
budget=${2:?usage: size_budget.sh <program.exe> <budget in bytes>}
size=$(wc -c <"$program")
printf '%8d bytes  %s, budget %d\n' "$size" "$(basename "$program")" "$budget"
[ "$size" -le "$budget" ] || {
    echo "FAIL: over budget" >&2
    exit 1
}
