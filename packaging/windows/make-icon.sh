#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Makes rpi5-halconf.ico, the Windows program icon, from the program's own artwork
# ../rpi5-halconf.svg: the sizes Explorer and the taskbar ask for, 128 and 256 px stored as PNG.
# Debian tools: rsvg-convert (librsvg2-bin) and icotool (icoutils). Run it after changing the SVG
# and commit the .ico, since a Windows build has neither tool.
set -euo pipefail
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
bitmaps=()
for size in 16 20 24 32 40 48 64; do
    rsvg-convert -w "$size" -h "$size" -o "$tmp/$size.png" ../rpi5-halconf.svg
    bitmaps+=("$tmp/$size.png")
done
rsvg-convert -w 128 -h 128 -o "$tmp/128.png" ../rpi5-halconf.svg
rsvg-convert -w 256 -h 256 -o "$tmp/256.png" ../rpi5-halconf.svg
icotool --create --output=rpi5-halconf.ico "${bitmaps[@]}" --raw="$tmp/128.png" --raw="$tmp/256.png"
