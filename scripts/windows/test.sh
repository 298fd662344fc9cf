#!/usr/bin/env bash
# Runs the Windows tests under Wine when a built Qt for Windows is in the cache; otherwise says so
# in one line and succeeds (building Qt is scripts/windows/build-qt.sh, too slow for every run).
# Wine gets a prefix of its own for the run; its wineserver is ended at the end.
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/windows/env.sh
if ! windows_qt_ready; then
    echo "windows tests: skipped, no Qt for Windows in $VEMO_WINDOWS_QT (scripts/windows/build-qt.sh builds it)"
    exit 0
fi
build=${VEMO_WINDOWS_BUILD:-build-windows}
scripts/windows/build.sh "$build" >/dev/null

WINEPREFIX=$(mktemp -d /tmp/vemo-wine.XXXXXX)
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
end_wine() {
    # Only this run's wineserver: the one of this prefix.
    timeout 30 wineserver -k 2>/dev/null || true
    rm -rf "$WINEPREFIX"
}
trap end_wine EXIT
# Wine's first start makes the prefix; done once here, not by every test.
timeout 300 wineboot --init >/dev/null 2>&1
timeout 30 wineserver -p 120 2>/dev/null || true

ctest --test-dir "$build" -j6 --output-on-failure --timeout 300
# A prefix of its own, whose server lives in the lab's namespace.
scripts/windows/smoke.sh "$build/vemo-windows"
