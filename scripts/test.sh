#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the suite, then the same suite built with
# AddressSanitizer and UndefinedBehaviorSanitizer, then every fuzzer for a bounded time over its
# seed corpus. `--quick` stops after the first suite.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
ctest --test-dir build --output-on-failure -j"$(nproc)"
[ "${1:-}" = "--quick" ] && exit 0
scripts/sanitize.sh
scripts/fuzz.sh "${VEMO_FUZZ_SECONDS:-60}"
