#!/usr/bin/env bash
# Usage: version_test.sh VERSION VEMO VEMO_CLI VEMO_DEVSIM
set -euo pipefail
version=$1
declare -A programs=([vemo]=$2 [vemo-cli]=$3 [vemo-devsim]=$4)
isolate="$(cd "$(dirname "$0")/../../.." && pwd)/packaging/without_network.sh"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# Each run gets an empty runtime folder and no display: a window would fail to open, and the
# single-copy lock or its socket would leave a file behind.
run() {
    local runtime="$scratch/runtime.$RANDOM"
    mkdir -m 700 "$runtime"
    output=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$runtime" \
             "$isolate" "$@" 2>&1) && status=0 || status=$?
    leftovers=$(ls -A "$runtime")
}

for name in vemo vemo-cli vemo-devsim; do
    run "${programs[$name]}" --version
    ((status == 0)) || fail "$name --version exits $status: $output"
    [ "$output" = "$name $version" ] || fail "$name --version prints '$output'"
done

run "${programs[vemo]}" --help
((status == 0)) || fail "vemo --help exits $status: $output"
grep -q '^Usage: vemo' <<<"$output" || fail "vemo --help prints no usage: $output"
grep -q -- '--version' <<<"$output" || fail "vemo --help does not name --version"
[ -z "$leftovers" ] || fail "vemo --help left $leftovers in its runtime folder"

for name in vemo-cli vemo-devsim; do
    run "${programs[$name]}" --help
    ((status == 0)) || fail "$name --help exits $status"
    grep -q -- '--version' <<<"$output" || fail "$name --help does not name --version"
done

# The simulator's options still take their values after --version was added.
run "${programs[vemo-devsim]}" --count
((status == 2)) || fail "vemo-devsim --count without a value exits $status"

((failures == 0)) || exit 1
echo "--version and --help of vemo, vemo-cli and vemo-devsim checked"
