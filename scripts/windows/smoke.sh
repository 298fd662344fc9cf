#!/usr/bin/env bash
# The Windows programs against simulated modules, under Wine inside a lab of their own: vemo.exe
# under Xvfb scans them and is answered (a screenshot of its list is kept), vemo-cli.exe lists
# them and updates one, whose simulator must have fetched the image's firmware byte for byte.
# The modules are the Linux simulator (vemo-devsim, found as tools/lab/lab finds it, or named by
# VEMO_DEVSIM); the programs' log lines are read back from their output.
# Usage: scripts/windows/smoke.sh DIST_DIR [SCREENSHOT.png]   (root)
#
# Wine makes a program's sockets in its wineserver, so the server must live in the lab's PC
# namespace: the run makes a prefix of its own, starts its server there before any program, and
# ends it by that prefix alone. A server started elsewhere would put the sockets, and the scans,
# on the machine's own network.
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/windows/wine_prefix.sh
dist=$(realpath "$1")
shot=${2:-}
# The lines the checks below read, after whatever the caller asked for.
export QT_LOGGING_RULES="${QT_LOGGING_RULES:+$QT_LOGGING_RULES;}vemo.ui.debug=true;vemo.platform.dialog.debug=true;vemo.cli.debug=true"
export WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES="mscoree,mshtml="
# A prefix of this run alone, so that a lab left by another run cannot stand in its way.
lab_prefix=vw$$-
lab="tools/lab/lab --prefix $lab_prefix"
work=$(mktemp -d /tmp/vemo-smoke.XXXXXX)
export WINEPREFIX=$work/wine
pids=()
fail() { echo "smoke: $*" >&2; exit 1; }

