#!/usr/bin/env bash
# Installs what only the hand-run benchmarks need (scripts/packages/bench.list) without starting or
# enabling a service: the firmware-service benchmark starts in.tftpd itself on loopback, and
# nothing of it may listen on the host. Usage: sudo scripts/bench-setup.sh
set -euo pipefail
cd "$(dirname "$0")"
[ "$(id -u)" -eq 0 ] || { echo "bench-setup: run as root: sudo $0" >&2; exit 1; }
source read_list.sh

mapfile -t packages < <(read_list packages/bench.list)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
((${#missing[@]})) || { echo "bench-setup: ${packages[*]} already installed"; exit 0; }

# invoke-rc.d and deb-systemd-invoke ask policy-rc.d before starting anything; 101 forbids it.
policy=/usr/sbin/policy-rc.d
saved=""
if [ -e "$policy" ]; then
    saved=$(mktemp)
    cp -p "$policy" "$saved"
fi
restore_policy() {
    if [ -n "$saved" ]; then mv "$saved" "$policy"; else rm -f "$policy"; fi
}
trap restore_policy EXIT
printf '#!/bin/sh\n# written by vemo scripts/bench-setup.sh for one install\nexit 101\n' >"$policy"
chmod 755 "$policy"

echo "bench-setup: installing ${missing[*]} with no service started"
apt-get update -qq
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"

# The packages enable their services for the next boot; turn that off for each one they brought.
for p in "${missing[@]}"; do
    while read -r service; do
        update-rc.d "$service" disable >/dev/null 2>&1 || true
        if [ -d /run/systemd/system ]; then systemctl disable --quiet "$service" || true; fi
        if compgen -G "/etc/rc[2-5].d/S*$service" >/dev/null; then
            echo "bench-setup: $service is still enabled" >&2
            exit 1
        fi
        echo "bench-setup: $service installed, not running, disabled"
    done < <(dpkg -L "$p" | sed -n 's|^/etc/init\.d/||p; s|^/lib/systemd/system/\([^/]*\)\.service$|\1|p' | sort -u)
done
