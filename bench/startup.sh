#!/usr/bin/env bash
# Time from start until the main window is mapped, and resident memory once
# shown, for Belvano and for a minimal bilingual Qt program (the floor), in
# the same run under one Xvfb: the two alternate, which goes first changing
# every round, after one unmeasured start of each.
# Usage: bench/startup.sh [--check MEMORY_RATIO TIME_RATIO] BUILD_DIR [runs]
#   --check: exits 1 when the median memory or time of Belvano exceeds the
#   floor's times the given ratio.
set -euo pipefail
check=()
if [ "${1:-}" = --check ]; then
    check=("$2" "$3")
    shift 3
fi
build=$(CDPATH= cd -- "${1:?build dir}" && pwd)
runs=${2:-15}
XWIN=$build/tests/app/xwin
[ -x "$XWIN" ] || XWIN=$build/tests/xwin
floor=$build/bench/minimal_qt
. "$(dirname "$0")/../tests/app/lib.sh"
for program in "$build/belvano" "$floor" "$XWIN"; do
    [ -x "$program" ] || fail "$program is not built"
done
start_x
work=$(mktemp -d)
trap 'stop_x; rm -rf "$work"' EXIT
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
    echo "$(((t1 - t0) / 1000000)) $rss"
}

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

measure "$work/belvano" >/dev/null
measure "$floor" >/dev/null
declare -a bt bm ft fm
for i in $(seq "$runs"); do
    if [ $((i % 2)) -eq 1 ]; then
        read -r t m < <(measure "$work/belvano"); bt+=("$t"); bm+=("$m")
        read -r t m < <(measure "$floor"); ft+=("$t"); fm+=("$m")
    else
        read -r t m < <(measure "$floor"); ft+=("$t"); fm+=("$m")
        read -r t m < <(measure "$work/belvano"); bt+=("$t"); bm+=("$m")
    fi
done
b_t=$(printf '%s\n' "${bt[@]}" | median); b_m=$(printf '%s\n' "${bm[@]}" | median)
f_t=$(printf '%s\n' "${ft[@]}" | median); f_m=$(printf '%s\n' "${fm[@]}" | median)
printf 'median of %d runs      start-to-mapped   RSS once shown\n' "$runs"
printf 'belvano                %6d ms         %7d kB\n' "$b_t" "$b_m"
printf 'minimal Qt (floor)     %6d ms         %7d kB\n' "$f_t" "$f_m"
awk -v a="$b_t" -v b="$f_t" -v c="$b_m" -v d="$f_m" \
    'BEGIN {printf "ratio                  %6.2f            %7.2f\n", a/b, c/d}'
[ ${#check[@]} -eq 0 ] && exit 0
awk -v a="$b_t" -v b="$f_t" -v c="$b_m" -v d="$f_m" -v mm="${check[0]}" -v tm="${check[1]}" 'BEGIN {
    status = 0
    if (c / d > mm) { printf "FAIL: memory %.2f times the floor, more than %s\n", c / d, mm; status = 1 }
    if (a / b > tm) { printf "FAIL: start-up time %.2f times the floor, more than %s\n", a / b, tm; status = 1 }
    exit status }' >&2
