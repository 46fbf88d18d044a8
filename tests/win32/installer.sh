# shellcheck shell=bash
# The installer as a user who installs more than once meets it. Sourced by
# suite.sh after wineenv.sh (Wine, its prefix and X server); uses its fail.
#   installer_upgrade INSTALLER URL   a folder of one's own, installed over
#                                     without naming it again (a size of the
#                                     installed files only), then moved: one
#                                     copy, one entry, the user's file kept
#   installer_in_use INSTALLER        uninstalling while the help viewer holds
#                                     the help file: the rest goes at once,
#                                     the file and folder at the next restart
#   installer_foreign INSTALLER       other products' uninstall.exe and the
#                                     user's files in a /D= folder and in the
#                                     folder an install moves from stay
#   installer_stale INSTALLER         a copy of the uninstaller run from
#                                     elsewhere changes nothing and fails
#   installer_running INSTALLER       a running program stops a silent install
#                                     and uninstall, which fail with 32
#   installer_pages INSTALLER WALKER  an install and uninstall clicked
#                                     through: every text in both languages,
#                                     a finish page that starts the program
#   installer_old_windows INSTALLER   on Windows before 7 SP1 it installs
#                                     nothing and ends with ERROR_OLD_WIN_VERSION
#   installer_pair INSTALLER OTHER    the 32- and 64-bit installers one after
#                                     the other, in a prefix of their own: each
#                                     replaces the other's copy, entry and
#                                     shortcut, and the settings stay
# Wine's exit codes say little (the uninstaller restarts itself from
# %TEMP%): every step waits for the server and checks the files.

# xs_poll, the suite's one way to wait for a condition.
source "$(dirname "${BASH_SOURCE[0]}")/../xsession.sh"

installer_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Belvano'
# The files an install puts in its folder; the uninstaller is named after the
# product, as a folder may hold other programs' uninstall.exe.
installer_uninstaller=belvano-uninstall.exe
installer_files="belvano.exe belvano.chm $installer_uninstaller"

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
    for f in $installer_files; do
        [ -f "$dir/$f" ] || return 1
    done
}

installer_upgrade() {
    installer=$1
    local url=$2 own='C:\自选\波动' other='C:\自选\Belvano' default kib value
    default=$(installer_default_dir)
    echo "== installer: upgrade in place ($own, then $other)"
    rm -rf "$(winepath -u 'C:\自选')"
    if [ -f "$(winepath -u "$default")/$installer_uninstaller" ]; then # left by an interrupted run
        wine "$(winepath -u "$default")/$installer_uninstaller" /S || true
        wine_idle
    fi

    installer_run "/D=$own"
    installer_has "$own" || fail "installer: /D=$own did not install there"
    [ "$(installer_value InstallLocation)" = "$own" ] ||
        fail "installer: entry names $(installer_value InstallLocation), not $own"

    # Again without /D=: over the same copy, not beside it. A photo of the
    # user's lies beside the program: the size shown is the program's.
    head -c 3000000 /dev/urandom >"$(winepath -u "$own")/photo.jpg"
    installer_run
    installer_has "$own" || fail "installer: the second install left $own"
    [ ! -e "$(winepath -u "$default")" ] || fail "installer: the second install went to $default"
    [ "$(installer_value InstallLocation)" = "$own" ] ||
        fail "installer: after the second install the entry names $(installer_value InstallLocation)"
    [ "$(installer_value UninstallString)" = "\"$own\\$installer_uninstaller\"" ] ||
        fail "installer: uninstall string $(installer_value UninstallString)"

    # What the list of installed programs shows besides the name.
    [ "$(installer_value Publisher)" = Belvano ] || fail "installer: publisher $(installer_value Publisher)"
    [ "$(installer_value URLInfoAbout)" = "$url" ] || fail "installer: product page $(installer_value URLInfoAbout)"
    [ "$(installer_value HelpLink)" = "$url" ] || fail "installer: help link $(installer_value HelpLink)"
    value=$(installer_value EstimatedSize)
    kib=$(cd "$(winepath -u "$own")" && du -ck --apparent-size $installer_files | tail -n1 | cut -f1)
    if ! [[ "$value" =~ ^[0-9]+$ ]] || ((value <= 0 || value < kib - 8 || value > kib + 8)); then
        fail "installer: estimated size '$value' KiB, the installed files hold $kib KiB"
    fi

    # Moved by choice to another folder: the old copy goes, none is orphaned.
    # (Wine quotes an argument with a space, and /D= takes none: no folder
    # under Program Files here.)
    installer_run "/D=$other"
    installer_has "$other" || fail "installer: /D=$other did not install there"
    for f in $installer_files; do
        [ ! -e "$(winepath -u "$own")/$f" ] || fail "installer: $own\\$f was left behind"
    done
    [ -f "$(winepath -u "$own")/photo.jpg" ] || fail "installer: the move took the user's photo"
    [ "$(installer_value InstallLocation)" = "$other" ] ||
        fail "installer: entry names $(installer_value InstallLocation), not $other"

    wine "$(winepath -u "$other")/$installer_uninstaller" /S || true
    wine_idle
    # The uninstaller's second process may not have shown itself to the wait
    # above: its result is waited for.
    xs_poll 30 installer__gone "$(winepath -u "$other")" || true
    [ ! -e "$(winepath -u "$other")" ] || fail "installer: uninstall left $other"
    [ -z "$(installer_value InstallLocation)" ] || fail "installer: uninstall left its entry"
    rm -rf "$(winepath -u 'C:\自选')"
}

