#!/usr/bin/env bash
# Configures and builds one build folder, as the invoking user when run through sudo. With
# CI=true every compiler warning is an error. Usage: scripts/build.sh DIR [cmake arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/invoking_user.sh
dir=$1
shift
werror=OFF
[ "${CI:-}" = true ] && werror=ON
as_invoking_user cmake -S . -B "$dir" -G Ninja -DVEMO_WARNINGS_AS_ERRORS=$werror "$@" >/dev/null
as_invoking_user cmake --build "$dir" -j"${VEMO_JOBS:-$(nproc)}"
