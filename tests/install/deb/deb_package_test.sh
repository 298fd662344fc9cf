#!/usr/bin/env bash
# Usage: deb_package_test.sh BUILD_DIR CPACK VERSION HARDENED
# Builds the two Debian packages from the build tree, checks their control fields and contents,
# lets lintian, desktop-file-validate and appstreamcli judge them where they are installed, checks
# the hardening of the programs, and runs the unpacked vemo-cli (with no network).
set -euo pipefail
build=$1
cpack=$2
version=$3
hardened=$4  # ON when the build took dpkg-buildflags' hardening (not the sanitizer builds)
here=$(cd "$(dirname "$0")" && pwd)

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

"$cpack" --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 || {
    cat "$scratch/cpack.log"
    echo "FAIL: cpack did not build the packages"
    exit 1
}
arch=$(dpkg --print-architecture)
app="$scratch/out/vemo_${version}_$arch.deb"
devsim="$scratch/out/vemo-devsim_${version}_$arch.deb"
for deb in "$app" "$devsim"; do
    [ -f "$deb" ] || {
        ls -l "$scratch/out"
        echo "FAIL: no package named $(basename "$deb")"
        exit 1
    }
done

field() { dpkg-deb --field "$1" "$2"; }
# A whole name in a comma-separated relation field, possibly with a version.
names() { grep -Eq "(^|, )$2( \(|,|$)" <<<"$1"; }

for deb in "$app" "$devsim"; do
    package=$(field "$deb" Package)
    [ "$(field "$deb" Version)" = "$version" ] || fail "$package: Version is '$(field "$deb" Version)'"
    [ "$(field "$deb" Maintainer)" = "vemo developers <vemo@example.org>" ] ||
        fail "$package: Maintainer is '$(field "$deb" Maintainer)'"
    [ "$(field "$deb" Section)" = net ] || fail "$package: Section is '$(field "$deb" Section)'"
    # An extended description: lines after the summary, more than one of them.
    description_lines=$(field "$deb" Description | wc -l)
    ((description_lines > 3)) || fail "$package: the description has $description_lines line(s)"
done
[ "$(field "$app" Package)" = vemo ] || fail "Package is '$(field "$app" Package)'"
[ "$(field "$devsim" Package)" = vemo-devsim ] || fail "Package is '$(field "$devsim" Package)'"
depends=$(field "$app" Depends)
for needed in libqt6core6 libqt6gui6 libqt6widgets6 libqt6sql6 fonts-wqy-microhei \
              qt6-qpa-plugins qt6-translations-l10n; do
    names "$depends" "$needed" || fail "vemo: Depends lacks $needed: $depends"
done
names "$(field "$app" Recommends)" xdg-utils || fail "vemo: Recommends lacks xdg-utils"
names "$(field "$devsim" Depends)" iproute2 || fail "vemo-devsim: Depends lacks iproute2"

app_root="$scratch/app"
devsim_root="$scratch/devsim"
dpkg-deb -x "$app" "$app_root"
dpkg-deb -x "$devsim" "$devsim_root"
expect_file() { [ -f "$1/$2" ] || fail "$(basename "$1"): $2 is missing"; }
for program in vemo vemo-cli; do
    [ -x "$app_root/usr/bin/$program" ] || fail "vemo: usr/bin/$program is missing"
    expect_file "$app_root" "usr/share/man/man1/$program.1.gz"
done
for program in vemo-devsim vemo-lab; do
    [ -x "$devsim_root/usr/bin/$program" ] || fail "vemo-devsim: usr/bin/$program is missing"
    [ ! -e "$app_root/usr/bin/$program" ] || fail "vemo: carries usr/bin/$program"
    expect_file "$devsim_root" "usr/share/man/man1/$program.1.gz"
done
[ -x "$devsim_root/usr/libexec/vemo-devsim/vemo-lab-screenshot" ] ||
    fail "vemo-devsim: the lab's screenshot helper is missing"
for root in "$app_root" "$devsim_root"; do
    package=$(basename "$root")
    [ "$package" = app ] && package=vemo || package=vemo-devsim
    expect_file "$root" "usr/share/doc/$package/copyright"
    gzip -t "$root/usr/share/doc/$package/changelog.gz" || fail "$package: no gzipped changelog"
done
completion="$app_root/usr/share/bash-completion/completions/vemo-cli"
expect_file "$app_root" usr/share/bash-completion/completions/vemo-cli
[ ! -f "$completion" ] || bash -n "$completion" || fail "the bash completion does not parse"