# The folder and the uninstall entry are gone.
installer__gone() {
    [ ! -e "$1" ] && [ -z "$(installer_value InstallLocation)" ]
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
    wine "$dir/$installer_uninstaller" /S || true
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

# installer__foreign DIR: another product's uninstaller put in DIR (Wine's
# notepad, with a version resource of its own), and a document of the user's.
installer__foreign() {
    local dir
    dir=$(winepath -u "$1")
    mkdir -p "$dir"
    cp "$(winepath -u 'C:\windows\system32\notepad.exe')" "$dir/uninstall.exe"
    echo "the user's notes" >"$dir/notes.txt"
}

# installer__foreign_kept DIR WHEN: both are there, unchanged.
installer__foreign_kept() {
    local dir
    dir=$(winepath -u "$1")
    cmp -s "$(winepath -u 'C:\windows\system32\notepad.exe')" "$dir/uninstall.exe" ||
        fail "installer: $2: the other product's $1\\uninstall.exe is gone or changed"
    [ "$(cat "$dir/notes.txt" 2>/dev/null)" = "the user's notes" ] ||
        fail "installer: $2: the user's $1\\notes.txt is gone or changed"
}

# installer__none WINDIR WHEN: none of the installed files is in WINDIR.
installer__none() {
    local f
    for f in $installer_files; do
        [ ! -e "$(winepath -u "$1")/$f" ] || fail "installer: $2: $1\\$f is left"
    done
}

# installer__uninstall: the installed copy's uninstaller, silent, waited for.
installer__uninstall() {
    local dir
    dir=$(installer_value InstallLocation)
    [ -n "$dir" ] || { fail "installer: no entry to uninstall"; return; }
    dir=$(winepath -u "$dir")
    wine "$dir/$installer_uninstaller" /S || true
    wine_idle
    xs_poll 60 installer__gone "$dir" && return
    fail "installer: the uninstall left $dir or its entry"
    echo "-- left: $(ls -A "$dir" 2>/dev/null | tr '\n' ' ')entry: $(installer_value InstallLocation)"
}

# Other products' files in the folders an install meets: a /D= folder that
# holds them gets a folder of its own, and a copy moved away leaves them. The
# two older forms of an install (its uninstaller named uninstall.exe, and
# that one since overwritten by another product's) are found by their
# version resources when moved from: Belvano's files go, the other's stays.
installer_foreign() {
    installer=$1
    local base='C:\foreign' case name from
    echo "== installer: other products' files beside an install"
    rm -rf "$(winepath -u "$base")"
    installer__foreign "$base\\tools"
    installer_run "/D=$base\\tools"
    installer_has "$base\\tools\\Belvano" || fail "installer: /D=$base\\tools did not go into $base\\tools\\Belvano"
    installer__none "$base\\tools" "/D= a folder with other files"
    installer__foreign_kept "$base\\tools" "install into a folder with other files"
    installer__uninstall
    installer__foreign_kept "$base\\tools" "uninstall from a folder within other files"
    [ ! -e "$(winepath -u "$base\\tools\\Belvano")" ] || fail "installer: the uninstall left $base\\tools\\Belvano"

    # The folder moved from, as each form of install left it: what becomes
    # of the uninstaller there before another product's arrives.
    for case in current:keep old-name:rename overwritten:remove; do
        name=${case%:*} from="$base\\$name"
        echo "-- moved from an install ($name)"
        installer_run "/D=$from"
        installer_has "$from" || fail "installer: /D=$from did not install there"
        case ${case#*:} in
        rename) mv "$(winepath -u "$from")/$installer_uninstaller" "$(winepath -u "$from")/uninstall.exe" ;;
        remove) rm "$(winepath -u "$from")/$installer_uninstaller" ;;
        esac
        [ "$name" = old-name ] || installer__foreign "$from"
        installer_run "/D=$base\\new"
        installer_has "$base\\new" || fail "installer: $name: /D=$base\\new did not install there"
        installer__none "$from" "$name, moved"
        if [ "$name" = old-name ]; then
            [ ! -e "$(winepath -u "$from")" ] || fail "installer: $name, moved: $from is left"
        else
            installer__foreign_kept "$from" "$name, moved"
        fi
        installer__uninstall
    done

    # An install whose uninstaller is still named uninstall.exe, installed
    # over in place: that one goes, the new one takes its part.
    echo "-- over an install in place (old-name)"
    installer_run "/D=$base\\same"
    mv "$(winepath -u "$base\\same")/$installer_uninstaller" "$(winepath -u "$base\\same")/uninstall.exe"
    installer_run
    installer_has "$base\\same" || fail "installer: old-name, in place: not installed in $base\\same"
    [ ! -e "$(winepath -u "$base\\same")/uninstall.exe" ] || fail "installer: old-name, in place: uninstall.exe is left"
    installer__uninstall
    rm -rf "$(winepath -u "$base")"
}

