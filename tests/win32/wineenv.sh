# Sourced by the Windows test scripts: Wine in a private X server with a
# prefix set up for the program. Needs $work (a fresh folder) and exports
# WINEPREFIX before sourcing; ends Wine and the X server on exit.
export WINEDEBUG=-all
# Wine names Unix files in the locale's character set.
export LC_ALL=C.UTF-8
# A 32-bit program runs under the 32-bit Wine of a root of its own
# (wine32root.sh); WINE32=1 before sourcing chooses it. The machine's own
# Wine is 64-bit only: Debian's wine starts the 32-bit loader when wine32 is
# installed, which a kernel without 32-bit support refuses.
# wine_root: the folder under which the machine sees what Wine's programs
# open and run (none for its own Wine).
wine_root=
if [ "${WINE32:-0}" = 1 ]; then
    wine_root=$(bash "$(dirname "${BASH_SOURCE[0]}")/wine32root.sh" dir)
    wine__root() { bash "$(dirname "${BASH_SOURCE[0]}")/wine32root.sh" run "$@"; }
    wine() { wine__root wine "$@"; }
    winepath() { wine__root winepath "$@"; }
    wineserver() { wine__root wineserver "$@"; }
elif /usr/lib/wine/wine --version >/dev/null 2>&1 || ! command -v wine64 >/dev/null; then
    wine() { command wine "$@"; }
else
    wine() { command wine64 "$@"; }
fi
# xs_poll, the suite's one way to wait for a condition.
source "$(dirname "${BASH_SOURCE[0]}")/../xsession.sh"

# wine_idle: returns once every program of this prefix has ended, Wine's own
# services aside. The scripts keep one server up from start to end (each
# program would otherwise start one and wait seconds for it to end again);
# this is their wait for what a step started, the uninstaller's second
# process and the viewers a program opened among them.
wine__busy() {
    local dir pid exe command
    for dir in /proc/[0-9]*; do
        pid=${dir#/proc/}
        exe=$(readlink "$dir/exe" 2>/dev/null) || continue
        case $exe in "$wine_root"/usr/lib/wine/*) ;; *) continue ;; esac
        grep -qzxF "WINEPREFIX=$WINEPREFIX" "$dir/environ" 2>/dev/null || continue
        command=$(tr '\0' ' ' <"$dir/cmdline" 2>/dev/null) || continue
        case $command in
        '' | *wineserver* | *'\services.exe'* | *'\explorer.exe /desktop'* | *'\winedevice.exe'* | \
            *'\plugplay.exe'* | *'\svchost.exe'* | *'\rpcss.exe'*) ;;
        *)
            echo "$pid $command"
            return 0
            ;;
        esac
    done
    return 1
}
wine__idle() { ! wine__busy >/dev/null; }
wine_idle() {
    xs_poll 60 wine__idle && return 0
    echo "FAIL: Wine programs still running after 60 s: $(wine__busy)"
    return 1
}

xvfb=
cleanup() {
    wineserver -k 2>/dev/null || true
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
exec 3>&-
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=:$(head -n1 "$work/display")

# Wine hands documents and addresses to xdg-open: this one records them.
mkdir -p "$work/bin"
cat >"$work/bin/xdg-open" <<SCRIPT
#!/bin/sh
printf '%s\n' "\$*" >>"$work/opened.txt"
SCRIPT
chmod +x "$work/bin/xdg-open"
export PATH="$work/bin:$PATH"
mkdir -p "$WINEPREFIX"
wineserver -p

# Chinese needs the prefix to link Windows' font names to a CJK face: the one
# the test machine installs (fonts-arphic-gbsn00lp), found by its family name
# whatever other CJK fonts there are (a collection such as Noto's, whose
# names Wine reads otherwise, must never be the one linked). Without a window
# manager every close waits for one unless Wine manages no window.
face="AR PL SungtiL GB"
font=$(fc-list -f '%{file}\n' "$face" | sort | head -n1)
[ -n "$font" ] || { echo "no \"$face\" font installed (fonts-arphic-gbsn00lp)"; exit 1; }
# The Latin face for Windows' UI names, the same under any locale (a language
# in the pattern alone does not stop FC_LANG=zh-cn picking a CJK face).
ui_face=$(FC_LANG=en fc-match -f '%{family[0]}' sans-serif)
# Wine's own fonts: Tahoma, the system font, and Marlett, whose glyphs are
# the title bars' buttons (without it they show "0", "1" and "r"). Debian's
# Wine does not load them from where fonts-wine puts them: the prefix names
# the folder as a font path.
wine_fonts=/usr/share/wine/fonts
[ -f "$wine_fonts/marlett.ttf" ] || { echo "no Wine fonts in $wine_fonts (fonts-wine)"; exit 1; }
# Wine looks a font's links up under the name of the face it picked: a bold
# system font (the title bars') is "Tahoma Bold", not "Tahoma", so every face
# of a linked family needs its own link.
faces=$({
    fc-list "$(printf '%s' "$ui_face" | sed 's/[-:,\\]/\\&/g')" -f '%{family[0]}\t%{fullname}\n'
    fc-scan -f '%{family[0]}\t%{fullname}\n' "$wine_fonts"
})
python3 - "$work/setup.reg" "$(basename "$font")" "$face" "$ui_face" "$faces" "$(winepath -w "$wine_fonts")" <<'PY'
import sys
out, file, face, ui_face, faces, wine_fonts = sys.argv[1:]
link = (f"{file},{face}").encode("utf-16-le") + b"\0\0" + b"\0\0"
hexed = ",".join(f"{b:02x}" for b in link)
lines = ["Windows Registry Editor Version 5.00", "",
         r"[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink]"]
linked = dict.fromkeys(("Tahoma", "MS Shell Dlg", "MS Shell Dlg 2", "Microsoft Sans Serif",
                       "Segoe UI", "SimSun", ui_face))
for row in faces.splitlines():
    family, _, names = row.partition("\t")
    if family in linked:
        linked.update(dict.fromkeys(names.split(",")))
lines += [f'"{name}"=hex(7):{hexed}' for name in linked if name]
lines += ["", r"[HKEY_CURRENT_USER\Software\Wine\Fonts]"]
lines += ['"Path"="' + wine_fonts.replace("\\", "\\\\") + '"']
lines += ["", r"[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]"]
lines += [f'"{name}"="{face}"' for name in ("SimSun", "宋体", "NSimSun", "新宋体")]
# Neither Wine nor this system has Microsoft Sans Serif or Segoe UI: they
# become an installed face that links.
lines += [f'"{name}"="{ui_face}"' for name in ("Microsoft Sans Serif", "Segoe UI")]
lines += ["", r"[HKEY_CURRENT_USER\Software\Wine\X11 Driver]", '"Managed"="N"', ""]
open(out, "wb").write("\ufeff".encode("utf-16-le") + "\r\n".join(lines).encode("utf-16-le"))
PY
wine regedit /S "$(winepath -w "$work/setup.reg")"
wine_idle

