#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Usage: check_package.sh CPACK CPACK_CONFIG SCRATCH_DIR VERSION SOURCE_DIR
# Builds the .deb from a build tree with cpack into SCRATCH_DIR, runs lintian on it, unpacks it
# and checks that the program, its menu entry, icon, manual page and copyright file are where
# the desktop's menu, the icon theme and man look for them, and that the example INI and the Pi 5
# steps are the source tree's own. Fails when a tool is missing.
set -euo pipefail

cpack=$1
cpack_config=$2
scratch=$3
version=$4
source_dir=$5

package=rpi5-halconf
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# name-of-command package-that-brings-it
for tool in dpkg-deb:dpkg dpkg-shlibdeps:dpkg-dev objdump:binutils apt-cache:apt dpkg-parsechangelog:dpkg-dev file:file lintian:lintian \
    desktop-file-validate:desktop-file-utils man:man-db gzip:gzip; do
    if ! command -v "${tool%%:*}" >/dev/null 2>&1; then
        echo "FAIL: ${tool%%:*} is missing (Debian package ${tool#*:}); scripts/test.sh installs it" >&2
        exit 1
    fi
done

rm -rf "$scratch"
mkdir -p "$scratch/out"

# --- Build the package, as a user would with cpack -G DEB --------------------------------------
if ! "$cpack" -G DEB --config "$cpack_config" -B "$scratch/out" >"$scratch/cpack.log" 2>&1; then
    cat "$scratch/cpack.log" >&2
    echo "FAIL: cpack could not build the package" >&2
    exit 1
fi
arch=$(dpkg --print-architecture)
deb=$scratch/out/${package}_${version}_${arch}.deb
if [ ! -f "$deb" ]; then
    cat "$scratch/cpack.log" >&2
    echo "FAIL: cpack did not write ${deb##*/}; it wrote:" >&2
    ls "$scratch/out" >&2
    exit 1
fi

echo "== Control fields"
dpkg-deb -f "$deb"
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = "$package" ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', the project is $version"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture is '$(field Architecture)', dpkg says $arch"
# The Qt libraries come from dpkg-shlibdeps, the platform plugins (xcb in qt6-qpa-plugins, wayland
# in qt6-wayland) and the CJK font by name.
names_package() { field Depends | grep -Eq "(^|[ ,|])$1( |,|$)"; }
for dep in qt6-qpa-plugins qt6-wayland fonts-noto-cjk; do
    names_package "$dep" || fail "Depends does not name $dep"
done
# Each Qt library the program links must be depended on by the name of the package that holds it on
# this release: libqt6core6 on Debian 12, libqt6core6t64 on Debian 13 (the 64-bit time_t rename).
# dpkg-shlibdeps finds them; a name written by hand would hold on one release only.
dpkg-deb --fsys-tarfile "$deb" | tar -xOf - "./usr/bin/$package" >"$scratch/program" || true
mapfile -t qt_libraries < <(objdump -p "$scratch/program" 2>/dev/null |
    awk '$1 == "NEEDED" && $2 ~ /^libQt6/ { print $2 }')
[ "${#qt_libraries[@]}" -ge 3 ] || fail "the program links ${#qt_libraries[@]} Qt libraries, not Core, Gui and Widgets"
for library in "${qt_libraries[@]}"; do
    holder=$(dpkg -S "*/$library" 2>/dev/null | awk -F': ' 'NR == 1 { print $1 }' | cut -d: -f1) || holder=
    if [ -z "$holder" ]; then
        fail "no installed package holds $library, which the program links"
    elif names_package "$holder"; then
        echo "Depends names $holder, which holds $library on this release"
    else
        fail "Depends does not name $holder, the package that holds $library on this release"
    fi
done
# Every dependency can be met here: each has an alternative this release installs or offers.
IFS=, read -ra groups <<<"$(field Depends)"
for group in "${groups[@]}"; do
    met=
    IFS='|' read -ra alternatives <<<"$group"
    for alternative in "${alternatives[@]}"; do
        name=$(awk '{ print $1 }' <<<"$alternative")
        if dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -q 'install ok installed' ||
            apt-cache show "$name" >/dev/null 2>&1; then
            met=yes
            break
        fi
    done
    [ -n "$met" ] || fail "no package of this release provides the dependency '${group# }'"
done

echo "== Files"
dpkg-deb -c "$deb"

# --- lintian: no error ---------------------------------------------------------------------------
echo "== lintian"
lintian_status=0
lintian_out=$(lintian --fail-on error --display-info --pedantic "$deb" 2>&1) || lintian_status=$?
printf '%s\n' "$lintian_out"
if [ "$lintian_status" -ne 0 ] || printf '%s\n' "$lintian_out" | grep -q '^E: '; then
    fail "lintian reports errors (exit status $lintian_status)"
fi

# --- The unpacked files, where the desktop and man look for them ---------------------------------
root=$scratch/root
dpkg-deb -x "$deb" "$root"

# Menus read the entries in $XDG_DATA_DIRS/applications; the program names its windows after
# rpi5-halconf.desktop, so that Wayland desktops match them with this entry.
desktop=$root/usr/share/applications/$package.desktop
if [ ! -f "$desktop" ]; then
    fail "no menu entry usr/share/applications/$package.desktop"
    exit 1
