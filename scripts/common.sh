# SPDX-License-Identifier: GPL-2.0-or-later
# Shared by start.sh and test.sh: installs missing Debian packages, as root or through sudo.

# Build tools and libraries for the program, its tests and its benchmarks; qt6-wayland is Qt's
# wayland platform plugin, for a Wayland desktop without XWayland (the Pi's own).
HALCONF_BUILD_PACKAGES=(g++ cmake ninja-build pkg-config qt6-base-dev qt6-wayland libgtest-dev libbenchmark-dev
    fontconfig)
# The Windows check: the MinGW-w64 cross compiler, GoogleTest's sources to build with it, Wine to run
# the programs, and localedef for the Chinese locale that gives Wine code page 936. Only on an x86-64
# host: Wine on another architecture (the Pi 5's arm64) cannot run the x86-64 programs that
# MinGW-w64 builds, and the check is registered there only.
HALCONF_WINDOWS_CHECK_PACKAGES=(g++-mingw-w64-x86-64 googletest wine wine64 locales)

# The packages of the Windows check where it runs, none elsewhere.
windows_check_packages() {
    if [ "$(dpkg --print-architecture)" = amd64 ]; then
        printf '%s\n' "${HALCONF_WINDOWS_CHECK_PACKAGES[@]}"
    fi
}

as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    elif command -v sudo >/dev/null 2>&1; then
        sudo "$@"
    else
        echo "error: installing packages needs root; run as root or install sudo" >&2
        return 1
    fi
}

missing_packages() {
    local pkg
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
            printf '%s\n' "$pkg"
        fi
    done
}

ensure_packages() {
    local missing
    mapfile -t missing < <(missing_packages "$@")
    [ "${#missing[@]}" -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    # Another apt run (an unattended upgrade, a second build) may hold dpkg's lock: wait for it.
    as_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 update -q
    as_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -q \
        --no-install-recommends "${missing[@]}" </dev/null
}

# The labels are Chinese: without a CJK font they show as boxes.
ensure_cjk_font() {
    if ! fc-list :lang=zh family 2>/dev/null | grep -q .; then
        ensure_packages fonts-wqy-microhei
    fi
}

# The build's and ctest's parallel jobs: HALCONF_JOBS when set (a machine shared with other work),
# else every core.
build_jobs() {
    if [ -n "${HALCONF_JOBS:-}" ]; then
        echo "$HALCONF_JOBS"
    else
        nproc 2>/dev/null || echo 2
    fi
}
