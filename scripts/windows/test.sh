#!/usr/bin/env bash
# Runs the Windows tests under Wine when a built Qt for Windows is in the cache; otherwise says so
# in one line and succeeds (building Qt is scripts/windows/build-qt.sh, too slow for every run).
# The unit tests run in a lab of their own, under a prefix whose server lives there; then
# smoke.sh runs the programs against the Linux simulator, built here unless VEMO_DEVSIM names one.
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/windows/env.sh
source scripts/windows/wine_prefix.sh
source scripts/invoking_user.sh
if ! windows_qt_ready; then
    echo "windows tests: skipped, no Qt for Windows in $VEMO_WINDOWS_QT (scripts/windows/build-qt.sh builds it)"
    exit 0
fi
build=${VEMO_WINDOWS_BUILD:-build-windows}
lab_prefix=wu$$-
lab="tools/lab/lab --prefix $lab_prefix"
WINEPREFIX=$(mktemp -d /tmp/vemo-wine.XXXXXX)
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
build_log=$(mktemp /tmp/vemo-windows-build.XXXXXX)
cleanup() {
    # Only this run's wineserver: the one of this prefix.
    [ -z "$WINE_SERVER_PID" ] || timeout 30 wineserver -k 2>/dev/null || true
    [ -z "$WINE_SERVER_PID" ] || wait "$WINE_SERVER_PID" 2>/dev/null || true
    $lab down >/dev/null 2>&1 || true
    rm -rf "$WINEPREFIX" "$build_log"
    hand_back_to_invoking_user build "$build"
}
trap cleanup EXIT
# Builds quietly; a failed build shows the end of what it said.
quietly() { "$@" >"$build_log" 2>&1 || { tail -n 60 "$build_log"; return 1; }; }

quietly scripts/windows/build.sh "$build"
# The simulated modules of the smoke test: the Linux simulator of this checkout, in the Linux
# build folder (which the suite has configured already when it ran first).
if [ -z "${VEMO_DEVSIM:-}" ]; then
    if [ ! -f build/CMakeCache.txt ]; then
        scripts/install-deps.sh build
        quietly as_invoking_user cmake -S . -B build -G Ninja
    fi
    quietly as_invoking_user cmake --build build --target vemo-devsim -j"${VEMO_JOBS:-8}"
    VEMO_DEVSIM=$(realpath build/tools/devsim/vemo-devsim)
    export VEMO_DEVSIM
fi

$lab up --links 1 --owner $$ >/dev/null
# Wine's first start makes the prefix; done once here, not by every test.
wine_prefix_up $lab pc
[ "$(ip netns identify "$WINE_SERVER_PID")" = "${lab_prefix}pc" ] ||
    { echo "windows tests: the wineserver is not in the lab's PC namespace" >&2; exit 1; }
$lab pc ctest --test-dir "$build" -j6 --output-on-failure --timeout 300
scripts/windows/smoke.sh "$build/vemo-windows"
