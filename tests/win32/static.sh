#!/usr/bin/env bash
# What the Windows program and its installer are as files, checked without
# running them (the 32-bit program cannot run where the kernel refuses
# 32-bit Linux programs, as Wine's 32-bit loader is one).
# usage: static.sh PROGRAM.exe ICON.ico ARCH(x64|x86) [INSTALLER.exe]
set -euo pipefail
program=$1 icon=$2 arch=$3 installer=${4:-}
status=0
fail() { echo "FAIL: $*"; status=1; }

case $arch in
x64) format=pei-x86-64 stub="PE32+ executable" tools=x86_64-w64-mingw32 ;;
x86) format=pei-i386 stub="PE32 executable" tools=i686-w64-mingw32 ;;
*) echo "unknown architecture $arch"; exit 2 ;;
esac
$tools-objdump -f "$program" | grep -q "file format $format" || fail "not $format"

# Only the system's own libraries: the runtime is linked in.
system="kernel32 user32 gdi32 comctl32 shell32 ole32 msvcrt advapi32"
while read -r dll; do
    name=$(echo "${dll%.*}" | tr 'A-Z' 'a-z')
    case " $system " in *" $name "*) ;; *) fail "imports $dll" ;; esac
done < <($tools-objdump -p "$program" | sed -n 's/.*DLL Name: //p')

resources=$($tools-windres -i "$program" -O rc)
expect() { grep -qF -- "$1" <<<"$resources" || fail "resources lack: $1"; }
expect '"TFRMMAIN" DIALOGEX'
expect '"TFRMMAIN" MENU'
expect '"TFRMVISITEPHONE" DIALOGEX'
expect '"TABOUTBOX" DIALOGEX'
expect '"MAINICON" 14 /* RT_GROUP_ICON */'
expect '"QRCODE" 2 /* RT_BITMAP */'
expect 'LANGUAGE 4, 2'
expect 'FILEVERSION 2023, 0, 0, 0'
expect 'PRODUCTVERSION 2023, 0, 0, 0'
expect 'BLOCK "080403A8"'
expect 'VALUE "FileVersion", "2023.0.0.0"'
expect 'VALUE "ProductVersion", "1.0.0.0"'
expect 'VALUE "Translation", 0x804, 936'
expect '1 24 /* RT_MANIFEST */'
expect 'Microsoft.Windows.Common-Controls'
expect 'PerMonitorV2'
# Every other version string is empty.
others=$(grep -E '^ *VALUE "[A-Za-z]+", "' <<<"$resources" | grep -vE '"(FileVersion|ProductVersion)"' \
    | grep -v '", ""$' || true)
[ -z "$others" ] || fail "version strings not empty: $others"

# The icon: 32 x 32 in 16 colours for old shells, and every size Windows
# shows (small, list, large, extra large, at up to twice the scale) drawn in
# full colour at that size; the program carries that very icon.
. "$(dirname "$0")/../icons.sh"
icons=$(icotool -l "$icon")
grep -q -- '--width=32 --height=32 --bit-depth=4 --palette-size=16' <<<"$icons" || fail "no 32x32 16-colour icon"
pictures=$(mktemp -d)
trap 'rm -rf "$pictures"' EXIT
icotool -x -o "$pictures" "$icon"
for size in 16 24 32 48 64 128 256; do
    drawn=$(ls "$pictures"/*_${size}x${size}x32.png 2>/dev/null) || {
        fail "no ${size}x$size full-colour icon"
        continue
    }
    why=$(icon_drawn "$drawn" "$size") || fail "icon: ${why#"$pictures/"}"
done
# The resource compiler lays the file out again: the pictures are compared.
mkdir "$pictures/program"
wrestool -x --type=14 --name=MAINICON -o "$pictures/program.ico" "$program"
icotool -x -o "$pictures/program" "$pictures/program.ico"
for drawn in "$pictures"/*.png; do
    cmp -s "$drawn" "$pictures/program/program${drawn#"$pictures/$(basename "${icon%.ico}")"}" ||
        fail "the program's icon differs from $icon in $(basename "$drawn")"
done

if [ -n "$installer" ]; then
    [ -s "$installer" ] || fail "no installer"
    # NSIS writes its stub first: a Windows program of the chosen target.
    file "$installer" | grep -q "$stub" || fail "installer: $(file -b "$installer")"
fi
echo "$program: $(stat -c %s "$program") bytes${installer:+, installer $(stat -c %s "$installer") bytes}"
exit $status