fi
validate_out=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate rejects the entry"
[ -z "$validate_out" ] || fail "desktop-file-validate: $validate_out"
entry() { awk -v key="$1" 'index($0, key "=") == 1 { print substr($0, length(key) + 2); exit }' "$desktop"; }
[ "$(entry Name)" = "Raspberry Pi 5 HAL Configurator" ] || fail "Name is '$(entry Name)'"
[ "$(entry 'Name[zh_CN]')" = "树莓派5 HAL 配置工具" ] || fail "Name[zh_CN] is '$(entry 'Name[zh_CN]')'"

# The menu starts Exec's command through PATH: it must be a bare name found in /usr/bin.
command_name=$(entry Exec)
command_name=${command_name%% *}
[ "$command_name" = "$package" ] || fail "Exec starts '$command_name', not $package"
binary=$root/usr/bin/$command_name
if [ -x "$binary" ] && [ -f "$binary" ]; then
    binary_kind=$(file -b "$binary")
    host_kind=$(file -bL "$(command -v dpkg)")
    # The second field of file's answer is the machine (x86-64, ARM aarch64): the host's.
    [ "$(cut -d, -f2 <<<"$binary_kind")" = "$(cut -d, -f2 <<<"$host_kind")" ] ||
        fail "usr/bin/$command_name is '$binary_kind', not for this machine ('$host_kind')"
    case $binary_kind in
    ELF*", stripped"*) ;;
    *) fail "usr/bin/$command_name is not a stripped ELF program: $binary_kind" ;;
    esac
    # The start-up note shows the same version as the package.
    grep -aqF "rpi5-halconf $version" "$binary" || fail "the program's note does not show version $version"
else
    fail "no program usr/bin/$command_name"
fi

# Icon= is a theme name: looked up as hicolor/<size>/apps/<name>.<png|svg|xpm>, or in pixmaps.
icon=$(entry Icon)
[ "$icon" = "$package" ] || fail "Icon is '$icon'"
svg=$root/usr/share/icons/hicolor/scalable/apps/$icon.svg
if [ -f "$svg" ]; then
    file -b "$svg" | grep -q 'SVG' || fail "the icon is not an SVG image: $(file -b "$svg")"
else
    fail "no icon usr/share/icons/hicolor/scalable/apps/$icon.svg"
fi

# man finds the page of the command in man1 below its search path.
manpage=$(man -M "$root/usr/share/man" -w "$command_name" 2>/dev/null) || manpage=
if [ "$manpage" = "$root/usr/share/man/man1/$command_name.1.gz" ]; then
    # Wide lines, so that no phrase is broken or hyphenated at a line end.
    man_text=$(LC_ALL=C.UTF-8 MANWIDTH=250 man --warnings -l "$manpage" 2>"$scratch/man.err" | tr -s '[:space:]' ' ') ||
        fail "man cannot show the manual page"
    [ ! -s "$scratch/man.err" ] || fail "the manual page has warnings: $(cat "$scratch/man.err")"
    for text in "rpi5-halconf $version" "an exported HAL file, or an INI, to open at start" "--check FILE" "~/Desktop/NAME" "issue" "GPL-2.0-or-later" "/usr/share/doc/rpi5-halconf/examples/mill-3axis-mm.ini" "QT_QPA_PLATFORM"; do
        grep -qF -- "$text" <<<"$man_text" || fail "the manual page does not say '$text'"
    done
else
    fail "man -w $command_name finds '$manpage', not usr/share/man/man1/$command_name.1.gz"
fi

# Debian's documentation of the package, in usr/share/doc/<package>.
doc=$root/usr/share/doc/$package
if [ -f "$doc/copyright" ]; then
    [ "$(head -n1 "$doc/copyright")" = "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ] ||
        fail "the copyright file is not in the machine-readable format"
    grep -qx 'License: GPL-2+' "$doc/copyright" || fail "the copyright file names no GPL-2+ licence"
else
    fail "no usr/share/doc/$package/copyright"
fi
if [ -f "$doc/changelog.gz" ]; then
    gzip -dc "$doc/changelog.gz" >"$scratch/changelog"
    [ "$(dpkg-parsechangelog -l "$scratch/changelog" -S Version)" = "$version" ] ||
        fail "the changelog's latest entry is not version $version"
    [ "$(dpkg-parsechangelog -l "$scratch/changelog" -S Maintainer)" = "$(field Maintainer)" ] ||
        fail "the changelog is not signed by the package's Maintainer"
else
    fail "no usr/share/doc/$package/changelog.gz"
fi

# The example INI the machine-run check starts LinuxCNC with, its tool table and the Pi 5 steps.
for shipped in examples/mill-3axis-mm.ini examples/tool.tbl pi5.md; do
    source_file=$source_dir/$shipped
    [ "$shipped" = pi5.md ] && source_file=$source_dir/docs/pi5.md
    if [ -f "$doc/$shipped" ]; then
        cmp -s "$doc/$shipped" "$source_file" || fail "usr/share/doc/$package/$shipped differs from the source tree's"
    else
        fail "no usr/share/doc/$package/$shipped"
    fi
done

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "The package ${deb##*/} passed."
