#!/usr/bin/env bash
# The Debian package end to end: install the package make_deb.sh made with apt,
# start the installed program as an ordinary user under Xvfb, close it, check
# its settings landed in that user's configuration folder, then remove it.
# Needs root (it installs system-wide; CI runs on a throwaway machine); fails,
# saying why, where it cannot run.
# Needs: DEB_DIR (made by make_deb.sh) or BELVANO_DEB (a ready-made package), XWIN.
set -euo pipefail
. "$(dirname "$0")/../app/lib.sh"

[ "$(id -u)" -eq 0 ] || fail "installs a package system-wide, so it runs only as root"
for tool in apt-get dpkg-deb setpriv useradd userdel getent Xvfb xprop xdotool; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup.sh installs what this test needs)"
done
if dpkg-query -W -f='${Status}' belvano 2>/dev/null | grep -q 'install ok installed'; then
    fail "belvano is already installed on this system; not replacing it (remove it to run this test)"
fi

app_id=org.belvano.Belvano
component_id=org.belvano.belvano # the AppStream component's
user=belvano-ci
installed=0
created_user=0
work=$(mktemp -d)
export DEBIAN_FRONTEND=noninteractive
apt_opts=(-y -q -o DPkg::Lock::Timeout=120)

cleanup() {
    # Waits for the server to end: userdel refuses while the user's X server
    # is still going down.
    stop_x
    if [ "$installed" -eq 1 ]; then
        apt-get purge "${apt_opts[@]}" belvano >/dev/null 2>&1 || true
    fi
    if [ "$created_user" -eq 1 ]; then
        userdel --remove "$user" 2>/dev/null || echo "warning: could not remove user $user" >&2
        rm -rf "/tmp/runtime-$user"
    fi
    rm -rf "$work"
}
trap cleanup EXIT

if [ -n "${BELVANO_DEB:-}" ]; then
    deb=$(realpath "$BELVANO_DEB")
else
    debs=("$DEB_DIR"/belvano_*.deb)
    deb=${debs[0]}
fi
[ -f "$deb" ] || fail "no package at $deb"
echo "package: $(basename "$deb")"

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
[[ "$depends" == *libqt6widgets6* ]] || fail "Depends lacks the Qt libraries (dpkg-shlibdeps not run?)"
[[ "$depends" == *libqt6gui6* ]] || fail "Depends lacks libqt6gui6, which holds the X11 platform plugin"
[[ "$depends" == *fonts-arphic-uming* ]] || fail "Depends lacks a CJK font"
[[ "$depends" == *fonts-dejavu-core* ]] || fail "Depends lacks the Latin face, fonts-dejavu-core"
recommends=$(dpkg-deb -f "$deb" Recommends)
echo "Recommends: $recommends"
for p in xdg-utils xchm; do
    [[ "$recommends" == *"$p"* ]] || fail "Recommends lacks $p, which opening help and web pages needs"
done
if grep -q '/usr/local/' <<<"$(dpkg-deb -c "$deb")"; then
    fail "the package installs under /usr/local"
fi

cp "$deb" "$work/"
(cd "$work" && apt-get install "${apt_opts[@]}" "./$(basename "$deb")") >"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log"; fail "apt-get install failed"; }
installed=1

files=(
    /usr/bin/belvano
    "/usr/share/applications/$app_id.desktop"
    "/usr/share/icons/hicolor/32x32/apps/$app_id.png"
    "/usr/share/icons/hicolor/scalable/apps/$app_id.svg"
    "/usr/share/metainfo/$component_id.metainfo.xml"
    /usr/share/doc/belvano/copyright
    /usr/share/belvano/belvano.chm
)
for f in "${files[@]}"; do
    [ -f "$f" ] || fail "$f is not installed"
done
[ -x /usr/bin/belvano ] || fail "/usr/bin/belvano is not executable"

# An ordinary user, who cannot write beside /usr/bin/belvano.
if ! id "$user" >/dev/null 2>&1; then
    useradd --create-home --shell /usr/sbin/nologin "$user"
    created_user=1
fi
home=$(getent passwd "$user" | cut -d: -f6)
[ -d "$home" ] || fail "$user has no home folder"
rm -rf "$home/.config/belvano"
as_user=(setpriv --reuid="$user" --regid="$user" --init-groups)

# The X server runs as that user too, as on a desktop session.
XS_AS=("${as_user[@]}") # read by xs_start
start_x

# A clean login environment: no XDG_CONFIG_HOME, so ~/.config is the store.
cd "$home"
start_app "${as_user[@]}" env -i HOME="$home" USER="$user" LOGNAME="$user" PATH=/usr/bin:/bin \
    DISPLAY="$DISPLAY" LC_ALL=C.UTF-8 /usr/bin/belvano 2>"$work/app.err"
close_app
cd /
[ -s "$work/app.err" ] && { echo "program's stderr:"; cat "$work/app.err"; }

ini=$home/.config/belvano/belvano.ini
[ -f "$ini" ] || fail "no settings file at $ini after exit: the per-user store was not used"
[ "$(stat -c %U "$ini")" = "$user" ] || fail "$ini is not owned by $user"
printf '[Setting]\nbChinese=1\n' >"$work/expected.ini"
cmp -s "$work/expected.ini" "$ini" || fail "$ini holds: $(sed -n l "$ini" | tr '\n' ' ')"
[ ! -e /usr/bin/belvano.ini ] || fail "settings were written beside the installed program"

apt-get remove "${apt_opts[@]}" belvano >"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log"; fail "apt-get remove failed"; }
installed=0
for f in "${files[@]}"; do
    [ ! -e "$f" ] || fail "$f is still there after removal"
done
if dpkg-query -W -f='${Status}' belvano 2>/dev/null | grep -q 'install ok installed'; then
    fail "dpkg still lists belvano as installed"
fi
echo "deb install: ok"
