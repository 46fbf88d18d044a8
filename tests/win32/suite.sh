#!/usr/bin/env bash
# Runs the Windows program under Wine in a private X server and drives it with
# the Windows console driver: in the build folder, under a German locale, and,
# given an installer, once more as installed (settings then in %APPDATA%),
# followed by a silent uninstall that must leave the settings, then installs
# over a copy in a folder of one's own, an uninstall with the help file
# open, other products' files beside an install, a kept copy of the
# uninstaller, a running program, the pages clicked through (the walker
# beside the driver) and installs on older Windows versions
# (tests/win32/installer.sh);
# with BELVANO_OTHER_INSTALLER naming the other architecture's installer,
# the two on one system as well.
# usage: suite.sh PROGRAM.exe DRIVER.exe WORKDIR WINEPREFIX URL [INSTALLER.exe]
set -euo pipefail
program=$1 driver=$2 work=$3 prefix=$4 url=$5 installer=${6:-}
here=$(CDPATH= cd -- "$(dirname -- "$0")" && pwd)
start=$SECONDS
rm -rf "$work"
mkdir -p "$work/bin" "$work/locale"
export WINEPREFIX="$prefix"
# A copy of the build's program and help file of this run's own: another
# prefix's run of the same build may go at the same time, and a program
# beside its build keeps its settings beside it.
cp "$program" "$work/bin/belvano.exe"
[ ! -f "$(dirname "$program")/belvano.chm" ] || cp "$(dirname "$program")/belvano.chm" "$work/bin/"
program=$work/bin/belvano.exe
# A 32-bit program runs under the 32-bit Wine of a root of its own, which
# needs a kernel that starts 32-bit programs: skipped (77), saying so, where
# the kernel cannot.
case $(file -b "$program") in
"PE32 executable"*)
    if ! why=$(bash "$here/wine32root.sh" can-run); then
        echo "SKIP: the 32-bit program was not run: $why"
        exit 77
    fi
    bash "$here/wine32root.sh" make >/dev/null
    export WINE32=1
    ;;
esac
# WINEARCH=win32 makes the prefix, when new, a 32-bit Windows; by default it is a 64-bit one.
status=0
fail() { echo "FAIL: $*"; status=1; }

source "$here/wineenv.sh"
source "$here/installer.sh"

# The host's QR reader for the picture the driver saved.
c++ -std=c++20 -O1 -o "$work/qrdecode" "$here/qrdecode.cpp" -lZXing

# One run of the driver's suite; $1 names it, $2 is the program, $3 its settings file.
suite() {
    local name=$1 exe=$2 ini=$3 out="$work/$1"
    mkdir -p "$out"
    : >"$work/opened.txt"
    echo "== $name: $exe"
    local t=$SECONDS
    if ! wine "$driver" suite "$(winepath -w "$exe")" "$ini" "$(winepath -w "$out")" \
        | tr -d '\r' | tee "$out/driver.log"; then
        fail "$name: the driver's checks"
    fi
    wine_idle
    local decoded
    if decoded=$("$work/qrdecode" "$out/qr.bmp"); then
        [ "$decoded" = "$url" ] || fail "$name: QR picture reads '$decoded', not '$url'"
    else
        fail "$name: no black-and-white QR code in the phone dialog's picture"
    fi
    # The address reached the desktop (the help file went to Wine's own
    # viewer, checked by the driver).
    grep -qxF "$url" "$work/opened.txt" || fail "$name: the shell did not get $url"
    echo "-- shell got: $(tr '\n' ' ' <"$work/opened.txt")"
    echo "== $name: $((SECONDS - t)) s"
}

echo "== the prefix's system fonts"
wine "$driver" fonts | tr -d '\r' || fail "system fonts"
wine_idle

suite build "$program" "$(winepath -w "${program%.exe}.ini")"

