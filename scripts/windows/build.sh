#!/usr/bin/env bash
# Cross-builds vemo.exe and vemo-cli.exe against the cached Qt for Windows (scripts/windows/
# build-qt.sh makes it) and gathers them with every DLL they load, the windows platform plugin
# and the CJK font of the window into one folder and a zip that runs on Windows as it is.
# Usage: scripts/windows/build.sh [BUILD_DIR]   (default build-windows)
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/windows/env.sh
build=${1:-build-windows}

if ! windows_qt_ready; then
    echo "build: no Qt for Windows in $VEMO_WINDOWS_QT; run scripts/windows/build-qt.sh first" >&2
    exit 1
fi
windows_install_packages "${VEMO_WINDOWS_PACKAGES[@]}"

host_qt_cmake=$(dirname "$(dpkg -L qt6-base-dev | grep -m1 '/cmake/Qt6/Qt6Config.cmake$')")/..
cmake -S . -B "$build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$VEMO_WINDOWS_TOOLCHAIN" \
    -DCMAKE_BUILD_TYPE=Release \
    -DVEMO_WINDOWS_QT="$VEMO_WINDOWS_QT" \
    -DCMAKE_PREFIX_PATH="$VEMO_WINDOWS_QT" \
    -DQT_HOST_PATH=/usr \
    -DQT_HOST_PATH_CMAKE_DIR="$(realpath "$host_qt_cmake")" >/dev/null
cmake --build "$build" -j6

dist=$build/vemo-windows
rm -rf "$dist" "$build/vemo-windows.zip"
mkdir -p "$dist/platforms" "$dist/styles" "$dist/sqldrivers" "$dist/fonts"
cp "$build/app/vemo.exe" "$build/tools/cli/vemo-cli.exe" "$dist/"
for module in Core Gui Widgets Network Sql; do
    cp "$VEMO_WINDOWS_QT/bin/Qt6$module.dll" "$dist/"
done
# The history's database: Qt SQL and its SQLite driver, when the cached Qt has them.
if [ -f "$VEMO_WINDOWS_QT/bin/Qt6Sql.dll" ]; then
    mkdir -p "$dist/sqldrivers"
    cp "$VEMO_WINDOWS_QT/bin/Qt6Sql.dll" "$dist/"
    cp "$VEMO_WINDOWS_QT/plugins/sqldrivers/qsqlite.dll" "$dist/sqldrivers/"
fi
cp "$VEMO_WINDOWS_QT/plugins/platforms/qwindows.dll" "$dist/platforms/"
# The history's database driver (SQLite linked in).
cp "$VEMO_WINDOWS_QT/plugins/sqldrivers/qsqlite.dll" "$dist/sqldrivers/"
cp "$VEMO_WINDOWS_QT/plugins/styles/qwindowsvistastyle.dll" "$dist/styles/" 2>/dev/null || rmdir "$dist/styles"
# The MinGW runtime the programs and Qt were linked against.
for runtime in libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll; do
    cp "$(x86_64-w64-mingw32-g++-posix -print-file-name="$runtime")" "$dist/"
done
# The window's Chinese texts need a CJK face; vemo.exe loads every font in fonts/ at start.
cp /usr/share/fonts/truetype/wqy/wqy-microhei.ttc "$dist/fonts/"
cp /usr/share/doc/fonts-wqy-microhei/copyright "$dist/fonts/wqy-microhei-copyright.txt"
x86_64-w64-mingw32-strip --strip-unneeded "$dist"/*.exe "$dist"/*.dll "$dist"/*/*.dll

(cd "$build" && zip -qr vemo-windows.zip vemo-windows)
echo "build: $dist and $build/vemo-windows.zip ($(du -h "$build/vemo-windows.zip" | cut -f1))"
