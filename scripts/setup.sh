#!/usr/bin/env bash
# Installs what building, running and testing Belvano needs on Debian 12.
# Only missing packages are installed; root runs apt-get directly, others through sudo.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools libqrencode-dev libgl-dev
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
    # Windows: cross compiler, and Wine to run what it builds
    g++-mingw-w64-x86-64 wine wine64
    # the plain layers' tests (doctest), and ARM64: cross compiler and qemu-user to run them
    doctest-dev g++-aarch64-linux-gnu qemu-user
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
