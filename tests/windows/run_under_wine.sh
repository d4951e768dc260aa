#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The Windows check: copies the checkout under folders named in Chinese, cross-builds the Qt-free core,
# its GoogleTest tests and the ANSI encoder test with MinGW-w64 (GoogleTest from /usr/src/googletest),
# compiles the program's resource script with windres, and runs the tests under Wine at code page 936,
# the ANSI code page of a Chinese Windows. Everything it makes stays in WORK_DIR and is made anew on
# every run. It fails, and never skips, when a tool is missing.
#
# The folder names are one of its cases: a test that opens a file by a narrow path (read in the
# ANSI code page on Windows) fails here.
#
# Usage: run_under_wine.sh SOURCE_DIR WORK_DIR
set -euo pipefail

fail() {
    echo "windows check: $*" >&2
    exit 1
}

[ $# -eq 2 ] || fail "usage: run_under_wine.sh SOURCE_DIR WORK_DIR"
source_dir=$(cd "$1" && pwd)
work=$2
jobs=4

for tool in x86_64-w64-mingw32-g++-posix x86_64-w64-mingw32-gcc-posix x86_64-w64-mingw32-windres \
    wine wineboot wineserver iconv localedef locale cmake ninja tar; do
    command -v "$tool" >/dev/null || fail "$tool is missing (bash scripts/test.sh installs it)"
done
[ -f /usr/src/googletest/CMakeLists.txt ] || fail "/usr/src/googletest is missing (Debian package googletest)"

rm -rf "$work"
mkdir -p "$work"
work=$(cd "$work" && pwd)

# A user's checkout: C:\用户\张工\rpi5-halconf on Windows. The sources, and so the test data folder
# compiled into the tests, sit under these names.
checkout=$work/用户/张工/rpi5-halconf
mkdir -p "$checkout"
# The whole tree but Git's folder and the build folders (each holds a CMakeCache.txt), this
# check's own work folder among them.
tar -C "$source_dir" --exclude=./.git --exclude-tag-all=CMakeCache.txt -cf - . | tar -C "$checkout" -xf -
toolchain=$checkout/tests/windows/mingw-w64-x86_64.cmake

echo "== GoogleTest for MinGW-w64"
cmake -S /usr/src/googletest -B "$work/googletest-build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_GMOCK=OFF -DINSTALL_GTEST=ON -DCMAKE_INSTALL_PREFIX="$work/googletest" \
    >"$work/googletest-configure.log" || { cat "$work/googletest-configure.log"; fail "GoogleTest does not configure"; }
cmake --build "$work/googletest-build" -j "$jobs" >"$work/googletest-build.log" ||
    { cat "$work/googletest-build.log"; fail "GoogleTest does not build"; }
cmake --install "$work/googletest-build" >/dev/null

echo "== core, its tests and the ANSI encoder test for MinGW-w64"
build=$checkout/build/windows
cmake -S "$checkout" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DHALCONF_BUILD_GUI=OFF -DHALCONF_BUILD_BENCH=OFF -DGTest_DIR="$work/googletest/lib/cmake/GTest"
core_rooms=(text machine halfile generate formcheck read ini filecheck settings writeini catalog)
corpus_programs=(hal_reader_corpus hal_check_corpus ini_reader_corpus ini_check_corpus)
cmake --build "$build" -j "$jobs" --target "${core_rooms[@]/%/_tests}" "${corpus_programs[@]}" ansi_code_page_test

echo "== resource script (icon) with windres"
x86_64-w64-mingw32-windres -I "$checkout/packaging/windows" -O coff \
    -i "$checkout/packaging/windows/rpi5-halconf.rc" -o "$work/rpi5-halconf-rc.o"

# Wine takes its ANSI code page from the locale: zh_CN.UTF-8 gives 936. Made in a private folder
# when the system does not have it. A private prefix and home, so that Wine writes nothing outside
# WORK_DIR; no debug noise, no display, no offer to install Mono or Gecko, no menu entries.
mkdir -p "$work/home"
wine_env=(LC_ALL=zh_CN.UTF-8 HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
    XDG_DATA_HOME="$work/home/.local/share" XDG_CACHE_HOME="$work/home/.cache" WINEPREFIX="$work/wineprefix"
    WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml=;winemenubuilder.exe=d')
if ! locale -a 2>/dev/null | grep -qix 'zh_CN\.utf-\?8'; then
    mkdir -p "$work/locale"
    localedef -i zh_CN -f UTF-8 "$work/locale/zh_CN.UTF-8" || fail "localedef cannot make zh_CN.UTF-8"
    wine_env+=(LOCPATH="$work/locale")
fi
with_wine_env() {
    env -u DISPLAY -u WAYLAND_DISPLAY "${wine_env[@]}" "$@"
}
trap 'with_wine_env wineserver -k >/dev/null 2>&1 || true' EXIT

echo "== Wine prefix"
# Making a prefix now and then fails on a busy machine ("could not load kernel32.dll, status
# c0000135", the prefix half made): such a prefix is thrown away and made anew, at most three times.
# Only the prefix is made again; the tests themselves run once.
made=false
for attempt in 1 2 3; do
    if with_wine_env wineboot --init >"$work/wineboot.log" 2>&1; then
        made=true
        break
    fi
    echo "windows check: wineboot failed (attempt $attempt):" >&2
    cat "$work/wineboot.log" >&2
    with_wine_env wineserver -k >/dev/null 2>&1 || true
    with_wine_env wineserver -w >/dev/null 2>&1 || true
    rm -rf "$work/wineprefix"
done
$made || fail "wineboot fails"

# Run from inside the checkout, as a user would: every test program of the core's rooms, and the
# fuzz targets' replay of their corpus named by its full path under the Chinese folders (Z: is
# Wine's drive of the Linux root). The encoder test also checks that it runs under them.
cd "$checkout"
status=0
run() {
    echo "== wine ${1#"$checkout"/}"
    with_wine_env wine "$@" || { echo "windows check: ${1##*/} failed under Wine" >&2; status=1; }
}
programs=0
for room in "${core_rooms[@]}"; do
    for program in "$build/tests/$room"/*_tests.exe; do
        [ -f "$program" ] || fail "no test program in tests/$room"
        run "$program"
        programs=$((programs + 1))
    done
done
[ "$programs" -eq "${#core_rooms[@]}" ] || fail "$programs test programs for ${#core_rooms[@]} rooms"
run "$build/tests/windows/ansi_code_page_test.exe"
windows_path() {
    printf 'Z:%s' "${1//\//\\}"
}
run "$build/fuzz/hal_reader_corpus.exe" "$(windows_path "$checkout/tests/data")" "$(windows_path "$checkout/fuzz/seeds")"
run "$build/fuzz/hal_check_corpus.exe" "$(windows_path "$checkout/tests/data")" "$(windows_path "$checkout/fuzz/seeds")" \
    "$(windows_path "$checkout/fuzz/check_seeds")"
run "$build/fuzz/ini_reader_corpus.exe" "$(windows_path "$checkout/examples/mill-3axis-mm.ini")" \
    "$(windows_path "$checkout/fuzz/ini_seeds")"
run "$build/fuzz/ini_check_corpus.exe" "$(windows_path "$checkout/examples/mill-3axis-mm.ini")" \
    "$(windows_path "$checkout/fuzz/ini_seeds")"
exit $status
