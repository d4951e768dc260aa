#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Builds the configurator and opens its window.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/common.sh

ensure_packages "${HALCONF_BUILD_PACKAGES[@]}"
ensure_cjk_font

cmake -S . -B build/app -G Ninja -DCMAKE_BUILD_TYPE=Release -DHALCONF_BUILD_TESTS=OFF -DHALCONF_BUILD_BENCH=OFF
cmake --build build/app -j "$(build_jobs)" --target rpi5-halconf

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "error: no display to open the window on (DISPLAY and WAYLAND_DISPLAY are unset)" >&2
    echo "The program is built: build/app/src/app/rpi5-halconf" >&2
    exit 1
fi
exec build/app/src/app/rpi5-halconf
