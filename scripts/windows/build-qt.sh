#!/usr/bin/env bash
# Builds Qt's base module for 64-bit Windows once, from Debian's source package, with the
# MinGW-w64 cross compiler and the host's own Qt tools (moc, rcc, uic of the same version), into
# the cache folder that scripts/windows/env.sh names; SQLite for its Sql driver comes from
# Debian's source package too. Usage: scripts/windows/build-qt.sh [-jN]
# A finished build is kept; remove the cache folder to build again.
set -euo pipefail
source "$(dirname "$0")/env.sh"
jobs=${1:--j6}

if windows_qt_ready; then
    echo "build-qt: Qt $VEMO_WINDOWS_QT_VERSION for Windows is already in $VEMO_WINDOWS_QT"
    exit 0
fi
windows_install_packages "${VEMO_WINDOWS_PACKAGES[@]}" dpkg-dev perl tcl gcc make libsqlite3-0

# apt-get source needs a deb-src entry; add one for the Debian archive the machine already uses.
add_debian_sources() {
    local list=/etc/apt/sources.list.d/vemo-debian-src.sources
    grep -rqsE '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/ && return 0
    local stanza
    stanza=$(awk 'BEGIN { RS = ""; FS = "\n" }
                  /Types:[^\n]*deb/ && /URIs:[^\n]*\/debian\/?(\n|$)/ { print; exit }' \
                 /etc/apt/sources.list.d/*.sources 2>/dev/null || true)
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    if [ -n "$stanza" ]; then
        printf '%s\n' "$stanza" | sed -E 's/^Types:.*/Types: deb-src/' | $sudo tee "$list" >/dev/null
    elif grep -qsE '^deb [^ ]*/debian ' /etc/apt/sources.list; then
        grep -E '^deb [^ ]*/debian ' /etc/apt/sources.list | sed 's/^deb /deb-src /' |
            $sudo tee /etc/apt/sources.list.d/vemo-debian-src.list >/dev/null
    else
        echo "build-qt: no Debian archive found in /etc/apt/sources.list*" >&2
        exit 1
    fi
    $sudo apt-get -o DPkg::Lock::Timeout=600 update -qq
}

# Unpacks Debian's source package PACKAGE of the version the host has of HOST_PACKAGE and prints
# its folder.
fetch_source() {
    local package=$1 host_package=$2 src=$VEMO_WINDOWS_CACHE/src version
    version=$(dpkg-query -W -f='${Version}' "$host_package")
    if ! ls -d "$src/$package-${version%%[+-]*}"* >/dev/null 2>&1; then
        add_debian_sources
        mkdir -p "$src"
        (cd "$src" && apt-get source -qq "$package=$version") >&2
    fi
    ls -d "$src/$package-${version%%[+-]*}"*/ | head -n1
}

# Debian's Qt source leaves out its bundled SQLite, so the Sql driver links a static SQLite made
# here from Debian's own: the amalgamation is generated natively, then cross-compiled. It is
# installed into the Qt folder, where the programs' build finds it beside Qt.
build_sqlite() {
    local source_dir=$1 work=$VEMO_WINDOWS_CACHE/build-sqlite
    [ -f "$VEMO_WINDOWS_QT/lib/libsqlite3.a" ] && return 0
    rm -rf "$work"
    mkdir -p "$work" "$VEMO_WINDOWS_QT/lib" "$VEMO_WINDOWS_QT/include"
    (cd "$work" && "$source_dir/configure" --disable-tcl >/dev/null && make sqlite3.c >/dev/null)
    x86_64-w64-mingw32-gcc-posix -O2 -DSQLITE_THREADSAFE=1 -DSQLITE_ENABLE_COLUMN_METADATA \
        -c "$work/sqlite3.c" -o "$work/sqlite3.o"
    x86_64-w64-mingw32-ar rcs "$VEMO_WINDOWS_QT/lib/libsqlite3.a" "$work/sqlite3.o"
    cp "$work/sqlite3.h" "$work/sqlite3ext.h" "$VEMO_WINDOWS_QT/include/"
}

# Debian leaves out the tablet header the windows plugin needs for tablet events (its licence
# forbids changes), so Qt is built without them. Without OpenGL the plugin also needs dynamicgl off.
start=$(date +%s)
source_dir=$(fetch_source qt6-base qt6-base-dev)
build_sqlite "$(fetch_source sqlite3 libsqlite3-0)"
build_dir=$VEMO_WINDOWS_CACHE/build-qt-$VEMO_WINDOWS_QT_VERSION
host_qt_cmake=$(dirname "$(dpkg -L qt6-base-dev | grep -m1 '/cmake/Qt6/Qt6Config.cmake$')")/..

cmake -S "$source_dir" -B "$build_dir" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$VEMO_WINDOWS_TOOLCHAIN" \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$VEMO_WINDOWS_QT" \
    -DQT_HOST_PATH=/usr \
    -DQT_HOST_PATH_CMAKE_DIR="$(realpath "$host_qt_cmake")" \
    -DBUILD_SHARED_LIBS=ON \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
    -DFEATURE_sql=ON -DFEATURE_sql_sqlite=ON -DFEATURE_system_sqlite=ON \
    -DSQLite3_INCLUDE_DIR="$VEMO_WINDOWS_QT/include" -DSQLite3_LIBRARY="$VEMO_WINDOWS_QT/lib/libsqlite3.a" \
    -DFEATURE_sql_odbc=OFF -DFEATURE_sql_psql=OFF -DFEATURE_sql_mysql=OFF -DFEATURE_sql_ibase=OFF \
    -DFEATURE_sql_oci=OFF -DFEATURE_sql_db2=OFF \
    -DFEATURE_opengl=OFF -DFEATURE_dbus=OFF -DFEATURE_printsupport=OFF \
    -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF -DFEATURE_vulkan=OFF -DFEATURE_zstd=OFF \
    -DFEATURE_androiddeployqt=OFF \
    -DFEATURE_tabletevent=OFF -DFEATURE_dynamicgl=OFF \
    -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_harfbuzz=OFF \
    -DFEATURE_system_freetype=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF \
    -DFEATURE_system_doubleconversion=OFF -DFEATURE_system_md4c=OFF
cmake --build "$build_dir" "$jobs"
cmake --install "$build_dir"
touch "$VEMO_WINDOWS_QT_STAMP"
echo "build-qt: Qt $VEMO_WINDOWS_QT_VERSION for Windows built into $VEMO_WINDOWS_QT in $(( $(date +%s) - start )) s"