# The watch's service: its unit, its options as a conffile, nothing that enables or starts it.
expect_file "$app_root" usr/lib/systemd/system/vemo-watch.service
expect_file "$app_root" etc/default/vemo-watch
expect_file "$app_root" usr/share/vemo/prometheus/vemo-alerts.yml
dpkg-deb --ctrl-tarfile "$app" | tar -xO ./conffiles 2>/dev/null | grep -qx /etc/default/vemo-watch ||
    fail "vemo: /etc/default/vemo-watch is not a conffile"
[ -z "$(find "$app_root/etc" -path '*systemd*' -print -quit)" ] || fail "vemo: enables a unit"
for script in postinst preinst prerm postrm; do
    ! dpkg-deb --ctrl-tarfile "$app" | tar -t 2>/dev/null | grep -qx "./$script" ||
        fail "vemo: has a $script (the unit is to be installed disabled)"
done

desktop=$(find "$app_root/usr/share/applications" -name '*.desktop' 2>/dev/null | head -n 1)
if [ -z "$desktop" ]; then
    fail "no .desktop file in usr/share/applications"
else
    exec_program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop" | head -n 1)
    [ -x "$app_root/usr/bin/$exec_program" ] || fail "Exec=$exec_program is not an installed program"
    icon=$(sed -n 's/^Icon=//p' "$desktop" | head -n 1)
    icons="$app_root/usr/share/icons/hicolor"
    [ -f "$icons/scalable/apps/$icon.svg" ] || fail "Icon=$icon has no scalable/apps/$icon.svg"
    [ -f "$icons/256x256/apps/$icon.png" ] || fail "Icon=$icon has no 256x256/apps/$icon.png"
    if command -v desktop-file-validate >/dev/null; then
        desktop-file-validate "$desktop" || fail "desktop-file-validate rejects $(basename "$desktop")"
    fi
fi
metainfo=$(find "$app_root/usr/share/metainfo" -name '*.metainfo.xml' 2>/dev/null | head -n 1)
if [ -z "$metainfo" ]; then
    fail "no AppStream metainfo in usr/share/metainfo"
else
    grep -q "<release version=\"$version\"" "$metainfo" || fail "the metainfo's release is not $version"
    if command -v appstreamcli >/dev/null; then
        appstreamcli validate --no-net "$metainfo" >"$scratch/appstream.log" 2>&1 || {
            cat "$scratch/appstream.log"
            fail "appstreamcli rejects $(basename "$metainfo")"
        }
    fi
fi

# The distribution's hardening: relro with immediate binding, stack protector, fortified calls.
check_hardening() {
    local name
    name=$(basename "$1")
    readelf -lW "$1" | grep -q GNU_RELRO || fail "$name: no relro"
    readelf -dW "$1" | grep -Eq 'BIND_NOW|FLAGS.*NOW' || fail "$name: no immediate binding"
    symbols=$(readelf --dyn-syms -W "$1")
    grep -q '__stack_chk_fail' <<<"$symbols" || fail "$name: no stack protector"
    grep -Eq '__[a-z0-9_]+_chk(@| )' <<<"$symbols" || fail "$name: no fortified functions"
}
if [ "$hardened" = ON ]; then
    for binary in "$app_root"/usr/bin/vemo "$app_root"/usr/bin/vemo-cli "$devsim_root"/usr/bin/vemo-devsim; do
        check_hardening "$binary"
    done
else
    echo "this build has no distribution hardening (a sanitizer build): not checked"
fi

if command -v lintian >/dev/null; then
    # Errors and warnings fail; information and pedantic remarks do not.
    lintian --fail-on error,warning "$app" "$devsim" >"$scratch/lintian.log" 2>&1 || {
        cat "$scratch/lintian.log"
        fail "lintian reports errors or warnings"
    }
else
    echo "lintian is not installed: its checks were not run"
fi

# The Qt libraries are the host's own, as they would be after apt brought them in.
if help=$("$here/../../../packaging/without_network.sh" env -u LD_LIBRARY_PATH \
        "$app_root/usr/bin/vemo-cli" --help 2>&1); then
    for command in scan serve update image watch; do
        grep -qw "$command" <<<"$help" || fail "vemo-cli --help does not describe '$command'"
    done
else
    fail "vemo-cli --help from the unpacked package failed: $help"
fi

((failures == 0)) || exit 1
echo "packages $(basename "$app") and $(basename "$devsim") checked"
