#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Builds everything and runs every test twice: a normal build, then one with
# AddressSanitizer and UndefinedBehaviorSanitizer. The LinuxCNC load check is part of both; the
# Windows check (MinGW-w64 and Wine) of the normal build only, and only on an x86-64 host.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/common.sh

# halcompile builds the stand-in hal_gpio with gcc and make; the check runs on Debian's python3.
# The package check: cpack builds the .deb (dpkg-dev, file), lintian and desktop-file-validate check it.
# The Wayland window test runs under weston's headless compositor.
mapfile -t windows_packages < <(windows_check_packages)
ensure_packages "${HALCONF_BUILD_PACKAGES[@]}" "${windows_packages[@]}" \
    linuxcnc-uspace linuxcnc-uspace-dev gcc make python3 util-linux \
    dpkg-dev file lintian desktop-file-utils weston clang-format-19
ensure_cjk_font

jobs=$(build_jobs)
run_suite() {
    local dir=$1
    shift
    # Warnings are errors here, and only here: the code is kept free of them (GCC 12 and GCC 14).
    cmake -S . -B "$dir" -G Ninja -DHALCONF_WERROR=ON "$@"
    cmake --build "$dir" -j "$jobs"
    ctest --test-dir "$dir" --output-on-failure --no-tests=error -j "$jobs"
}

run_suite build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo
run_suite build/sanitize -DCMAKE_BUILD_TYPE=Debug -DHALCONF_SANITIZE=ON -DHALCONF_BUILD_BENCH=OFF
