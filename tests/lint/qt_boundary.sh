#!/usr/bin/env bash
# The plain C++ layers (base, calc, settings, panel, web) never see Qt: no Qt header in
# their sources, no Qt library in what their targets link, and a program built
# from them alone loads none.
# Usage: tests/lint/qt_boundary.sh <link closure file> <program built from them>
set -euo pipefail
root=$(CDPATH= cd -- "$(dirname -- "$0")/../.." && pwd)
closure=${1:?usage: qt_boundary.sh <link closure file> <program>}
program=${2:?usage: qt_boundary.sh <link closure file> <program>}
status=0

# Any spelling of a Qt include: <QString>, <QtCore/qstring.h>, "qglobal.h", ...
if grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"](Q[A-Za-z]+|Qt[A-Za-z]*/[^>"]*|q[a-z0-9_]+\.h)[>"]' \
    "$root/base" "$root/calc" "$root/settings" "$root/panel" "$root/web"; then
    echo "FAIL: a Qt header is included by a plain C++ layer (above)" >&2
    status=1
fi
if grep -n -i 'qt' "$closure"; then
    echo "FAIL: a plain C++ target links Qt (above, from $closure)" >&2
    status=1
fi
[ -s "$closure" ] || { echo "FAIL: empty link closure $closure" >&2; status=1; }
if ldd "$program" | grep -i 'libQt'; then
    echo "FAIL: $program loads Qt" >&2
    status=1
fi
[ "$status" -eq 0 ] && echo "Qt boundary holds: $(tr '\n' ' ' <"$closure")"
exit "$status"
