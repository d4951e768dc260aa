#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Usage: scripts/in-debian13.sh [--arch amd64|arm64] [COMMAND...]
# Runs COMMAND (default: the README's test command, bash scripts/test.sh) in this source tree inside a
# fresh Debian 13 ("trixie") root, as a new user's machine would: Debian's packages only, nothing
# installed beforehand but what debootstrap puts there, the tree's tracked and untracked files copied in.
#
# The root that debootstrap makes is kept as a pristine base in HALCONF_DEBIAN13_CACHE
# (default /var/cache/rpi5-halconf), with apt's downloaded packages beside it; each run mounts a
# fresh overlay over the base, so every run starts from the same untouched root and leaves the base
# as it was. The overlay is a mount point of its own, which LinuxCNC's sessions need to make their
# namespaces. An arm64 root runs under qemu-user (qemu-user-static and binfmt_misc).
# Needs root. HALCONF_JOBS (default: every core) bounds the build's and ctest's jobs.
set -euo pipefail

arch=amd64
if [ "${1:-}" = --arch ]; then
    arch=$2
    shift 2
fi
case $arch in
amd64 | arm64) ;;
*)
    echo "error: --arch is amd64 or arm64, not '$arch'" >&2
    exit 2
    ;;
esac
[ "$#" -gt 0 ] || set -- bash scripts/test.sh

if [ "$(id -u)" -ne 0 ]; then
    echo "error: making and entering a Debian 13 root needs root" >&2
    exit 1
fi

source_dir=$(cd "$(dirname "$0")/.." && pwd)
cache=${HALCONF_DEBIAN13_CACHE:-/var/cache/rpi5-halconf}/debian13-$arch
mirror=${HALCONF_DEBIAN_MIRROR:-http://deb.debian.org/debian}

# Every mount below is made in a mount namespace of this script's own, so that none outlives it,
# whatever ends it.
if [ -z "${HALCONF_IN_DEBIAN13_NS:-}" ]; then
    exec env HALCONF_IN_DEBIAN13_NS=1 unshare --mount --propagation private -- bash "$0" --arch "$arch" "$@"
fi

# debootstrap, and for a foreign root qemu-user with its binfmt_misc entries, from Debian's packages
# when missing, as the test command installs its own.
. "$source_dir/scripts/common.sh"
host_packages=(debootstrap util-linux)
[ "$arch" = "$(dpkg --print-architecture)" ] || host_packages+=(qemu-user-static binfmt-support)
ensure_packages "${host_packages[@]}"

if [ "$arch" != "$(dpkg --print-architecture)" ]; then
    if [ ! -e /proc/sys/fs/binfmt_misc/register ]; then
        mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc 2>/dev/null || true
    fi
    if [ ! -e /proc/sys/fs/binfmt_misc/qemu-aarch64 ]; then
        update-binfmts --enable qemu-aarch64 2>/dev/null || true
    fi
    if [ ! -e /proc/sys/fs/binfmt_misc/qemu-aarch64 ]; then
        echo "error: binfmt_misc has no qemu-aarch64 entry, so arm64 programs cannot run here" >&2
        exit 1
    fi
fi

mkdir -p "$cache/archives/partial"
# The pristine base: debootstrap's root, made once and then only read.
if [ ! -x "$cache/base/usr/bin/apt-get" ]; then
    echo "== Making the Debian 13 $arch root with debootstrap (once; kept in $cache/base)"
    rm -rf "$cache/base.new"
    debootstrap --arch="$arch" --cache-dir="$cache/archives" trixie "$cache/base.new" "$mirror"
    mv "$cache/base.new" "$cache/base"
fi

run=$(mktemp -d "$cache/run.XXXXXX")
# HALCONF_DEBIAN13_UPPER keeps the overlay's changes in a folder that outlives the run (to look
# into a failure, or to rerun a command with the packages already installed); by default they
# go with the run.
upper=${HALCONF_DEBIAN13_UPPER:-$run/upper}
cleanup() {
    # What the command left running inside the root (a build a timeout cut short) ends with it.
    local proc
    for proc in /proc/[0-9]*; do
        [ "$(readlink "$proc/root" 2>/dev/null)" = "$run/root" ] && kill -KILL "${proc#/proc/}" 2>/dev/null
    done
    # The mounts go with the namespace anyway; the root is unmounted first so that removing the
    # run's folder can never reach through a bind mount into the host's /dev or /sys. A mount
    # still busy is detached (lazily), which leaves the folder as empty as the others.
    umount -R "$run/root" 2>/dev/null || umount -R -l "$run/root" 2>/dev/null || true
    if mountpoint -q "$run/root"; then
        echo "warning: $run/root is still mounted; left in place" >&2
        return
    fi
    rm -rf "$run"
}
trap cleanup EXIT
mkdir -p "$upper" "$run/work" "$run/root"
mount -t overlay overlay -o "lowerdir=$cache/base,upperdir=$upper,workdir=$run/work" "$run/root"
root=$run/root

mount -t proc proc "$root/proc"
mount --rbind /sys "$root/sys"
mount --rbind /dev "$root/dev"
mount -t tmpfs -o mode=1777 tmpfs "$root/dev/shm"
mount -t tmpfs -o mode=755 tmpfs "$root/run"
mount -t tmpfs -o mode=1777 tmpfs "$root/tmp"
# apt's downloads stay in the cache between runs; what it installs does not.
mount --bind "$cache/archives" "$root/var/cache/apt/archives"
cp -L /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
# A machine of its own would be set up with its locale and host name.
echo debian13 >"$root/etc/hostname"

# The source tree as a fresh clone holds it: tracked and untracked files, no build folders.
mkdir -p "$root/src/rpi5-halconf"
(cd "$source_dir" && git ls-files -z --cached --others --exclude-standard |
    tar --null -T - -cf - 2>/dev/null) | tar -xf - -C "$root/src/rpi5-halconf"

echo "== Debian 13 $arch root ready ($(cat "$root/etc/debian_version")); running: $*"
chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    TERM="${TERM:-dumb}" LANG=C.UTF-8 ${HALCONF_JOBS:+HALCONF_JOBS="$HALCONF_JOBS"} \
    ${QT_QPA_PLATFORM:+QT_QPA_PLATFORM="$QT_QPA_PLATFORM"} \
    bash -c 'cd /src/rpi5-halconf && exec "$@"' bash "$@" </dev/null
