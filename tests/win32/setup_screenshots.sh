#!/usr/bin/env bash
# Pictures of the installer's and uninstaller's pages under Wine's virtual
# desktop, clicked through by tests/win32/setup_pages.cpp: welcome, folder
# and finish, then the uninstaller's confirmation and its last page, as
# docs/win32-setup-*.png, or at another resolution (DPI, say 192) as
# docs/win32-setup-*-DPIdpi.png.
# usage: setup_screenshots.sh INSTALLER.exe WALKER.exe WORKDIR WINEPREFIX OUTDIR [DPI]
set -euo pipefail
installer=$1 walker=$2 work=$3 prefix=$4 outdir=$5 dpi=${6:-96}
here=$(CDPATH= cd -- "$(dirname -- "$0")" && pwd)
rm -rf "$work"
mkdir -p "$work/poses" "$outdir"
export WINEPREFIX="$prefix"
source "$here/wineenv.sh"
source "$here/installer.sh"

size=640x480 suffix=
desktop='HKCU\Control Panel\Desktop'
if [ "$dpi" != 96 ]; then
    size=1024x768 suffix=-${dpi}dpi
    wine reg add "$desktop" /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
    wine_idle
fi

# walk COMMAND NAMES...: the walker under the desktop, a picture of page N
# named by the Nth of NAMES.
taken=0
walk() {
    local command=$1 driven ready n name
    shift
    local names=("$@")
    : >"$work/walk.log"
    wine explorer /desktop=setup,$size "$walker" "$command" "$(winepath -w "$work/poses")" \
        >"$work/walk.log" 2>&1 &
    driven=$!
    # The desktop stays while a program on it runs (the one Finish started).
    while kill -0 "$driven" 2>/dev/null && ! grep -q '^pages:' "$work/walk.log"; do
        for ready in "$work"/poses/page*.ready; do
            [ -e "$ready" ] || continue
            n=$(basename "$ready" .ready)
            n=${n#page}
            name=${names[$((n - 1))]:-page$n}
            sleep 0.5 # the last paint
            import -display "$DISPLAY" -window root -crop "$size+0+0" +repage "$outdir/win32-$name$suffix.png"
            rm -f "$ready"
            taken=$((taken + 1))
            echo "$outdir/win32-$name$suffix.png"
        done
        sleep 0.1
    done
    tr -d '\r' <"$work/walk.log"
}

own=$(installer_default_dir)
walk "\"$(winepath -w "$installer")\"" setup-welcome setup-folder setup-finish
# The finish page started the program: closed once it is there.
closed() { wine taskkill /f /im belvano.exe >/dev/null 2>&1; }
xs_poll 20 closed || echo "the finish page started no program"
wine_idle
walk "\"$own\\$installer_uninstaller\"" uninstall-confirm uninstall-done
wine_idle
if [ "$dpi" != 96 ]; then
    wine reg add "$desktop" /v LogPixels /t REG_DWORD /d 96 /f >/dev/null 2>&1
    wine_idle
fi
[ "$taken" -eq 5 ]
