#!/usr/bin/env bash
# Usage: watch_service_test.sh PACKAGING_DIR VEMO_CLI
# systemd-analyze verifies vemo-watch.service (its ExecStart pointed at the built vemo-cli, as the
# package's is at /usr/bin/vemo-cli); promtool checks the alert rules and runs their unit tests.
set -euo pipefail
packaging=$1
cli=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

unit="$packaging/vemo-watch.service"
grep -qx 'ExecStart=/usr/bin/vemo-cli watch $VEMO_WATCH_OPTIONS' "$unit" ||
    fail "ExecStart does not run /usr/bin/vemo-cli watch with the options of /etc/default"
grep -qx 'EnvironmentFile=/etc/default/vemo-watch' "$unit" || fail "no EnvironmentFile"
for key in DynamicUser=yes StateDirectory=vemo-watch NoNewPrivileges=yes \
           'RestrictAddressFamilies=AF_INET AF_INET6 AF_NETLINK AF_UNIX'; do
    grep -qx "$key" "$unit" || fail "the unit lacks $key"
done
sed "s#/usr/bin/vemo-cli#$cli#" "$unit" >"$scratch/vemo-watch.service"
systemd-analyze verify --man=no "$scratch/vemo-watch.service" >"$scratch/verify.log" 2>&1 || {
    cat "$scratch/verify.log"
    fail "systemd-analyze verify rejects vemo-watch.service"
}
[ ! -s "$scratch/verify.log" ] || { cat "$scratch/verify.log"; fail "systemd-analyze warns"; }

# The default options are ones watch takes.
options=$(sed -n 's/^VEMO_WATCH_OPTIONS="\(.*\)"$/\1/p' "$packaging/vemo-watch.default")
[ -n "$options" ] || fail "/etc/default/vemo-watch sets no VEMO_WATCH_OPTIONS"
for option in $options; do
    case $option in
    --*) grep -q -- "$option" <("$cli" watch --help) || fail "watch has no option $option" ;;
    esac
done
grep -q -- '--metrics-listen 127.0.0.1:' <<<"$options" || fail "the default serves beyond loopback"

cp "$packaging/vemo-alerts.yml" "$packaging/vemo-alerts.test.yml" "$scratch/"
(cd "$scratch" && promtool check rules vemo-alerts.yml && promtool test rules vemo-alerts.test.yml) \
    >"$scratch/promtool.log" 2>&1 || {
    cat "$scratch/promtool.log"
    fail "promtool rejects the alert rules or their tests fail"
}
for alert in VemoModuleSilent VemoAddressConflict VemoDrift VemoWatchStale; do
    grep -q "alertname: $alert" "$packaging/vemo-alerts.test.yml" || fail "$alert is not tested"
done

((failures == 0)) || exit 1
echo "vemo-watch.service and the alert rules checked"
