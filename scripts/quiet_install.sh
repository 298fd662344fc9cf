# Sourced: quiet_install PACKAGE... installs Debian packages without starting or enabling any
# service they bring (Prometheus and node_exporter for the tests, tftpd-hpa for the benchmarks):
# nothing of them may listen on the host. Run as root.

quiet_install() {
    # invoke-rc.d and deb-systemd-invoke ask policy-rc.d before starting anything; 101 forbids it.
    local policy=/usr/sbin/policy-rc.d saved=""
    if [ -e "$policy" ]; then
        saved=$(mktemp)
        cp -p "$policy" "$saved"
    fi
    printf '#!/bin/sh\n# written by vemo scripts/quiet_install.sh for one install\nexit 101\n' >"$policy"
    chmod 755 "$policy"
    local status=0
    apt-get update -qq &&
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$@" ||
        status=$?
    if [ -n "$saved" ]; then mv "$saved" "$policy"; else rm -f "$policy"; fi
    ((status == 0)) || return "$status"
    # The packages enable their services for the next boot; turn that off for each one they brought.
    local p service
    for p in "$@"; do
        while read -r service; do
            update-rc.d "$service" disable >/dev/null 2>&1 || true
            if [ -d /run/systemd/system ]; then systemctl disable --quiet "$service" || true; fi
            if compgen -G "/etc/rc[2-5].d/S*$service" >/dev/null; then
                echo "quiet_install: $service is still enabled" >&2
                return 1
            fi
            echo "quiet_install: $service installed, not running, disabled"
        done < <(dpkg -L "$p" | sed -n 's|^/etc/init\.d/||p; s|^/lib/systemd/system/\([^/]*\)\.service$|\1|p' | sort -u)
    done
}
