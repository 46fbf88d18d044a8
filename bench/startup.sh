#!/usr/bin/env bash
# Time from start until the main window is mapped, and resident memory once
# shown, for Belvano and for a minimal bilingual Qt program, in the same run
# under one Xvfb. Usage: bench/startup.sh BUILD_DIR [runs]
set -euo pipefail
build=$(cd "${1:?build dir}" && pwd)
runs=${2:-15}
XWIN=$build/tests/xwin
. "$(dirname "$0")/../tests/app/lib.sh"
start_x
work=$(mktemp -d)
cp "$build/belvano" "$work/belvano"

measure() { # program -> "milliseconds kilobytes"
    local t0 t1 rss
    t0=$(date +%s%N)
    "$1" >/dev/null 2>&1 &
    APP_PID=$!
    WIN=$("$XWIN" wait "$TITLE" 20) || fail "no window from $1"
    t1=$(date +%s%N)
    sleep 0.3
    rss=$(awk '/VmRSS/ {print $2}' "/proc/$APP_PID/status")
    close_app
    echo "$(( (t1 - t0) / 1000000 )) $rss"
}

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

declare -a bt bm ft fm
for _ in $(seq "$runs"); do
    read -r t m < <(measure "$work/belvano"); bt+=("$t"); bm+=("$m")
    read -r t m < <(measure "$build/bench/minimal_qt"); ft+=("$t"); fm+=("$m")
done
b_t=$(printf '%s\n' "${bt[@]}" | median); b_m=$(printf '%s\n' "${bm[@]}" | median)
f_t=$(printf '%s\n' "${ft[@]}" | median); f_m=$(printf '%s\n' "${fm[@]}" | median)
printf 'median of %d runs      start-to-mapped   RSS once shown\n' "$runs"
printf 'belvano                %6d ms         %7d kB\n' "$b_t" "$b_m"
printf 'minimal Qt (floor)     %6d ms         %7d kB\n' "$f_t" "$f_m"
awk -v a="$b_t" -v b="$f_t" -v c="$b_m" -v d="$f_m" \
    'BEGIN {printf "ratio                  %6.2f            %7.2f\n", a/b, c/d}'
rm -rf "$work"