echo "== a copy without a help file"
copy="$work/副本 copy"
mkdir -p "$copy"
cp "$program" "$copy/计算 calc.exe"
wine "$driver" nohelp "$(winepath -w "$copy/计算 calc.exe")" | tr -d '\r' || fail "no help file"
wine_idle

# Start-up of a portable copy and of the build's: nothing written beside
# the program, no shell32, before the window shows.
echo "== start-up"
copy="$WINEPREFIX/drive_c/便携 start"
mkdir -p "$copy"
cp "$program" "$copy/belvano.exe"
wine "$driver" quietstart "$(winepath -w "$copy/belvano.exe")" | tr -d '\r' || fail "start-up"
rm -rf "$copy"
wine_idle

# A portable copy unpacked into folders of odd names, a Chinese one among
# them: Help > Content shows the help there too, or says it cannot.
for name in "a b" "便携" "便携 ü"; do
    echo "== a portable copy in '$name'"
    copy="$WINEPREFIX/drive_c/$name"
    mkdir -p "$copy"
    cp "$program" "$copy/belvano.exe"
    [ ! -f "${program%.exe}.chm" ] || cp "${program%.exe}.chm" "$copy/belvano.chm"
    wine "$driver" help "$(winepath -w "$copy/belvano.exe")" | tr -d '\r' || fail "help in '$name'"
    rm -rf "$copy"
    wine_idle
done

echo "== German locale's decimal comma"
localedef -i de_DE -f UTF-8 "$work/locale/de_DE.UTF-8" 2>/dev/null || true
if ! LOCPATH="$work/locale" LC_ALL=de_DE.UTF-8 LANG=de_DE.UTF-8 \
    wine "$driver" comma "$(winepath -w "$program")" | tr -d '\r'; then
    fail "decimal comma"
fi
wine_idle

