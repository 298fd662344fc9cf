# Sourced by the Windows scripts: where the cross-built Qt lives, and the packages they need.
# Qt for Windows is built once into a cache folder outside the checkout, so every checkout and
# every CI run on the machine shares it.
VEMO_WINDOWS_QT_VERSION=6.4.2
VEMO_WINDOWS_CACHE=${VEMO_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/vemo-windows}
VEMO_WINDOWS_QT=${VEMO_WINDOWS_QT:-$VEMO_WINDOWS_CACHE/qt-$VEMO_WINDOWS_QT_VERSION}
# Written last by build-qt.sh: a Qt folder without it is a build that did not finish. Its number
# goes up when the modules that build-qt.sh builds change, so that an older build is made again.
VEMO_WINDOWS_QT_STAMP=$VEMO_WINDOWS_QT/.vemo-built-2
VEMO_WINDOWS_TOOLCHAIN=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/cmake/windows/mingw64.cmake

windows_qt_ready() {
    [ -f "$VEMO_WINDOWS_QT_STAMP" ]
}

# Installs the Debian packages named that are missing.
windows_install_packages() {
    local missing=() p
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    ((${#missing[@]})) || return 0
    echo "windows: installing ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get -o DPkg::Lock::Timeout=600 update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"
}

# What cross-building and running under Wine need besides the Linux build's own packages.
VEMO_WINDOWS_PACKAGES=(g++-mingw-w64-x86-64-posix wine64 wine xvfb xauth cmake ninja-build
                       qt6-base-dev qt6-base-dev-tools googletest fonts-wqy-microhei zip unzip)
