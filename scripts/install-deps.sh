#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests and the lab need and that are missing.
set -euo pipefail

packages=(cmake ninja-build g++ pkgconf qt6-base-dev libgl-dev libgtest-dev libgmock-dev
          libbenchmark-dev zlib1g-dev fonts-wqy-microhei iproute2 xvfb xauth clang
          libclang-rt-14-dev dpkg-dev tftpd-hpa qt6-translations-l10n)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
((${#missing[@]})) || exit 0

echo "install-deps: installing ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
