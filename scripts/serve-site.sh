#!/usr/bin/env bash
# Serves the built site (scripts/build-web.sh) on this machine only, for a look.
# Usage: scripts/serve-site.sh [PORT]    (default 8000; the site from $BELVANO_WEB_BUILD or build-web)
set -euo pipefail
root=$(CDPATH= cd -- "$(dirname -- "$0")/.." && pwd)
site=${BELVANO_WEB_BUILD:-$root/build-web}/site
[ -f "$site/index.html" ] || {
    echo "serve-site: no site in $site; run scripts/build-web.sh first" >&2
    exit 1
}
port=${1:-8000}
echo "Belvano's site: http://127.0.0.1:$port/  (Ctrl+C stops)"
exec python3 -m http.server --bind 127.0.0.1 --directory "$site" "$port"
