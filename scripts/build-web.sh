#!/usr/bin/env bash
# Builds the product web site and the WebAssembly conformance driver with
# Debian's emscripten:
#   <out>/site/                the site, ready for any static host
#   <out>/numtext_driver.js    tests/calc/numtext_driver.cpp, run as `node <out>/numtext_driver.js`
# Usage: scripts/build-web.sh [BUILD_DIR]
#   The site is built for the BELVANO_WEB_URL cached in BUILD_DIR, a configured
#   build of the program (so both carry the same address); without one, for the
#   default in cmake/weburl.cmake. <out> is $BELVANO_WEB_BUILD, else build-web.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${BELVANO_WEB_BUILD:-$root/build-web}

fail() {
    echo "build-web: $*" >&2
    exit 1
}
command -v emcc >/dev/null || fail "emcc not found (scripts/setup.sh installs emscripten)"

if [ $# -gt 0 ]; then
    build=$(cd "$1" && pwd) || fail "no build folder $1"
    url=$(cmake -DBELVANO_BUILD_DIR="$build" -P "$root/cmake/weburl.cmake")
else
    url=$(cmake -P "$root/cmake/weburl.cmake")
fi

# Debian's emcc runs its JavaScript tools with node; a node other than
# Debian's does not look in Debian's module folder for them.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

mkdir -p "$out/obj"
# The core through the software extended format (wasm has no 80-bit type
# anyway), with C++ exceptions on: the page catches the core's errors.
cxxflags=(-std=c++20 -Oz -fexceptions -DBELVANO_SOFT_EXTENDED -Wall -Wextra
    -include "$root/web/compat/bit_cast.h" -I"$root")
objects=()
for src in calc/numtext.cpp calc/fparith.cpp calc/softextended.cpp panel/calcpanel.cpp \
    panel/errortext.cpp panel/separator.cpp web/entry.cpp tests/calc/numtext_driver.cpp; do
    obj=$out/obj/$(basename "$src" .cpp).o
    emcc "${cxxflags[@]}" -c "$root/$src" -o "$obj"
    objects+=("$obj")
done
core=("${objects[@]:0:3}")
panel=("${objects[@]:3:3}")

# The page's module: no file system, no iostream, loaded by web/app.js.
site=$out/site
rm -rf "$site"
mkdir -p "$site/screenshots" "$site/icons"
emcc -Oz -fexceptions "${core[@]}" "${panel[@]}" "$out/obj/entry.o" -o "$site/belvano-core.js" \
    -sENVIRONMENT=web -sMODULARIZE=1 -sEXPORT_NAME=BelvanoCore -sFILESYSTEM=0 \
    -sEXPORTED_FUNCTIONS=_BelvanoFieldBuffer,_BelvanoClick,_BelvanoResult,_BelvanoResultSize \
    -sEXPORTED_RUNTIME_METHODS=cwrap

# The conformance driver, one file so that node's own fetch never comes into
# play, answering on standard output as the native one does.
emcc -Oz -fexceptions "${core[@]}" "$out/obj/numtext_driver.o" -o "$out/numtext_driver.js" \
    -sENVIRONMENT=node -sSINGLE_FILE=1 -sEXIT_RUNTIME=1 --pre-js "$root/web/node-stdin.js"

cp "$root/web/app.js" "$root/web/style.css" "$root/web/manifest.webmanifest" "$root/web/sw.js" "$site/"
cp "$root/docs/main-window.png" "$site/screenshots/main-window.png"
cp "$root/ui/icons/belvano.svg" "$root/ui/icons/belvano.png" "$site/icons/"

# The help pages, where the tree has them.
help_section='  <p>帮助随程序一同安装。</p>
  <p lang="en">The help comes with the program.</p>'
if [ -d "$root/help" ] && compgen -G "$root/help/*.html" >/dev/null; then
    # The pages and what they link to (style sheets, pictures), in their own
    # folders; the compiled help's project files stay behind.
    (cd "$root/help" && find . -type f \( -name '*.html' -o -name '*.htm' -o -name '*.css' \
        -o -name '*.png' -o -name '*.svg' -o -name '*.jpg' -o -name '*.gif' \) -print0 |
        while IFS= read -r -d '' f; do
            mkdir -p "$site/help/$(dirname "$f")"
            cp "$f" "$site/help/$f"
        done)
    items=
    for page in "$site"/help/*.html; do
        name=$(basename "$page")
        title=$(tr '\n' ' ' <"$page" | sed -n 's:.*<title>\([^<]*\)</title>.*:\1:p')
        item="    <li><a href=\"help/$name\">${title:-$name}</a></li>"
        if [ "$name" = index.html ]; then
            items="$item"$'\n'"$items"
        else
            items+="$item"$'\n'
        fi
    done
    help_section="  <ul class=\"help\">"$'\n'"$items  </ul>"
fi

# The address, escaped for an attribute.
html_url=${url//&/&amp;}
html_url=${html_url//\"/&quot;}
html_url=${html_url//</&lt;}
html_url=${html_url//>/&gt;}
# The help pages name the address too.
for help_page in "$site"/help/*.html; do
    [ -f "$help_page" ] || continue
    text=$(<"$help_page")
    printf '%s\n' "${text//@BELVANO_WEB_URL@/"$html_url"}" >"$help_page"
done
page=$(<"$root/web/index.html")
page=${page//@BELVANO_WEB_URL@/"$html_url"}
page=${page//@HELP_SECTION@/"$help_section"}
printf '%s\n' "$page" >"$site/index.html"
printf '%s\n' "$url" >"$out/address.txt"

echo "site for $url in $site"
(cd "$site" && find . -type f | sort | sed 's:^\./:  :')
echo "driver: node $out/numtext_driver.js"