cleanup() {
    local pid
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    [ ! -d "$WINEPREFIX" ] || timeout 30 wineserver -k 2>/dev/null || true
    $lab down >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Waits up to $1 seconds for the command that follows to succeed.
wait_for() {
    local seconds=$1 start=$SECONDS
    shift
    until "$@"; do
        ((SECONDS - start < seconds)) || return 1
        sleep 0.5
    done
}

$lab up --links 1 --owner $$ >/dev/null
# The display first: the prefix's desktop process, started by wineboot, lives as long as the
# persistent server and draws every window of the run.
display=90
while [ -e "/tmp/.X$display-lock" ] && [ $display -lt 140 ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
wait_for 20 test -e "/tmp/.X11-unix/X$display" || fail "Xvfb did not start"
export DISPLAY=":$display"
# The prefix and its persistent server, both made inside the PC namespace.
wine_prefix_up $lab pc || fail "the Wine prefix could not be made"
pids+=("$WINE_SERVER_PID")
[ "$(ip netns identify "$WINE_SERVER_PID")" = "${lab_prefix}pc" ] ||
    fail "the wineserver is not in the lab's PC namespace"
# The model the test image is for, so that the update is one the tool agrees to send, and the
# lab address of the device namespace, from which the modules then fetch. A module told by MAC
# is not told the image's version, so it comes back from its restart on the one given here (the
# test image's), as a module that took the image does, and the update is confirmed.
$lab sim 1 --count 3 --seed 61 --model VM100 --address 10.77.1.2 --boot-version 1.2.3 \
    --log "$work/modules.log" &
pids+=($!)
wait_for 20 test -s "$work/modules.log" || fail "the simulator did not start"

# The window: its scans reach the modules and are answered, its log says so in UTF-8, and the
# screenshot shows the list.
$lab pc wine "$dist/vemo.exe" >"$work/vemo.out" 2>&1 &
pids+=($!)
wait_for 90 grep -qs "module(s) listed" "$work/vemo.out" || fail "vemo.exe ended no scan: $(cat "$work/vemo.out")"
grep -q 'dialog opened: 网络模块搜索与编程' "$work/vemo.out" ||
    fail "vemo.exe's log does not name its window in UTF-8: $(cat "$work/vemo.out")"
wait_for 60 grep -q 'scan ended; 3 module(s) listed' "$work/vemo.out" ||
    fail "vemo.exe did not list the three modules: $(grep 'scan ended' "$work/vemo.out")"
echo "smoke: vemo.exe listed the three modules"
if [ -n "$shot" ]; then
    shooter=$(ls build/tools/lab/vemo-lab-screenshot 2>/dev/null || command -v vemo-lab-screenshot)
    "$shooter" "$shot"
    echo "smoke: screenshot of vemo.exe written to $shot"
fi
kill "${pids[-1]}" 2>/dev/null || true

# The command line: a scan lists the three modules.
$lab pc wine "$dist/vemo-cli.exe" scan --seconds 3 --json >"$work/scan.json" 2>"$work/scan.err" ||
    fail "vemo-cli.exe scan failed: $(cat "$work/scan.err")"
grep -q 'scanning on' "$work/scan.err" || fail "vemo-cli.exe logged nothing: $(cat "$work/scan.err")"
macs=$(grep -o '"mac": *"[0-9A-Fa-f:-]*"' "$work/scan.json" | sed 's/.*"\([0-9A-Fa-f:-]*\)"$/\1/' | sort -u)
[ "$(echo "$macs" | grep -c .)" -eq 3 ] || fail "vemo-cli.exe scan listed: $(cat "$work/scan.json")"
echo "smoke: vemo-cli.exe scan listed $(echo "$macs" | tr '\n' ' ')"

# One module updated: the simulator's digest of what it fetched is the image's firmware's.
image=fuzz/corpus/image_loader/every_line
cp "$image" "$work/image.bin"
mac=$(echo "$macs" | head -n1)
# The simulated modules report newer versions than the test image's: told all the same.
$lab pc wine "$dist/vemo-cli.exe" update --image "$work/image.bin" --mac "$mac" --seconds 2 \
    --allow-downgrade --timeout 60 >"$work/update.out" 2>&1 || fail "vemo-cli.exe update failed: $(cat "$work/update.out")"
wait_for 10 bash -c "grep -q '\"event\":\"update-done\"' '$work/modules.log'" ||
    fail "the module did not finish: $(cat "$work/update.out")"
expected=$(python3 - "$work/image.bin" <<'PY'
import hashlib, struct, sys
data = open(sys.argv[1], "rb").read()
offset = 4
while offset + 9 <= len(data):
    length, _ = struct.unpack_from("<II", data, offset)
    if data[offset + 8] == 6:
        print(hashlib.sha256(data[offset + 9:offset + 9 + length]).hexdigest())
    offset += 9 + length
PY
)
done_line=$(grep '"event":"update-done"' "$work/modules.log" | head -n1)
echo "$done_line" | grep -q "\"sha256\":\"$expected\"" ||
    fail "the module fetched other bytes: $done_line (expected $expected)"
echo "smoke: vemo-cli.exe updated $mac byte-exact"

# The history, a SQLite database under Wine: the update's outcome and the name that set sent are
# its entries.
$lab pc wine "$dist/vemo-cli.exe" set "$mac" --name wine_smoke --wait >"$work/set.out" 2>&1 ||
    fail "vemo-cli.exe set failed: $(cat "$work/set.out")"
$lab pc wine "$dist/vemo-cli.exe" history --json --mac "$mac" >"$work/history.json" 2>"$work/history.err" ||
    fail "vemo-cli.exe history failed: $(cat "$work/history.err")"
grep -qE "\"action\": *\"update\".*\"result\": *\"updated\".*$(sha256sum "$work/image.bin" | cut -c1-64)" \
    "$work/history.json" ||
    fail "the history holds no entry of the update: $(cat "$work/history.json" "$work/history.err")"
grep -qE '"after": *"[^"]*wine_smoke' "$work/history.json" ||
    fail "the history holds no entry of the set: $(cat "$work/history.json" "$work/history.err")"
echo "smoke: vemo-cli.exe named $mac wine_smoke; its history holds that and the update"
