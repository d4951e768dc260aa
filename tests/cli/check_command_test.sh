#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# rpi5-halconf --check as a user runs it over SSH on a Pi: no display, no GUI platform. Each case:
# the arguments, the exit status, and a piece the output must hold.
set -u
program=$1
data=$2
examples=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# No display of any kind, and no platform chosen: QtCore alone must do.
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM

cp "$data/axis6_full.hal" "$work/axis6_full.hal"
sed 's/net xstep => hal_gpio.GPIO17-out/net xstep => hal_gpio.GPIO20-out/' "$data/typical.hal" >"$work/edited"
cp "$data/typical.hal" "$work/my-mill"
cp "$examples/mill-3axis-mm.ini" "$work/mill.ini"
sed 's/^BASE_PERIOD = 25000/BASE_PERIOD = 0/' "$examples/mill-3axis-mm.ini" >"$work/no-base.ini"

failures=0
check() {
    local expected=$1 piece=$2
    shift 2
    local output status
    output=$(cd "$work" && "$program" "$@" 2>&1)
    status=$?
    if [ "$status" -ne "$expected" ] || ! grep -qF -- "$piece" <<<"$output"; then
        echo "FAIL: rpi5-halconf $*: exit $status (expected $expected), output must hold '$piece':"
        echo "$output"
        failures=$((failures + 1))
    else
        echo "ok: rpi5-halconf $* -> $status"
    fi
}

check 0 "" --check "$data/typical.hal"
check 1 "axis6_full.hal:6: error: " --check axis6_full.hal
check 1 "edited:120: error: " --check edited
check 1 "no-base.ini:" --check no-base.ini
check 1 "error: " --check my-mill no-base.ini
check 2 "Name the files to check" --check
check 2 "Unknown option" --check --verbose my-mill
check 2 "nothere: error: " --check nothere
check 0 "--check FILE" --help
check 0 "rpi5-halconf " --version
echo "$((10 - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