# A copy of the uninstaller kept in Downloads, beside a help file of the
# user's: run from there, it changes nothing and fails, silent or not
# asked. The installed copy, its entry and shortcut stay.
installer_stale() {
    installer=$1
    local live='C:\stale\live' kept='C:\stale\下载' dir copy status f
    local lnk
    echo "== installer: an uninstaller run from elsewhere ($kept)"
    dir=$(winepath -u "$live") copy=$(winepath -u "$kept")
    rm -rf "$(winepath -u 'C:\stale')"
    installer_run "/D=$live"
    installer_has "$live" || fail "installer: /D=$live did not install there"
    lnk="$(winepath -u "$(wine cmd /c echo %ProgramData% | tr -d '\r')")/Microsoft/Windows/Start Menu/Programs/波动计算器Belvano.lnk"
    mkdir -p "$copy"
    cp "$dir/$installer_uninstaller" "$copy/"
    echo "the user's own help file" >"$copy/belvano.chm"
    # As a user starts it (it restarts itself from %TEMP%), then as that
    # restart runs, whose status is the uninstall's.
    wine "$copy/$installer_uninstaller" /S || true
    wine_idle
    status=0
    wine "$copy/$installer_uninstaller" /S "_?=$kept" || status=$?
    wine_idle
    [ "$status" != 0 ] || fail "installer: the uninstaller in $kept ended with status 0"
    [ "$(installer_value InstallLocation)" = "$live" ] ||
        fail "installer: the uninstaller in $kept left the entry naming '$(installer_value InstallLocation)'"
    installer_has "$live" || fail "installer: the uninstaller in $kept removed files of $live"
    [ -f "$lnk" ] || fail "installer: the uninstaller in $kept removed the shortcut"
    [ "$(cat "$copy/belvano.chm" 2>/dev/null)" = "the user's own help file" ] ||
        fail "installer: the uninstaller in $kept removed the user's belvano.chm"
    [ -f "$copy/$installer_uninstaller" ] || fail "installer: the uninstaller in $kept removed itself"
    installer__uninstall
    rm -rf "$(winepath -u 'C:\stale')"
}

