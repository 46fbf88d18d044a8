#!/usr/bin/env bash
# Our shell scripts find their own folder, and act on it, whatever CDPATH
# the caller exported. A cd into a relative folder searches CDPATH first:
# with ".:/none" it prints the folder it found, which a $(cd ... && pwd)
# takes in twice; with an entry holding a folder of the same name, it goes
# there. Every script is run by a relative path, as `bash scripts/x.sh` is.
#   1. no committed script runs a cd into "$(dirname ...)" without CDPATH=
#   2. each such line of every script gives the same folder under a hostile
#      CDPATH as without one
#   3. two scripts run whole under it act on this tree
# Usage: tests/lint/cdpath.sh
set -euo pipefail
root=$(CDPATH= cd -- "$(dirname -- "$0")/../.." && pwd)
status=0
fail() {
    echo "FAIL: $*"
    status=1
}

# The committed shell scripts: by name or by their first line.
scripts=()
while IFS= read -r -d '' file; do
    case $file in
    *.sh) scripts+=("$file") ;;
    *) head -n 1 "$root/$file" | grep -qE '^#!.*\b(ba)?sh\b' && scripts+=("$file") ;;
    esac
done < <(git -C "$root" ls-files -z)
[ ${#scripts[@]} -gt 10 ] || fail "only ${#scripts[@]} shell scripts found in $root"

# 1. The way it is written.
for file in "${scripts[@]}"; do
    while IFS= read -r hit; do
        fail "$file:$hit: cd into a relative folder without CDPATH= (write CDPATH= cd -- ...)"
    done < <(grep -nE '(^|[^=[:alnum:]_])cd +(-- +)?"?\$\(dirname' "$root/$file" | grep -vE 'CDPATH= cd ' || true)
done

# The scripts run from a folder where the tree is "belvano", so that the
# folders they cd into are relative. The decoy holds each of those folders,
# and an "out" for the output folder given below.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ln -s "$root" "$work/belvano"
decoy=$work/decoy
mkdir -p "$decoy/out"
for file in "${scripts[@]}"; do
    mkdir -p "$decoy/belvano/$(dirname "$file")"
done
hostile=(".:/none" "$decoy" "$decoy:.")

# 2. Each line that finds a folder from the script's own path, run alone:
# without CDPATH, then under each hostile one; what it prints and the folder
# it leaves must be the same. A sourced file's own path is its $0 here.
lines=0
for file in "${scripts[@]}"; do
    while IFS= read -r line; do
        line=${line//'${BASH_SOURCE[0]}'/'$0'}
        case $line in
        *=\$\(*) probe="$line; printf '%s\n' \"\${${line%%=*}}\"" ;;
        *) probe="$line && pwd" ;;
        esac
        want=$(cd "$work" && env -u CDPATH bash -c "$probe" "belvano/$file" 2>&1) ||
            { fail "$file: '$line' fails: $want"; continue; }
        [[ "$want" == "$work/belvano"* && -d "$want" ]] ||
            { fail "$file: '$line' gives '$want', outside the tree"; continue; }
        for cdpath in "${hostile[@]}"; do
            got=$(cd "$work" && CDPATH=$cdpath bash -c "$probe" "belvano/$file" 2>&1) || true
            [ "$got" = "$want" ] ||
                fail "$file, CDPATH=$cdpath: '$line' gives '${got//$'\n'/\\n}', not '$want'"
        done
        lines=$((lines + 1))
    done < <(sed -nE 's/^[[:space:]]*(([[:alnum:]_]+=\$\()?(CDPATH= )?cd .*dirname.*)$/\1/p' "$root/$file")
done
[ "$lines" -ge 20 ] || fail "only $lines lines that find a folder from the script's path"

# 3. Whole scripts. gather-downloads.sh stamps its output folder (relative,
# with a decoy of that name too) with this tree's commit, read through
# cmake/sourcecommit.cmake under the root it found; test.sh refuses an
# unknown option only once it is in the root.
commit=$(cmake -P "$root/cmake/sourcecommit.cmake")
echo offered >"$work/file.txt"
for cdpath in "${hostile[@]}"; do
    rm -rf "$work/out"
    if ! out=$(cd "$work" && CDPATH=$cdpath bash belvano/scripts/gather-downloads.sh out file.txt 2>&1); then
        fail "CDPATH=$cdpath: gather-downloads.sh failed: $out"
    elif [ "$(cat "$work/out/COMMIT" 2>/dev/null)" != "$commit" ] || [ ! -f "$work/out/file.txt" ]; then
        fail "CDPATH=$cdpath: gather-downloads.sh wrote no COMMIT '$commit' beside file.txt in out"
    fi
    code=0
    out=$(cd "$work" && CDPATH=$cdpath bash belvano/scripts/test.sh --no-such-option 2>&1) || code=$?
    [ "$code" -eq 2 ] && [[ "$out" == *"usage: scripts/test.sh"* ]] ||
        fail "CDPATH=$cdpath: test.sh --no-such-option exited $code: $out"
done
[ -z "$(ls -A "$decoy/out")" ] || fail "a script wrote into the decoy's out: $(ls -A "$decoy/out")"

echo "cdpath: ${#scripts[@]} scripts, $lines lines finding their folder, under CDPATH ${hostile[*]}"
exit $status
