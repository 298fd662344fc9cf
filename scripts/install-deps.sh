#!/usr/bin/env bash
# Installs the Debian packages that the named needs call for and that are missing; root is used
# for apt alone (directly as root, else through sudo).
# Usage: scripts/install-deps.sh NEED...   NEED: run, build, test (lists in scripts/packages/);
# no service a package brings is started or enabled (scripts/quiet_install.sh); the benchmarks'
# own needs come through scripts/bench-setup.sh.
set -euo pipefail
lists="$(cd "$(dirname "$0")" && pwd)/packages"
source "$(dirname "$0")/read_list.sh"

packages=()
for need in "$@"; do
    [ "$need" != bench ] || { echo "install-deps: use scripts/bench-setup.sh for 'bench'" >&2; exit 2; }
    [ -f "$lists/$need.list" ] || { echo "install-deps: no list named '$need'" >&2; exit 2; }
    mapfile -t -O "${#packages[@]}" packages < <(read_list "$lists/$need.list")
done
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
((${#missing[@]})) || exit 0

as_root=()
if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || {
        echo "install-deps: no sudo here; as root run 'apt-get install ${missing[*]}', then run this again" >&2
        exit 1
    }
    as_root=(sudo)
fi
echo "install-deps: installing ${missing[*]} with no service started"
here=$(cd "$(dirname "$0")" && pwd)
"${as_root[@]}" bash -c 'source "$1"; shift; quiet_install "$@"' quiet_install \
    "$here/quiet_install.sh" "${missing[@]}"
