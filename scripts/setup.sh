#!/usr/bin/env bash
# Installs what Belvano needs on Debian 12, by group:
#   setup.sh run      building the program, its help file, and running both
#   setup.sh package  run, and building the Debian package (scripts/package.sh)
#   setup.sh test     all of the above and every tool the tests use (the default)
#   setup.sh --list GROUP   prints the group's packages, one a line, and installs nothing
# Only missing packages are installed; root runs apt-get directly, others through sudo.
set -euo pipefail

# One list: each line is a group and the packages it adds. A group takes the
# lines of the groups before it (package takes run's, test takes every line).
package_table() {
    cat <<'EOF'
# compiler, build tools, Qt; a font with Chinese glyphs; the QR picture and
# the icons are drawn at build time (qrencode, ImageMagick, rsvg-convert, python3)
run      build-essential cmake ninja-build pkg-config python3
run      qt6-base-dev qt6-base-dev-tools libgl-dev fonts-arphic-gbsn00lp
run      qrencode imagemagick librsvg2-bin
# the help file: compiler (chmcmd) and GBK conversion (iconv); Help > Content
# and Help > Web open their documents through xdg-open, the help in xchm
run      fp-utils libc-bin xdg-utils xchm
# the Debian package: dpkg-shlibdeps, file (CPack's DEB generator), the
# desktop entry and AppStream validators; strace hands chmcmd the commit's
# time to stamp in the help file, so a release build is the same every time
package  dpkg-dev file desktop-file-utils appstream strace
# tests: QR decoder, X server and tools, a window manager that frames the
# windows, benchmark, sanitizers, help file reader
test     libzxing-dev libbenchmark-dev xvfb xauth x11-utils xdotool libx11-dev openbox
test     clang libclang-rt-14-dev util-linux libchm-bin doctest-dev
# Qt's own translations, which the package recommends: the texts in Chinese and German
test     qt6-translations-l10n
# what differs between two builds of one release (the minimal diffoscope:
# archives and text; it reads more with the tools it recommends)
test     diffoscope-minimal
# lint tests
test     clang-tidy clang-format
# the Debian package checked as Debian checks its own: lintian, and
# hardening-check (devscripts)
test     lintian devscripts
# the web site: WebAssembly build, its tests in node and a headless browser
test     emscripten nodejs chromium chromium-driver python3-selenium
# Windows: cross compilers, Wine to run what they build, the installer and
# the icon tools. The machine's Wine stays 64-bit only: the 32-bit program
# runs under Debian's wine32 in a root of its own, which mmdebstrap (below)
# makes when the tests first need it (tests/win32/wine32root.sh), so that a
# kernel without 32-bit support leaves every 64-bit run as it is.
test     g++-mingw-w64-x86-64 g++-mingw-w64-i686 wine wine64 nsis icoutils
# Wine's own fonts: Tahoma, and Marlett for the title bars' button symbols
test     fonts-wine
# other architectures: a cross compiler and user-mode emulation
test     g++-aarch64-linux-gnu qemu-user
# tools the test scripts call that a minimal Debian lacks: ps, the vector
# model and the INI file generator, useradd, mount
test     procps python3 passwd mount
# the package on a minimal Debian 12 root, and the 32-bit Wine root (gpg
# lets mmdebstrap write signed-by; uidmap lets a user who is not root make
# one)
test     mmdebstrap gpg uidmap
EOF
}

groups=(run package test)
usage() {
    echo "usage: setup.sh [run|package|test] | setup.sh --list GROUP" >&2
    exit 2
}

list=0
if [ "${1:-}" = --list ]; then
    list=1
    shift
fi
group=${1:-test}
[ $# -le 1 ] || usage
last=-1
for i in "${!groups[@]}"; do
    [ "${groups[i]}" = "$group" ] && last=$i
done
[ "$last" -ge 0 ] || usage

packages=()
while read -r line_group names; do
    case $line_group in '' | '#'*) continue ;; esac
    for i in $(seq 0 "$last"); do
        if [ "${groups[i]}" = "$line_group" ]; then
            read -r -a more <<<"$names"
            packages+=("${more[@]}")
        fi
    done
done < <(package_table)

if [ "$list" -eq 1 ]; then
    printf '%s\n' "${packages[@]}"
    exit 0
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
# The site's audits (axe-core, Lighthouse) are npm packages, pinned by the
# lock file beside their package.json: installed into tests/web/node_modules
# when that is missing or was installed from another lock.
npm_audits() {
    local dir
    dir=$(CDPATH= cd -- "$(dirname -- "$0")/../tests/web" && pwd)
    [ "$group" = test ] || return 0
    if ! cmp -s "$dir/package-lock.json" "$dir/node_modules/.belvano-installed-lock"; then
        echo "Installing the site's audit tools (npm ci in tests/web)"
        (cd "$dir" && npm ci --no-audit --no-fund --loglevel=error)
        cp "$dir/package-lock.json" "$dir/node_modules/.belvano-installed-lock"
    fi
}

if [ ${#missing[@]} -eq 0 ]; then
    npm_audits
    exit 0
fi

echo "Installing: ${missing[*]}"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
npm_audits
