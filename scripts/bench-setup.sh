#!/usr/bin/env bash
# Installs what only the hand-run benchmarks need (scripts/packages/bench.list) without starting or
# enabling a service: the firmware-service benchmark starts in.tftpd itself on loopback, and
# nothing of it may listen on the host. Usage: sudo scripts/bench-setup.sh
set -euo pipefail
cd "$(dirname "$0")"
[ "$(id -u)" -eq 0 ] || { echo "bench-setup: run as root: sudo $0" >&2; exit 1; }
source read_list.sh
source quiet_install.sh

mapfile -t packages < <(read_list packages/bench.list)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
((${#missing[@]})) || { echo "bench-setup: ${packages[*]} already installed"; exit 0; }

echo "bench-setup: installing ${missing[*]} with no service started"
quiet_install "${missing[@]}"
