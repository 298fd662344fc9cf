#!/usr/bin/env bash
# Installs what running and building need and is missing, then configures and builds into build/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh run build
scripts/build.sh build
