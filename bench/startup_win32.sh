#!/usr/bin/env bash
# Time from start until the main window is shown, for the Windows program and for a minimal Win32 window built with the
# same compiler, flags and manifest (the floor), interleaved in one run under
# Wine in a private X server and prefix: ROUNDS rounds of STARTS starts of
# each, the order swapped every start, after one unmeasured start of each.
# The program runs from a folder of its own, as a portable copy does.
# Usage: bench/startup_win32.sh [--check RATIO] BUILD_DIR [ROUNDS [STARTS]]
#   BUILD_DIR: a Windows build (build-windows); --check: exits 1 when the
#   median of the rounds' ratios exceeds RATIO.
set -euo pipefail
check=
if [ "${1:-}" = --check ]; then
    check=$2
    shift 2
fi
build=$(cd "${1:?build dir}" && pwd)
rounds=${2:-3}
starts=${3:-20}
here=$(CDPATH= cd -- "$(dirname -- "$0")" && pwd)
for program in "$build/win32/belvano.exe" "$build/bench/minimal_win32.exe" "$build/bench/startup_timer.exe"; do
    [ -f "$program" ] || { echo "$program is not built" >&2; exit 1; }
done
# The machine's own Wine runs 64-bit programs (a 32-bit build needs the
# root of tests/win32/wine32root.sh).
case $(file -b "$build/win32/belvano.exe") in
"PE32+ executable"*) ;;
*) echo "$build/win32/belvano.exe is not a 64-bit Windows program" >&2; exit 1 ;;
esac
work=$(mktemp -d "${TMPDIR:-/tmp}/belvano-startup.XXXXXX")
export WINEPREFIX=$work/wineprefix
source "$here/../tests/win32/wineenv.sh"
trap 'cleanup; rm -rf "$work"' EXIT
mkdir -p "$work/programs"
cp "$build/win32/belvano.exe" "$build/bench/minimal_win32.exe" "$build/bench/startup_timer.exe" \
    "$work/programs/"
wine "$(winepath -w "$work/programs/startup_timer.exe")" "$rounds" "$starts" \
    "$(winepath -w "$work/programs/belvano.exe")" "$(winepath -w "$work/programs/minimal_win32.exe")" |
    tr -d '\r' | tee "$work/rounds.txt"
wine_idle
echo "belvano.exe $(stat -c %s "$build/win32/belvano.exe") bytes, minimal_win32.exe $(stat -c %s "$build/bench/minimal_win32.exe") bytes"
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
ratio=$(awk '/^round [0-9]+:/ {print $NF}' "$work/rounds.txt" | median)
[ -n "$ratio" ] || { echo "FAIL: no round measured" >&2; exit 1; }
echo "median ratio of $rounds rounds: $ratio"
[ -z "$check" ] && exit 0
awk -v r="$ratio" -v c="$check" 'BEGIN {
    if (r > c) { printf "FAIL: start-up %.3f times the minimal window, more than %s\n", r, c; exit 1 } }' >&2
