#!/usr/bin/env bash
# apply of COUNT changed modules (default 1000) in a lab of its own: every module gets a new name,
# then apply sends 1000 commands and scans until each shows its name. Prints the time of the
# first scan (plan) and of the whole apply; the difference is the sending and the verification.
# As root: bench/plant/apply_1000.sh [COUNT] [RUNS]
set -euo pipefail
cd "$(dirname "$0")/../.."
count=${1:-1000}
runs=${2:-3}
lab="tools/lab/lab --prefix bpl-"
export PATH="$PWD/build/tools/cli:$PWD/build/tools/devsim:$PATH"
work=$(mktemp -d)
cleanup() {
    [ -n "${sim:-}" ] && kill "$sim" 2>/dev/null || true
    $lab down >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT
$lab up --links 1 >/dev/null
for run in $(seq "$runs"); do
    $lab sim 1 --count "$count" --seed "$run" >/dev/null 2>&1 &
    sim=$!
    sleep 1  # the simulator binds and joins; a scan before that is answered by the next one
    $lab pc vemo-cli scan --seconds 2 --csv --quiet >"$work/plant.csv"
    # Every module renamed (Mod..._N becomes Line_N); a reported mode 2 is written as static,
    # the mode a command can send.
    sed -E -e '2,$ s/,Mod[0-9A-F]{4}_([0-9]+),/,Line_\1,/' -e 's/,2(\r?)$/,static\1/' \
        "$work/plant.csv" >"$work/edited.csv"
    start=$(date +%s.%N)
    $lab pc vemo-cli plan "$work/edited.csv" --seconds 2 >/dev/null 2>"$work/plan.err" || true
    planned=$(date +%s.%N)
    $lab pc vemo-cli apply "$work/edited.csv" --seconds 2 --timeout 30 >/dev/null 2>"$work/apply.err" || true
    applied=$(date +%s.%N)
    echo "run $run: plan $(echo "$planned - $start" | bc) s, apply $(echo "$applied - $planned" | bc) s: $(tail -1 "$work/apply.err")"
    kill "$sim"
    wait "$sim" 2>/dev/null || true
    sim=
done