# The program's window is up (its title in the X server's list).
installer__running() {
    xdotool search --name '^波动计算器Belvano$' >/dev/null 2>&1
}

# No installer or uninstaller of this prefix runs (wine_idle would wait for
# the running program too).
installer__settled() {
    local dir command
    for dir in /proc/[0-9]*; do
        grep -qzxF "WINEPREFIX=$WINEPREFIX" "$dir/environ" 2>/dev/null || continue
        command=$(tr '\0' ' ' <"$dir/cmdline" 2>/dev/null) || continue
        case $command in *-setup.exe* | *"$installer_uninstaller"* | *'\Un_'?.exe*) return 1 ;; esac
    done
}

# A running copy stops a silent install and uninstall: each fails, with
# ERROR_SHARING_VIOLATION, and the install stays whole; the uninstaller's
# first process, which only restarts it from %TEMP%, leaves it whole too.
# Once the program is closed the uninstall goes through. In the default
# folder, as the program then keeps its settings in %APPDATA%.
installer_running() {
    installer=$1
    local own dir program status sum step
    own=$(installer_default_dir)
    dir=$(winepath -u "$own")
    echo "== installer: install and uninstall while the program runs ($own)"
    installer_run
    installer_has "$own" || fail "installer: nothing installed in $own"
    sum=$(cd "$dir" && md5sum $installer_files)
    (wine "$dir/belvano.exe") &
    program=$!
    if ! xs_poll 20 installer__running; then
        fail "installer: the installed program showed no window"
        wine taskkill /f /im belvano.exe >/dev/null 2>&1 || true
        wait "$program" || true
        return
    fi
    for step in install uninstall restarted; do
        status=0
        case $step in
        install) wine "$installer" /S || status=$? ;;
        uninstall) wine "$dir/$installer_uninstaller" /S || true ;;
        restarted) status=$(installer__command "\"$own\\$installer_uninstaller\" /S _?=$own") ;;
        esac
        xs_poll 30 installer__settled || fail "installer: $step over the running program did not end"
        echo "-- $step: status $status"
        [ "$step" = uninstall ] || [ "$status" = 32 ] ||
            fail "installer: $step over the running program: status $status, not 32"
        [ "$(cd "$dir" && md5sum $installer_files 2>/dev/null)" = "$sum" ] ||
            fail "installer: $step over the running program changed the installed files"
        [ "$(installer_value InstallLocation)" = "$own" ] ||
            fail "installer: $step over the running program: the entry names '$(installer_value InstallLocation)'"
    done
    wine taskkill /im belvano.exe >/dev/null 2>&1 || true
    wait "$program" || true
    wine_idle
    installer__uninstall
}

# installer__bilingual FILE WHAT: every text of the pages setup_pages.exe
# wrote to FILE (the folder's field aside) reads in Chinese and in English:
# one with a Chinese character has an English word (three letters or more)
# and the other way round.
installer__bilingual() {
    python3 - "$1" <<'PY' || fail "installer: $2: a text in one language only (above)"
import re, sys
bad = 0
# A text of several lines goes on in the lines that start no new one.
texts = []
for line in open(sys.argv[1], encoding="utf-8"):
    if re.match(r"page |  [^|]+\|-?[0-9]+\|", line):
        texts.append(line.strip())
    elif texts:
        texts[-1] += "\n" + line.rstrip("\n")
for record in texts:
    parts = record.split("|", 2)
    if len(parts) != 3 or parts[0] == "Edit" or not parts[2].strip():
        continue
    text = parts[2].replace("&", "")
    chinese = re.search(r"[\u3400-\u9fff]", text)
    # A path's letters are no English.
    english = re.search(r"[A-Za-z]{3}", re.sub(r"[A-Za-z]:\\[^\s“”\u3000-\u9fff]*", "", text))
    if bool(chinese) != bool(english):
        print(f"  {'English' if english else 'Chinese'} only: {parts[0]} {parts[1]}: {text!r}")
        bad += 1
sys.exit(1 if bad else 0)
PY
}

