# shellcheck shell=bash
# The installer as a user who installs more than once meets it. Sourced by
# suite.sh after wineenv.sh (Wine, its prefix and X server); uses its fail.
#   installer_upgrade INSTALLER URL   a folder of one's own, installed over
#                                     without naming it again, then moved back
#                                     to the default: one copy, one entry
#   installer_in_use INSTALLER        uninstalling while the help viewer holds
#                                     the help file: the rest goes at once,
#                                     the file and folder at the next restart
# Wine's exit codes say little (the uninstaller restarts itself from
# %TEMP%): every step waits for the server and checks the files.

# xs_poll, the suite's one way to wait for a condition.
source "$(dirname "${BASH_SOURCE[0]}")/../xsession.sh"

installer_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Belvano'

# installer_kind INSTALLER: x64 or x86, read from the installer's own header
# (NSIS writes a stub of its target first), never from its path.
installer_kind() {
    case $(file -b "$1") in
    PE32+*) echo x64 ;;
    PE32*) echo x86 ;;
    *) echo "installer_kind: $1 is no Windows program" >&2; return 1 ;;
    esac
}

# installer_value NAME: the uninstall entry's value NAME: a text as it is,
# a number in decimal; nothing when there is no entry. reg prints non-ASCII
# text in the console's code page: its export file is read instead.
installer_value() {
    local view='' export="$work/entry.reg"
    [ "$(installer_kind "$installer")" = x86 ] || view=/reg:64
    rm -f "$export"
    wine reg export "$installer_key" "$(winepath -w "$export")" /y $view >/dev/null 2>&1 || return 0
    python3 - "$export" "$1" <<'PY'
import re, sys
text = open(sys.argv[1], encoding="utf-16").read()
for line in text.splitlines():
    m = re.fullmatch(r'"((?:[^"\\]|\\.)*)"=(?:"((?:[^"\\]|\\.)*)"|dword:([0-9a-f]{8}))', line)
    if m and m.group(1) == sys.argv[2]:
        print(re.sub(r"\\(.)", r"\1", m.group(2)) if m.group(3) is None else int(m.group(3), 16))
PY
}

# installer_run ARGS...: the installer, silent; /D= comes last, unquoted.
installer_run() {
    wine "$installer" /S "$@" || true
    wine_idle
}

installer_default_dir() {
    local folder
    case $(installer_kind "$installer") in
    x86) folder=$(wine cmd /c echo %ProgramFiles\(x86\)% | tr -d '\r') ;;
    *) folder=$(wine cmd /c echo %ProgramFiles% | tr -d '\r') ;;
    esac
    [ "$folder" = "%ProgramFiles(x86)%" ] && folder=$(wine cmd /c echo %ProgramFiles% | tr -d '\r')
    echo "$folder\\Belvano"
}

# installer_has WINDIR: the installed files are all in WINDIR.
installer_has() {
    local dir f
    dir=$(winepath -u "$1")
    for f in belvano.exe belvano.chm uninstall.exe; do
        [ -f "$dir/$f" ] || return 1
    done
}

