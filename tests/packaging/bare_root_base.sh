#!/usr/bin/env bash
# The minimal Debian 12 root the bare-root tests of a run start from, made
# once with mmdebstrap and kept as a tar file, which each test unpacks.
# Needs root and the package registry. Usage: bare_root_base.sh OUT.tar
set -euo pipefail
. "$(dirname "$0")/bare_root.sh"

[ $# -eq 1 ] || bare_fail "usage: bare_root_base.sh OUT.tar"
[ "$(id -u)" -eq 0 ] || bare_fail "making a root with mmdebstrap needs root"
command -v mmdebstrap >/dev/null || bare_fail "mmdebstrap is missing (scripts/setup.sh installs it)"
out=$1
mkdir -p "$(dirname "$out")"
rm -f "$out"
start=$SECONDS
bare_debootstrap "$out.part.tar"
mv "$out.part.tar" "$out"
echo "time: mmdebstrap $((SECONDS - start)) s, $(du -h "$out" | cut -f1) in $out"
