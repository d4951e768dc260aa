#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Usage: run_under_weston.sh WIDTH HEIGHT PROGRAM [ARGUMENTS...]
# Runs PROGRAM as a Wayland client of a compositor of its own: Debian's weston with its headless
# backend, one output of WIDTH x HEIGHT drawn by the pixman renderer, and the desktop shell with
# its panel, as a Raspberry Pi's Wayland desktop has one. Qt gets its wayland plugin, and no X
# display to fall back on. weston runs with --debug so that weston-screenshooter may take the
# output's picture. Fails, and never skips, when weston or Qt's wayland plugin is missing;
# scripts/test.sh installs them (Debian packages weston and qt6-wayland).
set -euo pipefail

width=$1
height=$2
shift 2

for tool in weston weston-screenshooter; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "FAIL: $tool is missing (Debian package weston); scripts/test.sh installs it" >&2
        exit 1
    fi
done

# weston refuses a runtime folder that others may read, and as root (CI) there is no session's
# own: a private one, removed afterwards.
runtime=$(mktemp -d "${TMPDIR:-/tmp}/halconf-weston.XXXXXX")
chmod 0700 "$runtime"
weston_pid=
finish() {
    if [ -n "$weston_pid" ]; then
        kill "$weston_pid" 2>/dev/null || true
        wait "$weston_pid" 2>/dev/null || true
    fi
    rm -rf "$runtime"
}
trap finish EXIT

# The user's own weston.ini stays out of it. No animations: the shell's fade-in at start would
# darken the first pictures of the output.
cat >"$runtime/weston.ini" <<'INI'
[core]
idle-time=0

[shell]
panel-position=top
startup-animation=none
animation=none
close-animation=none
focus-animation=none
INI
socket=wayland-halconf
XDG_RUNTIME_DIR=$runtime weston --backend=headless-backend.so --use-pixman --width="$width" \
    --height="$height" --socket="$socket" --config="$runtime/weston.ini" --debug \
    --log="$runtime/weston.log" &
weston_pid=$!

# The socket appears once weston listens; the desktop shell's panel a moment later, before the
# first client's window is placed.
for _ in $(seq 1 100); do
    [ -S "$runtime/$socket" ] && break
    if ! kill -0 "$weston_pid" 2>/dev/null; then
        cat "$runtime/weston.log" >&2 || true
        echo "FAIL: weston did not start" >&2
        exit 1
    fi
    sleep 0.1
done
if [ ! -S "$runtime/$socket" ]; then
    cat "$runtime/weston.log" >&2 || true
    echo "FAIL: weston opened no socket" >&2
    exit 1
fi

status=0
env -u DISPLAY XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY="$socket" QT_QPA_PLATFORM=wayland "$@" || status=$?
if [ "$status" -ne 0 ]; then
    echo "== weston's log" >&2
    cat "$runtime/weston.log" >&2 || true
fi
exit "$status"