# installer__walk OUT COMMAND [FILE]: the walker over the Windows command
# line COMMAND, its texts in OUT; given FILE (a Unix path), the user puts a
# file there while the second page (the folder's) shows. Into a file, not a
# pipe: the program Finish starts holds the walker's output open.
installer__walk() {
    local out=$1 command=$2 file=${3:-} poses="$work/poses" walker ready status=0
    rm -rf "$poses"
    mkdir -p "$poses"
    wine "$installer_walker" "$command" "$(winepath -w "$poses")" >"$out.raw" &
    walker=$!
    while kill -0 "$walker" 2>/dev/null; do
        for ready in "$poses"/page*.ready; do
            [ -e "$ready" ] || continue
            [ -z "$file" ] || [ "$(basename "$ready")" != page2.ready ] || echo "the user's own" >"$file"
            rm -f "$ready"
        done
        sleep 0.1
    done
    wait "$walker" || status=$?
    tr -d '\r' <"$out.raw" | tee "$out"
    return "$status"
}

# installer_pages INSTALLER WALKER: an install and an uninstall clicked
# through as a user does (tests/win32/setup_pages.cpp): each page's and
# box's every text in both languages, no NSIS branding, a finish page whose
# box starts the program. The folder given gets a file of the user's while
# the folder page shows: leaving it says so and shows the folder inside it,
# where the install then goes.
installer_pages() {
    installer=$1 installer_walker=$2
    local chosen='C:\pages' own='C:\pages\Belvano' dir out="$work/pages"
    dir=$(winepath -u "$own")
    echo "== installer: its pages, clicked through ($chosen)"
    rm -rf "$(winepath -u "$chosen")" "$out"
    mkdir -p "$(winepath -u "$chosen")" "$out"
    installer__walk "$out/install.txt" "\"$(winepath -w "$installer")\" /D=$chosen" \
        "$(winepath -u "$chosen")/mine.txt" || fail "installer: no page was shown"
    installer_has "$own" || fail "installer: the pages did not install into $own"
    [ "$(cat "$(winepath -u "$chosen")/mine.txt" 2>/dev/null)" = "the user's own" ] ||
        fail "installer: the user's file in $chosen is gone"
    grep -qF "$own”." "$out/install.txt" || fail "installer: leaving the folder page named no folder of its own"
    grep -q '^  Button|1|完成&Finish$' "$out/install.txt" || fail "installer: no finish page"
    grep -qE '^  Button\|[0-9]+\|运行.*&Run' "$out/install.txt" ||
        fail "installer: the finish page has no box to start the program"
    installer__bilingual "$out/install.txt" "install"
    ! grep -q Nullsoft "$out/install.txt" || fail "installer: the pages name Nullsoft"
    # Its box is checked at first: Finish started the program (ended at
    # once, writing no settings beside it).
    xs_poll 20 installer__running || fail "installer: Finish did not start the program"
    wine taskkill /f /im belvano.exe >/dev/null 2>&1 || true
    wine_idle

    installer__walk "$out/uninstall.txt" "\"$own\\$installer_uninstaller\"" || fail "uninstaller: no page was shown"
    wine_idle
    xs_poll 30 installer__gone "$dir" || fail "uninstaller: its pages did not uninstall $own"
    installer__bilingual "$out/uninstall.txt" "uninstall"
    ! grep -q Nullsoft "$out/uninstall.txt" || fail "uninstaller: the pages name Nullsoft"
    rm -rf "$(winepath -u "$chosen")"
}

