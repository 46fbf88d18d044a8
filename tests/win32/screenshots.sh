#!/usr/bin/env bash
# Pictures of the Windows program under Wine's virtual desktop (which draws
# title bars without a window manager): the main window after a calculation,
# its Set menu, the error box, the field warning, error boxes quoting a long
# text, the
# phone dialog and the About box, as docs/win32-*.png, or at another
# resolution (DPI, say 192) as docs/win32-*-DPIdpi.png, or with the system's
# fonts at 24 pixels (large) as docs/win32-*-large.png.
# usage: screenshots.sh PROGRAM.exe DRIVER.exe WORKDIR WINEPREFIX OUTDIR [DPI] [large]
set -euo pipefail
program=$1 driver=$2 work=$3 prefix=$4 outdir=$5 dpi=${6:-96} large=${7:-}
here=$(CDPATH= cd -- "$(dirname -- "$0")" && pwd)
rm -rf "$work"
mkdir -p "$work/poses" "$outdir"
export WINEPREFIX="$prefix"
source "$here/wineenv.sh"

# Title bars in boxes make no picture.
wine "$driver" fonts | tr -d '\r'

size=640x480 suffix=
desktop='HKCU\Control Panel\Desktop'
if [ "$dpi" != 96 ]; then
    size=1024x768 suffix=-${dpi}dpi
    wine reg add "$desktop" /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
    wine_idle
fi
[ -z "$large" ] || suffix=$suffix-large
wine explorer /desktop=belvano,$size "$driver" screenshots "$(winepath -w "$program")" \
    "$(winepath -w "$work/poses")" $large >"$work/driver.log" 2>&1 &
driven=$!
taken=0
while kill -0 "$driven" 2>/dev/null; do
    for ready in "$work"/poses/*.ready; do
        [ -e "$ready" ] || continue
        name=$(basename "$ready" .ready)
        sleep 0.5 # the last paint
        import -display "$DISPLAY" -window root -crop "$size+0+0" +repage "$outdir/win32-$name$suffix.png"
        rm -f "$ready"
        taken=$((taken + 1))
        echo "$outdir/win32-$name$suffix.png"
    done
    sleep 0.1
done
tr -d '\r' <"$work/driver.log"
if [ "$dpi" != 96 ]; then
    wine reg add "$desktop" /v LogPixels /t REG_DWORD /d 96 /f >/dev/null 2>&1
    wine_idle
fi
[ "$taken" -eq 8 ]
