#!/usr/bin/env bash
# The Debian package as Debian checks its own: lintian, pedantic and
# informational tags included, finds nothing, and every program in it is
# hardened as dpkg-buildflags (hardening=+all) builds Debian's.
# Usage: lintian.sh PACKAGE.deb | DIR   (DIR: the one belvano_*.deb in it)
set -euo pipefail
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
deb=${1:?package or folder}
if [ -d "$deb" ]; then
    debs=("$deb"/belvano_*.deb)
    [ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "not one belvano_*.deb in $deb: ${debs[*]}"
    deb=${debs[0]}
fi
[ -f "$deb" ] || fail "no package $deb"
for tool in lintian hardening-check objdump; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup.sh test installs it)"
done
status=0

# Root is how CI runs, and lintian says so on stderr: only its tags count.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tags=$(lintian --pedantic --display-info --fail-on error,warning,info,pedantic "$deb" 2>"$work/lintian.err") ||
    [ -n "$tags" ] || { cat "$work/lintian.err" >&2; fail "lintian failed on $deb"; }
if [ -n "$tags" ]; then
    echo "FAIL: lintian tags on $(basename "$deb"):"
    echo "$tags"
    status=1
fi

mkdir "$work/root"
dpkg-deb -x "$deb" "$work/root"
programs=()
while IFS= read -r -d '' file; do
    [ "$(head -c 4 "$file" | od -An -tx1 | tr -d ' ')" = 7f454c46 ] && programs+=("$file")
done < <(find "$work/root" -type f -print0)
[ ${#programs[@]} -gt 0 ] || fail "no program in $deb"
for program in "${programs[@]}"; do
    name=${program#"$work/root"}
    # Control flow protection is not asked of the linker's mark: Debian 12's
    # C start files (crt1.o, crti.o) carry no IBT/SHSTK note, so no program
    # there has it (/usr/bin/ls neither). What the compiler adds is checked
    # below instead.
    report=$(hardening-check --nocfprotection "$program") || {
        echo "FAIL: hardening-check $name:"
        echo "$report"
        status=1
    }
    # -fcf-protection starts every function whose address is taken with
    # endbr64; without it, only the start files' two are there.
    if [ "$(uname -m)" = x86_64 ]; then
        marks=$(objdump -d --no-show-raw-insn "$program" | grep -c $'\tendbr64' || true)
        [ "$marks" -gt 100 ] || { echo "FAIL: $name: $marks endbr64, built without -fcf-protection"; status=1; }
    fi
    echo "$name: $(sed -n 's/^ //p' <<<"$report" | tr '\n' ';' | sed 's/;$//; s/;/; /g')"
done
[ $status -eq 0 ] && echo "lintian: no tags on $(basename "$deb"); ${#programs[@]} program(s) hardened"
exit $status
