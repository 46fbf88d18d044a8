#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs them side by side, each for
# the given number of seconds (default 60). Fails when a target finds a crash,
# a sanitizer report or a failed check; the input that did it is left in the
# build folder.
# Usage: scripts/fuzz.sh [seconds]     (BELVANO_FUZZ_BUILD overrides the build folder)
set -euo pipefail
seconds=${1:-60}
root=$(CDPATH= cd -- "$(dirname -- "$0")/.." && pwd)
build=${BELVANO_FUZZ_BUILD:-$root/build-fuzz}

# The fuzz preset: clang, the fuzz targets and the plain layers under them.
(cd "$root" && cmake --preset fuzz -B "$build")
cmake --build "$build" -j "${BELVANO_JOBS:-$(nproc)}"

# The targets run side by side, one a processor; each one's output goes to a
# file, shown whole when it ends.
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
names=()
pids=()
for target in "$build"/fuzz/fuzz_*; do
    [ -f "$target" ] && [ -x "$target" ] || continue
    name=$(basename "$target")
    area=${name#fuzz_}
    # New inputs go to a corpus in the build folder; the committed seeds are only read.
    corpus="$build/fuzz-corpus/$area"
    artifacts="$build/fuzz-artifacts/$area"
    mkdir -p "$corpus" "$artifacts"
    seeds=()
    [ -d "$root/fuzz/corpus/$area" ] && seeds=("$root/fuzz/corpus/$area")
    echo "== $name for ${seconds}s"
    "$target" -max_total_time="$seconds" -max_len=8192 -print_final_stats=1 \
        -artifact_prefix="$artifacts/" "$corpus" "${seeds[@]}" >"$logs/$name" 2>&1 &
    names+=("$name")
    pids+=($!)
done
status=0
for i in "${!pids[@]}"; do
    name=${names[i]}
    result=0
    wait "${pids[i]}" || result=$?
    echo "== $name"
    cat "$logs/$name"
    if [ "$result" -ne 0 ]; then
        echo "$name found a failure; inputs in $build/fuzz-artifacts/${name#fuzz_}" >&2
        status=1
    fi
done
exit $status
