#!/usr/bin/env bash
# Installs what building, running and testing Belvano needs on Debian 12.
# Only missing packages are installed; root runs apt-get directly, others through sudo.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools libgl-dev
    fonts-arphic-gbsn00lp
    # tests: decoder, X server and tools, benchmark, fuzzing
    libzxing-dev libbenchmark-dev xvfb xauth x11-utils xdotool libx11-dev imagemagick
    clang libclang-rt-14-dev util-linux
    # lint tests
    clang-tidy clang-format
    # packaging: dpkg-shlibdeps, desktop entry and AppStream validators
    dpkg-dev desktop-file-utils appstream
    # help file: compiler (chmcmd), GBK conversion (iconv), reader for the tests, viewer
    fp-utils libc-bin libchm-bin xchm
    # the web site: WebAssembly build, its tests in node and a headless browser
    emscripten nodejs chromium chromium-driver python3-selenium
    # Windows: cross compilers (64- and 32-bit), Wine to run what they build,
    # the installer compiler and the icon tool; qrencode draws both programs'
    # QR picture at build time.
    # (No wine32: it needs a kernel that runs 32-bit programs, and once
    # installed Debian's wine prefers its loader even for 64-bit programs.)
    g++-mingw-w64-x86-64 g++-mingw-w64-i686 wine wine64 nsis icoutils qrencode
    # tools the build and the test scripts call that a minimal Debian lacks:
    # file (CPack's DEB generator), ps, the vector model and the INI file generator,
    # useradd, mount
    file procps python3 passwd mount
    # the package on a minimal Debian 12 root (gpg lets mmdebstrap write signed-by)
    mmdebstrap gpg
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
