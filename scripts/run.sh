#!/usr/bin/env bash
# Installs what is missing, builds, and starts the desktop program. Root is used for apt alone:
# run through sudo, the build and the window belong to the user who ran sudo.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/invoking_user.sh
scripts/setup.sh
if through_sudo; then
    # sudo keeps DISPLAY and XAUTHORITY but not the user's runtime folder, where the window's
    # single-copy lock lives.
    runtime=/run/user/$(id -u "$SUDO_USER")
    if [ -d "$runtime" ]; then export XDG_RUNTIME_DIR=$runtime; else unset XDG_RUNTIME_DIR; fi
fi
as_invoking_user build/app/vemo
