#!/usr/bin/env bash
# Runs the tests of one build folder. With CI=true a test that skipped fails the run unless
# scripts/ci-allowed-skips.list names it: CI must not pass with the root-needing tests unrun.
# Usage: scripts/suite.sh DIR
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$1
source scripts/read_list.sh
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
ctest --test-dir "$dir" --output-on-failure -j"${VEMO_JOBS:-$(nproc)}" | tee "$log" || status=$?
[ "${CI:-}" = true ] || exit $status

allowed=$(read_list scripts/ci-allowed-skips.list)
unexpected=$(sed -n 's/^[[:space:]]*[0-9]* - \(.*\) (Skipped)$/\1/p' "$log" |
             grep -vxF -f <(printf '%s\n' "$allowed") || true)
if [ -n "$unexpected" ]; then
    echo "suite: CI=true and these tests were skipped (run as root so the lab can be made):"
    printf '  %s\n' $unexpected
    exit 1
fi
exit $status