installer_upgrade() {
    installer=$1
    local url=$2 own='C:\自选\波动' other='C:\自选\Belvano' default kib value
    default=$(installer_default_dir)
    echo "== installer: upgrade in place ($own, then $other)"
    rm -rf "$(winepath -u 'C:\自选')"
    if [ -f "$(winepath -u "$default")/uninstall.exe" ]; then # left by an interrupted run
        wine "$(winepath -u "$default")/uninstall.exe" /S || true
        wine_idle
    fi

    installer_run "/D=$own"
    installer_has "$own" || fail "installer: /D=$own did not install there"
    [ "$(installer_value InstallLocation)" = "$own" ] ||
        fail "installer: entry names $(installer_value InstallLocation), not $own"

    # Again without /D=: over the same copy, not beside it.
    installer_run
    installer_has "$own" || fail "installer: the second install left $own"
    [ ! -e "$(winepath -u "$default")" ] || fail "installer: the second install went to $default"
    [ "$(installer_value InstallLocation)" = "$own" ] ||
        fail "installer: after the second install the entry names $(installer_value InstallLocation)"
    [ "$(installer_value UninstallString)" = "\"$own\\uninstall.exe\"" ] ||
        fail "installer: uninstall string $(installer_value UninstallString)"

    # What the list of installed programs shows besides the name.
    [ "$(installer_value Publisher)" = Belvano ] || fail "installer: publisher $(installer_value Publisher)"
    [ "$(installer_value URLInfoAbout)" = "$url" ] || fail "installer: product page $(installer_value URLInfoAbout)"
    [ "$(installer_value HelpLink)" = "$url" ] || fail "installer: help link $(installer_value HelpLink)"
    value=$(installer_value EstimatedSize)
    kib=$(du -sk --apparent-size "$(winepath -u "$own")" | cut -f1)
    if ! [[ "$value" =~ ^[0-9]+$ ]] || ((value <= 0 || value < kib - 8 || value > kib + 8)); then
        fail "installer: estimated size '$value' KiB, the folder holds $kib KiB"
    fi

    # Moved by choice to another folder: the old copy goes, none is orphaned.
    # (Wine quotes an argument with a space, and /D= takes none: no folder
    # under Program Files here.)
    installer_run "/D=$other"
    installer_has "$other" || fail "installer: /D=$other did not install there"
    [ ! -e "$(winepath -u "$own")" ] || fail "installer: the copy in $own was left behind"
    [ "$(installer_value InstallLocation)" = "$other" ] ||
        fail "installer: entry names $(installer_value InstallLocation), not $other"

    wine "$(winepath -u "$other")/uninstall.exe" /S || true
    wine_idle
    [ ! -e "$(winepath -u "$other")" ] || fail "installer: uninstall left $other"
    [ -z "$(installer_value InstallLocation)" ] || fail "installer: uninstall left its entry"
    rm -rf "$(winepath -u 'C:\自选')"
}

# Some process (Wine's server, for its clients) has the file open.
installer__held() {
    # ls fails on processes that end while it reads; grep may stop it early.
    { ls -l /proc/[0-9]*/fd 2>/dev/null || true; } | grep -qF -e "-> $1" -e "-> $wine_root$1"
}

installer__uninstalled() {
    [ ! -e "$1/belvano.exe" ] && [ -z "$(installer_value InstallLocation)" ]
}

installer_in_use() {
    installer=$1
    # hh.exe reads its command line in the ANSI code page: an ASCII folder.
    local own='C:\inuse\Belvano' dir chm viewer
    dir=$(winepath -u "$own")
    echo "== installer: uninstall while the help viewer holds the help file ($own)"
    rm -rf "$dir"
    installer_run "/D=$own"
    installer_has "$own" || fail "installer: /D=$own did not install there"
    chm=$(readlink -f "$dir/belvano.chm")
    (wine hh.exe "$own\\belvano.chm") &
    viewer=$!
    if ! xs_poll 20 installer__held "$chm"; then
        fail "installer: the help viewer did not open $chm"
        wine taskkill /im hh.exe >/dev/null 2>&1 || true
        wait "$viewer" || true
        return
    fi
    # The server waits for the viewer too: the uninstaller is watched instead.
    wine "$dir/uninstall.exe" /S || true
    xs_poll 30 installer__uninstalled "$dir" ||
        fail "installer: uninstall left belvano.exe or its entry beside the open help file"
    # The viewer closes, Windows restarts: the rest goes.
    wine taskkill /im hh.exe >/dev/null 2>&1 || true
    wait "$viewer" || true
    wine_idle
    wine wineboot -r || true
    wine_idle
    [ ! -e "$dir" ] || fail "installer: after a restart $own still holds $(ls -A "$dir" | tr '\n' ' ')"
    rm -rf "$(winepath -u 'C:\inuse')"
}