# The user's own decimal symbol: one that is part of a number's text, white
# space or not one byte is not used, and the fields keep ".".
echo "== decimal symbols"
international='HKCU\Control Panel\International'
saved=$(wine reg query "$international" /v sDecimal | tr -d '\r' | sed -n 's/^ *sDecimal *REG_SZ *//p')
for pair in "'=" "E=." "0=." "-=." " =." "٫=."; do
    symbol=${pair%=*} separator=${pair##*=}
    [ -n "$separator" ] || separator=$symbol
    wine reg add "$international" /v sDecimal /d "$symbol" /f >/dev/null
    if ! wine "$driver" comma "$(winepath -w "$program")" "$separator" | tr -d '\r'; then
        fail "decimal symbol '$symbol'"
    fi
    wine_idle
done
wine reg add "$international" /v sDecimal /d "${saved:-.}" /f >/dev/null
wine_idle

# The resolution is read when a program starts: the windows at 144 and 192
# dpi, measured in the fonts the prefix gives 宋体. Set back to 96 after.
set_dpi() {
    wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1
    wine_idle
}
for dpi in 144 192; do
    echo "== $dpi dpi"
    set_dpi "$dpi"
    wine "$driver" dpi "$(winepath -w "$program")" | tr -d '\r' || fail "$dpi dpi"
    wine_idle
done
# The system's fonts at 24 pixels ("make text bigger"), at 96 and 192 dpi;
# the driver sets them back.
for dpi in 96 192; do
    echo "== large system fonts, $dpi dpi"
    set_dpi "$dpi"
    wine "$driver" largefonts "$(winepath -w "$program")" | tr -d '\r' ||
        fail "large system fonts, $dpi dpi"
    wine_idle
done
set_dpi 96

# Windows 7 to 10 1511 have none of the functions the program looks up for
# windows of differing resolutions: a copy in which each of those names is
# changed to one no Windows has (same length, last letter X) finds none of
# them either. Its windows at 96 dpi, moved to 192 and back (as 8.1 moves
# them), and at 144.
echo "== without the functions of Windows 10"
older="$work/older/belvano.exe"
mkdir -p "$work/older"
if python3 - "$program" "$older" <<'PY'; then
import sys
data = open(sys.argv[1], "rb").read()
for name in (b"GetDpiForWindow", b"AdjustWindowRectExForDpi", b"SystemParametersInfoForDpi",
             b"SetDialogDpiChangeBehavior"):
    if data.count(b"\0" + name + b"\0") != 1:
        sys.exit(f"{name.decode()} is not in the program once, as the name it looks up")
    data = data.replace(b"\0" + name + b"\0", b"\0" + name[:-1] + b"X\0")
open(sys.argv[2], "wb").write(data)
PY
    for dpi in 96 144; do
        echo "-- $dpi dpi"
        set_dpi "$dpi"
        wine "$driver" dpi "$(winepath -w "$older")" | tr -d '\r' || fail "$dpi dpi, without Windows 10's functions"
        wine_idle
        if [ "$dpi" = 96 ]; then
            wine "$driver" moved "$(winepath -w "$older")" | tr -d '\r' ||
                fail "moved, without Windows 10's functions"
            wine_idle
        fi
    done
    set_dpi 96
else
    fail "no copy without Windows 10's functions"
fi

if [ -n "$installer" ]; then
    echo "== installer $(basename "$installer")"
    appdata=$(winepath -u "$(wine cmd /c echo %APPDATA% | tr -d '\r')")
    rm -rf "$appdata/belvano" # left by an interrupted run
    wine "$installer" /S
    wine_idle
    installed=$(winepath -u "$(installer_default_dir)")
    for f in $installer_files; do
        [ -f "$installed/$f" ] || fail "installer: $installed/$f missing"
    done
    startmenu=$(winepath -u "$(wine cmd /c echo %ProgramData% | tr -d '\r')\\Microsoft\\Windows\\Start Menu\\Programs")
    [ -f "$startmenu/波动计算器Belvano.lnk" ] || fail "installer: no Start-menu shortcut in $startmenu"
    # Each kind's entry in its own view of the registry: a 32-bit program's
    # is where 64-bit Windows keeps those of 32-bit programs.
    view=/reg:64
    [ "$(installer_kind "$installer")" = x64 ] || view=/reg:32
    wine reg query "$installer_key" /v UninstallString $view >/dev/null 2>&1 ||
        fail "installer: no uninstall entry in the $view view"
    if [ -f "$installed/belvano.exe" ]; then
        suite installed "$installed/belvano.exe" "$(winepath -w "$appdata/belvano/belvano.ini")"
        [ ! -e "$installed/belvano.ini" ] || fail "installed: settings written to Program Files"
        wine "$installed/$installer_uninstaller" /S
        wine_idle
        xs_poll 30 installer__uninstalled "$installed" || true
        [ ! -e "$installed/belvano.exe" ] || fail "uninstall: the program is still there"
        [ ! -e "$startmenu/波动计算器Belvano.lnk" ] || fail "uninstall: the shortcut is still there"
        [ -f "$appdata/belvano/belvano.ini" ] || fail "uninstall: the user's settings are gone"
    fi
    installer_upgrade "$installer" "$url"
    installer_in_use "$installer"
    installer_foreign "$installer"
    installer_stale "$installer"
    installer_running "$installer"
    installer_pages "$installer" "$(dirname "$driver")/belvano_setup_pages.exe"
    installer_old_windows "$installer"
    # The other architecture's installer, when named: the two on one
    # 64-bit system (a 32-bit one runs only one of them).
    if [ -n "${BELVANO_OTHER_INSTALLER:-}" ] && [ "${WINEARCH:-win64}" = win64 ]; then
        installer_pair "$installer" "$BELVANO_OTHER_INSTALLER" || status=1
    fi
    # The prefix is shared with the build's other Windows tests, which expect
    # no installed program's settings.
    rm -rf "$appdata/belvano"
fi
echo "Windows program suite: $((SECONDS - start)) s"
exit $status
