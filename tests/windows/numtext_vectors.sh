#!/usr/bin/env bash
# Feeds the committed number vectors through numtext_driver (here a Windows
# build run under Wine) and compares its answers with the model's, byte for
# byte: the driver writes in binary mode, so no CR may appear.
# Usage: numtext_vectors.sh <vectors file> <work folder> <command running the driver...>
set -euo pipefail
vectors=${1:?usage: numtext_vectors.sh <vectors> <work folder> <command...>}
work=${2:?usage: numtext_vectors.sh <vectors> <work folder> <command...>}
shift 2
[ $# -gt 0 ] || { echo "no driver command" >&2; exit 2; }
mkdir -p "$work"
requests=$work/requests.txt expected=$work/expected.txt actual=$work/actual.txt

# As the native test reads them: "#" lines stand between pairs, a request is
# followed by its answer. Bytes, not characters: some requests are not UTF-8.
LC_ALL=C awk -v req="$requests" -v ans="$expected" '
    !want && /^#/ { next }
    !want { print > req; want = 1; n++; next }
    { print > ans; want = 0 }
    END { if (want) { print "request without an answer at the end" > "/dev/stderr"; exit 1 }
          if (n <= 1000) { print "vector file looks truncated: " n > "/dev/stderr"; exit 1 } }
' "$vectors"

"$@" <"$requests" >"$actual"
count=$(wc -l <"$requests")
if cmp -s "$expected" "$actual"; then
    echo "$count answers equal to the model's, byte for byte"
    exit 0
fi
echo "FAIL: answers differ from the model's ($count requests); first differences:" >&2
LC_ALL=C diff "$expected" "$actual" | head -n 24 | cat -A >&2
exit 1