# installer__command LINE: the exit status in full (Wine's own is cut to a
# byte) of the Windows command line LINE, run from a batch file as it is
# written (Wine quotes an argument with a space, which /D= and _?= take
# unquoted). LINE is ASCII: a batch file is read in the ANSI code page.
installer__command() {
    printf '@%s\r\n@echo %%ERRORLEVEL%%\r\n' "$1" >"$work/status.bat"
    { wine cmd /c "$(winepath -w "$work/status.bat")" || true; } | tr -d '\r'
}

# installer__status INSTALLER: its exit status, silent.
installer__status() {
    installer__command "\"$(winepath -w "$1")\" /S"
    wine_idle
}

installer_old_windows() {
    installer=$1
    local default case version want got app saved
    local windows='HKLM\System\CurrentControlSet\Control\Windows'
    default=$(installer_default_dir)
    app="HKCU\\Software\\Wine\\AppDefaults\\$(basename "$installer")"
    echo "== installer: the Windows versions it takes"
    # The version as Wine reports it to the installer alone (AppDefaults), or
    # 7 with the service pack count the prefix has (Wine's Windows 7 is SP1)
    # set to 0 for 7-sp0; then the status it must end with.
    for case in winxp:1150 vista:1150 7-sp0:1150 win7:0 win8:0; do
        version=${case%:*} want=${case#*:}
        if [ "$version" = 7-sp0 ]; then
            saved=$(wine reg query "$windows" /v CSDVersion | tr -d '\r' |
                awk '$1 == "CSDVersion" { print $3 }') || true
            if [ "$(wine reg query 'HKLM\Software\Microsoft\Windows NT\CurrentVersion' /v CurrentVersion |
                tr -d '\r' | awk '$1 == "CurrentVersion" { print $3 }')" != 6.1 ] || [ "$saved" != 0x100 ]; then
                echo "SKIP: 7-sp0: this Wine's own version is not Windows 7 SP1"
                continue
            fi
            wine reg add "$windows" /v CSDVersion /t REG_DWORD /d 0 /f >/dev/null
        else
            wine reg add "$app" /v Version /d "$version" /f >/dev/null
        fi
        wine_idle
        got=$(installer__status "$installer")
        if [ "$version" = 7-sp0 ]; then
            wine reg add "$windows" /v CSDVersion /t REG_DWORD /d "$((saved))" /f >/dev/null
        else
            wine reg delete "$app" /f >/dev/null
        fi
        wine_idle
        echo "-- $version: status $got"
        [ "$got" = "$want" ] || fail "installer on $version: status '$got', not $want"
        if [ "$want" = 0 ]; then
            installer_has "$default" || fail "installer on $version: nothing in $default"
            wine "$(winepath -u "$default")/$installer_uninstaller" /S || true
            wine_idle
        else
            [ ! -e "$(winepath -u "$default")" ] || fail "installer on $version: $default made"
            [ -z "$(installer_value InstallLocation)" ] || fail "installer on $version: an uninstall entry"
        fi
    done
}

# installer_pair THIS OTHER: in a prefix of its own, made by a Wine that
# runs 32- and 64-bit programs: this machine's where it can, else the one of
# tests/win32/wine32root.sh (both installers must then lie in this clone).
# A silent install is one process, waited for as such; the uninstaller's
# second one is waited for with the prefix's server.
installer_pair() (
    local this=$1 other=$2 here step new old kind appdata settings lnk
    here=$(CDPATH= cd -- "$(dirname -- "${BASH_SOURCE[0]}")" && pwd)
    export WINEPREFIX="$work/pair/prefix"
    rm -rf "$work/pair"
    mkdir -p "$work/pair"
    if /usr/lib/wine/wine --version >/dev/null 2>&1; then
        pw() { command wine "$@"; }
        pws() { command wineserver "$@"; }
    else
        pw() { bash "$here/wine32root.sh" run env WINEPREFIX="$WINEPREFIX" WINEDEBUG=-all LC_ALL=C.UTF-8 wine "$@"; }
        pws() { bash "$here/wine32root.sh" run env WINEPREFIX="$WINEPREFIX" wineserver "$@"; }
    fi
    trap 'pws -k 2>/dev/null || true' EXIT
    status=0
    unix() { pw winepath -u "$1" | tr -d '\r'; }
    echo "== installer: $(basename "$other") and $(basename "$this") on one system"
    pw wineboot -i >/dev/null 2>&1 || true
    # Each kind's folder (Windows and Unix name) and registry view.
    declare -A win path view
    # (this Wine's cmd may be the 32-bit one, whose %ProgramFiles% is the x86 folder)
    win[x64]="$(pw cmd /c echo %ProgramW6432% | tr -d '\r')\\Belvano" view[x64]=64
    win[x86]="$(pw cmd /c echo %ProgramFiles\(x86\)% | tr -d '\r')\\Belvano" view[x86]=32
    for kind in x64 x86; do path[$kind]=$(unix "${win[$kind]}"); done
    entry() {
        pw reg query "$installer_key" /v InstallLocation "/reg:${view[$1]}" 2>/dev/null | tr -d '\r' |
            sed -n 's/^ *InstallLocation *REG_SZ *//p'
    }
    if [ "$(installer_kind "$this")" = "$(installer_kind "$other")" ]; then
        fail "pair: both installers are $(installer_kind "$this")"
        exit 1
    fi
    appdata=$(unix "$(pw cmd /c echo %APPDATA% | tr -d '\r')")
    settings="$appdata/belvano/belvano.ini"
    mkdir -p "$appdata/belvano"
    printf '[Setting]\r\nbChinese=0\r\n' >"$settings"
    lnk="$(unix "$(pw cmd /c echo %ProgramData% | tr -d '\r')")/Microsoft/Windows/Start Menu/Programs/波动计算器Belvano.lnk"

    pw "$other" /S || true
    [ -f "${path[$(installer_kind "$other")]}/belvano.exe" ] || fail "pair: $(basename "$other") did not install"
    # Installed over the other kind, then that one again over this: one
    # program, one entry, one shortcut to it.
    for step in "$this $other" "$other $this"; do
        read -r new old <<<"$step"
        new=$(installer_kind "$new") old=$(installer_kind "$old")
        echo "-- $new over $old"
        pw "${step%% *}" /S || true
        for f in $installer_files; do
            [ -f "${path[$new]}/$f" ] || fail "pair: $new over $old: no $f in ${win[$new]}"
        done
        [ ! -e "${path[$old]}" ] || fail "pair: $new over $old: ${win[$old]} left"
        [ "$(entry "$new")" = "${win[$new]}" ] || fail "pair: $new over $old: the $new entry names '$(entry "$new")'"
        [ -z "$(entry "$old")" ] || fail "pair: $new over $old: the $old entry stays, naming $(entry "$old")"
        python3 - "$lnk" "${win[$new]}\\belvano.exe" <<'PY' ||
import sys
try:
    link = open(sys.argv[1], "rb").read()
except OSError:
    sys.exit(1)
sys.exit(0 if sys.argv[2].encode("utf-16-le") in link or sys.argv[2].encode() in link else 1)
PY
            fail "pair: $new over $old: no shortcut to ${win[$new]}\\belvano.exe"
    done
    [ "$(cat "$settings")" = "$(printf '[Setting]\r\nbChinese=0\r\n')" ] || fail "pair: the settings changed"

    pw "${path[$(installer_kind "$other")]}/$installer_uninstaller" /S || true
    pws -w
    for kind in x64 x86; do
        [ ! -e "${path[$kind]}" ] || fail "pair: the uninstall left ${win[$kind]}"
        [ -z "$(entry "$kind")" ] || fail "pair: the uninstall left the $kind entry"
    done
    [ ! -e "$lnk" ] || fail "pair: the uninstall left the shortcut"
    [ -f "$settings" ] || fail "pair: the uninstall took the settings"
    exit "$status"
)
