#!/usr/bin/env bash
# What the Windows program and its installer are as files, checked without
# running them (the 32-bit program cannot run where the kernel refuses
# 32-bit Linux programs, as Wine's 32-bit loader is one), and that Windows 7
# SP1 can load it.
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

# Windows 7 SP1 and later. Each import is one Windows 7 has (a function
# missing there stops the loader before any window appears); the ones a
# program is most tempted to import, newer than that, are named apart, as
# they must be looked up at run time.
here=$(CDPATH= cd -- "$(dirname -- "$0")" && pwd)
headers=$($tools-objdump -p "$program")
imports=$(awk '
    /^\tDLL Name: / { dll = tolower($3); next }
    dll != "" && /^\t[0-9a-f]+\t/ { print dll, ($3 == "" || $3 == "<none>" ? "#" $2 : $3); next }
    /^$/ { dll = "" }' <<<"$headers")
[ -n "$imports" ] || fail "no imports read from $program"
known=$(sed 's/#.*//' "$here/win7_imports.txt" | awk 'NF == 2 { print tolower($1), $2 }')
while read -r dll function; do
    grep -qxF "$dll $function" <<<"$known" ||
        fail "imports $dll!$function, which is not in win7_imports.txt: is it on Windows 7 SP1?"
done <<<"$imports"
newer="GetDpiForWindow:10_1607 AdjustWindowRectExForDpi:10_1607 SystemParametersInfoForDpi:10_1607
    GetDpiForSystem:10_1607 GetSystemMetricsForDpi:10_1607 EnableNonClientDpiScaling:10_1607
    SetThreadDpiAwarenessContext:10_1607 GetThreadDpiAwarenessContext:10_1607
    GetWindowDpiAwarenessContext:10_1607 SetProcessDpiAwarenessContext:10_1703
    SetDialogDpiChangeBehavior:10_1703 SetDialogControlDpiChangeBehavior:10_1703
    GetDpiForMonitor:8.1 SetProcessDpiAwareness:8.1 GetProcessDpiAwareness:8.1
    GetSystemTimePreciseAsFileTime:8 CreateFile2:8 WaitOnAddress:8 WakeByAddressSingle:8
    SetDefaultDllDirectories:8 AddDllDirectory:8 SetThreadDescription:10_1607"
for pair in $newer; do
    function=${pair%%:*} version=${pair#*:}
    ! grep -q " $function\$" <<<"$imports" ||
        fail "imports $function (Windows ${version/_/ } on): Windows 7 cannot load it; look it up at run time"
    ! grep -q " $function\$" <<<"$known" || fail "win7_imports.txt lists $function, which Windows 7 lacks"
done
# The PE header names the version too.
for field in MajorOSystemVersion:6 MinorOSystemVersion:1 MajorSubsystemVersion:6 MinorSubsystemVersion:1; do
    value=$(awk -v name="${field%%:*}" '$1 == name { print $2 }' <<<"$headers")
    [ "$value" = "${field#*:}" ] || fail "PE header: ${field%%:*} is '$value', not ${field#*:}"
done
# ASLR and DEP: the loader may put the program at any address (x64: anywhere
# in 64 bits), which takes its relocations too, and never runs its data.
pe_flags() { # header field -> the flags objdump lists under it, one a line
    awk -v name="$1" '$1 == name { on = 1; next } on && /^\t+[[:alnum:]_ ]+$/ { sub(/^\t+/, ""); print; next }
                      { on = 0 }' <<<"$headers"
}
want="DYNAMIC_BASE NX_COMPAT"
[ "$arch" = x86 ] || want="$want HIGH_ENTROPY_VA"
for flag in $want; do
    pe_flags DllCharacteristics | grep -qx "$flag" || fail "PE header: DllCharacteristics lacks $flag"
done
pe_flags Characteristics | grep -q . || fail "PE header: no Characteristics read"
! pe_flags Characteristics | grep -qx "relocations stripped" ||
    fail "PE header: relocations stripped, so the loader cannot move the program"
# The manifest: the four Windows versions it is made for, and the DPI
# awareness each understands.
manifest=$(mktemp)
wrestool -x --raw --type=24 --name=1 "$program" >"$manifest"
why=$(python3 - "$manifest" <<'PY'
import sys
import xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
want = {"{35138b9a-5d96-4fbd-8e2d-a2440225f93a}": "Windows 7",
        "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}": "Windows 8",
        "{1f676c76-80e1-4239-95bb-83d0f6d0da78}": "Windows 8.1",
        "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}": "Windows 10 and 11"}
ids = [e.get("Id", "").lower() for e in root.iter("{urn:schemas-microsoft-com:compatibility.v1}supportedOS")]
for guid, name in want.items():
    if guid not in ids:
        print(f"no supportedOS for {name}")
for guid in ids:
    if guid not in want:
        print(f"supportedOS {guid} is none of Windows 7, 8, 8.1, 10")
def text(ns, tag):
    return [(e.text or "").strip() for e in root.iter(f"{{http://schemas.microsoft.com/SMI/{ns}/WindowsSettings}}{tag}")]
if text("2005", "dpiAware") != ["true/pm"]:
    print(f"dpiAware {text('2005', 'dpiAware')}, not true/pm")
awareness = text("2016", "dpiAwareness")
if len(awareness) != 1 or awareness[0].split(",")[0].strip() != "PerMonitorV2":
    print(f"dpiAwareness {awareness} does not ask for PerMonitorV2 first")
PY
) || fail "manifest unreadable"
rm -f "$manifest"
while read -r line; do
    [ -z "$line" ] || fail "manifest: $line"
done <<<"$why"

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
# Every picture in it, the 16-colour one too, is the one drawing: that of
# ui/icons/belvano.svg.
mkdir "$pictures/svg"
drawing=$pictures/svg/drawing.png
rsvg-convert --width 256 --height 256 --format png --output "$drawing" \
    "$here/../../ui/icons/belvano.svg"
for drawn in "$pictures"/*_*x*x*.png; do
    why=$(icon_same_drawing "$drawn" "$drawing") || fail "icon: ${why//"$pictures/"/}"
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
