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

# Bytes a terminal acts on, in a command the check quotes; a UTF-16 file; an INI whose HAL files
# are one file named a thousand times.
printf 'loadrt \033[2Kgone count=1\n' >"$work/escapes.hal"
printf '\377\376l\000o\000a\000d\000r\000t\000 \000x\000\n\000' >"$work/wide.hal"
mkdir "$work/many"
cp "$data/typical.hal" "$work/many/my-mill"
awk '{ print } /^HALFILE = my-mill/ { for (i = 0; i < 1000; i++) print "HALFILE = my-mill-extra" }' \
    "$examples/mill-3axis-mm.ini" >"$work/many/mill.ini"
echo "setp stepgen.0.maxvel 0" >"$work/many/my-mill-extra"

failures=0
cases=0
check() {
    local expected=$1 piece=$2
    shift 2
    local output status
    cases=$((cases + 1))
    # No answer may take long: a hang fails the case instead of the whole run.
    output=$(cd "$work" && timeout 20 "$program" "$@" 2>&1)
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
check 0 "note: " --help
# Usage errors of the window's command line: exit 2 with the message and the usage, no display needed.
check 2 "Unknown option" --foo
check 2 "Only one file can be opened" a.hal b.hal
check 2 "No display to open the window on" my-mill
check 2 "No display to open the window on"
# A DISPLAY whose X server does not answer (no server on :97, no such host): exit 2 with the
# message, not an abort inside the toolkit; -display as DISPLAY.
for display in :97 nohost.invalid:0; do
    cases=$((cases + 1))
    output=$(cd "$work" && DISPLAY=$display timeout 20 "$program" my-mill 2>&1)
    status=$?
    if [ "$status" -ne 2 ] || ! grep -qF "The X server that DISPLAY names does not answer" <<<"$output"; then
        echo "FAIL: DISPLAY=$display rpi5-halconf my-mill: exit $status (expected 2): $output"
        failures=$((failures + 1))
    fi
done
check 2 "The X server that DISPLAY names does not answer" -display :97 my-mill
# Text of a file is printed with its control bytes escaped.
check 0 'escapes.hal:1: note: 这里没有 \x1b[2Kgone' --check escapes.hal
if (cd "$work" && "$program" --check escapes.hal 2>&1) | grep -q $'\033'; then
    echo "FAIL: an ESC byte of the file reached the terminal"
    failures=$((failures + 1))
fi
check 1 'wide.hal:1: error: 文件是 UTF-16 文本' --check wide.hal
# One finding for the UTF-16 file, not one a line.
if [ "$(cd "$work" && "$program" --check wide.hal 2>&1 | wc -l)" -ne 1 ]; then
    echo "FAIL: a UTF-16 file gives more than one finding"
    failures=$((failures + 1))
fi
check 0 "" --check many/mill.ini
# The example INI as it stands, without the exported file beside it: the launcher's own refusal,
# once, at its HALFILE line.
check 1 "mill-3axis-mm.ini:$(grep -n '^HALFILE' "$examples/mill-3axis-mm.ini" | cut -d: -f1): error: " \
    --check "$examples/mill-3axis-mm.ini"
if [ "$("$program" --check "$examples/mill-3axis-mm.ini" 2>&1 | grep -c 'CANNOT FIND FILE FOR:my-mill')" -ne 1 ] ||
    "$program" --check "$examples/mill-3axis-mm.ini" 2>&1 | grep -qF 'HAL file ""'; then
    echo "FAIL: the example INI as it stands is not one CANNOT FIND error"
    failures=$((failures + 1))
fi
echo "$((cases - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
