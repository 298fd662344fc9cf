#!/usr/bin/env bash
# Usage: deb_package_test.sh BUILD_DIR CPACK
set -euo pipefail
build=$1
cpack=$2

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

"$cpack" --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 || {
    cat "$scratch/cpack.log"
    echo "FAIL: cpack did not build the package"
    exit 1
}
deb="$scratch/out/vemo_2.0.0_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || {
    ls -l "$scratch/out"
    echo "FAIL: no package named $(basename "$deb")"
    exit 1
}

field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = vemo ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = 2.0.0 ] || fail "Version is '$(field Version)'"
[ "$(field Maintainer)" = "vemo developers" ] || fail "Maintainer is '$(field Maintainer)'"
[ "$(field Section)" = net ] || fail "Section is '$(field Section)'"
depends=$(field Depends)
for needed in libqt6core6 libqt6gui6 libqt6widgets6 libqt6network6 fonts-wqy-microhei; do
    # Each dependency is a whole name in the comma-separated list, possibly with a version.
    grep -Eq "(^|, )$needed( \(|,|$)" <<<"$depends" || fail "Depends lacks $needed: $depends"
done

root="$scratch/root"
dpkg-deb -x "$deb" "$root"
for program in vemo vemo-cli vemo-devsim; do
    [ -x "$root/usr/bin/$program" ] || fail "usr/bin/$program is missing"
done

desktop=$(find "$root/usr/share/applications" -name '*.desktop' 2>/dev/null | head -n 1)
if [ -z "$desktop" ]; then
    fail "no .desktop file in usr/share/applications"
else
    exec_program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop" | head -n 1)
    [ -x "$root/usr/bin/$exec_program" ] || fail "Exec=$exec_program is not an installed program"
    icon=$(sed -n 's/^Icon=//p' "$desktop" | head -n 1)
    icons="$root/usr/share/icons/hicolor"
    [ -f "$icons/scalable/apps/$icon.svg" ] || fail "Icon=$icon has no scalable/apps/$icon.svg"
    [ -f "$icons/256x256/apps/$icon.png" ] || fail "Icon=$icon has no 256x256/apps/$icon.png"
fi

# The Qt libraries are the host's own, as they would be after apt brought them in.
if help=$(env -u LD_LIBRARY_PATH "$root/usr/bin/vemo-cli" --help 2>&1); then
    for command in scan serve update image; do
        grep -qw "$command" <<<"$help" || fail "vemo-cli --help does not describe '$command'"
    done
else
    fail "vemo-cli --help from the unpacked package failed: $help"
fi

((failures == 0)) || exit 1
echo "package $(basename "$deb") checked"
