#!/usr/bin/env bash
# Builds the fuzzers with clang and runs each for a bounded time over a scratch copy of its seed
# corpus; any finding fails the run. Usage: scripts/fuzz.sh [seconds per fuzzer]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
CXX=clang++ scripts/build.sh build-fuzz -DVEMO_FUZZ=ON
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
ran=0
for source in fuzz/*.cpp; do
    name=$(basename "$source" .cpp)
    mkdir -p "$scratch/$name"
    [ -d "fuzz/corpus/$name" ] && cp -r "fuzz/corpus/$name/." "$scratch/$name/"
    echo "fuzz: $name for ${seconds}s"
    build-fuzz/fuzz/fuzz_"$name" -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix="$scratch/" "$scratch/$name" 2>"$scratch/$name.log" || {
        tail -n 60 "$scratch/$name.log"
        echo "fuzz: $name found a failure"
        exit 1
    }
    grep -E '^stat::number_of_executed_units' "$scratch/$name.log" || true
    ran=$((ran + 1))
done
echo "fuzz: $ran passed, 0 failed"
