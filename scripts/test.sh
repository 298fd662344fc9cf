#!/usr/bin/env bash
# Installs what is missing, checks that every C++ file matches .clang-format, builds, and runs
# every test: the suite, the Windows build, then the same suite built as Release and with
# AddressSanitizer and UndefinedBehaviorSanitizer (a Debug build), then every fuzzer for a bounded
# time over its seed corpus. Each stage runs even when one before it failed; the run fails if any
# did. `--quick` stops after the Windows build. With CI=true, warnings are errors and a skipped
# root-needing test fails the suite (scripts/build.sh, scripts/suite.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/invoking_user.sh
scripts/install-deps.sh run build test
# The end-to-end tests run as root; what they write into the build folders goes back to the user.
trap 'hand_back_to_invoking_user build build-release build-asan build-fuzz build-windows' EXIT

failed=()
stage() {
    local name=$1
    shift
    echo "== test.sh: $name"
    "$@" || failed+=("$name")
}
suite() { scripts/build.sh build && scripts/suite.sh build; }
release() { scripts/build.sh build-release -DCMAKE_BUILD_TYPE=Release && scripts/suite.sh build-release; }

stage format scripts/check-format.sh
stage suite suite
stage windows scripts/windows/test.sh
if [ "${1:-}" != --quick ]; then
    stage release release
    stage sanitizers scripts/sanitize.sh
    stage fuzzers scripts/fuzz.sh "${VEMO_FUZZ_SECONDS:-60}"
fi

if ((${#failed[@]})); then
    echo "test.sh: failed: ${failed[*]}"
    exit 1
fi
echo "test.sh: every stage passed"
