#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# Usage: run_unprivileged.sh TEST_BINARY [TEST_FUNCTION...]
# Runs the given QtTest functions as an unprivileged user. As root it copies the binary to a
# folder under /tmp that user can read (the build tree may not be), and drops to nobody.
set -eu

binary=$1
shift

HALCONF_EXPORT_REQUIRE_UNPRIVILEGED=1
export HALCONF_EXPORT_REQUIRE_UNPRIVILEGED

if [ "$(id -u)" != 0 ]; then
    exec "$binary" "$@"
fi

work=$(mktemp -d /tmp/halconf-export-unprivileged.XXXXXX)
trap 'rm -rf "$work"' EXIT
cp "$binary" "$work/export_tests"
chmod 755 "$work" "$work/export_tests"
cd "$work"

status=0
TMPDIR=/tmp setpriv --reuid=65534 --regid=65534 --clear-groups "$work/export_tests" "$@" || status=$?
exit "$status"
