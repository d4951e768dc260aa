#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# A manual check, not part of the test suite: runs LinuxCNC's own hal_gpio driver, built from
# LinuxCNC's source, beside the tests' stand-in, through the real libgpiod and the kernel's GPIO
# character device, with the kernel's gpio-sim playing the Raspberry Pi 5's chips: one chip with
# the RP1's 54 line names in order (ID_SDA, ID_SCL, GPIO2 .. GPIO27, then the board's own lines,
# read from src/machine/pi5_line_names.h) and a second chip with other names (OTHER0..3). It runs
# in a QEMU guest that boots Debian 12's kernel with this machine's root file system as its own
# (9p, read only, under a tmpfs overlay), so halcmd, linuxcnc and the project's build are there
# as on the host; nothing on the host changes. CI cannot fetch LinuxCNC's source and does not
# run it; the project carries none of LinuxCNC's code. README.md beside it has what it measured.
#
# Everything is made from nothing under /tmp/realgpio (guest/ holds the guest-side scripts):
# Debian packages installed with apt-get, the kernel image and source unpacked from their .debs,
# gpio-sim built out of tree (Debian's kernel does not enable it), an initramfs from
# busybox-static, the drivers built with LinuxCNC's Makefile.modinc.
#
# Run as root:
#   LCNC=<LinuxCNC git dir> bash tests/linuxcnc/real_driver/run.sh
# Environment (defaults in brackets):
#   PROJ    project checkout [this one]          PBUILD  its build dir [PROJ/build/release]
#   LCNC    LinuxCNC git dir (required: a clone of LinuxCNC/linuxcnc)
#   GPIOD2  libgpiod git dir for the libgpiod 2.x builds (a clone of libgpiod; skipped if unset)
#   DRIVERS real drivers compared case by case [2.9,2.9.7,master,2.9-gpiod2,master-gpiod2]
#   CASES   the refusal cases to run, separated by | (for example "inputs=PWR_GPIO outputs=GPIO17") [all]
#   STEPS   golden,levels,refusals,failpath,matrix   MATRIX  real drivers for the project's
#           LinuxCNC load check [2.9,2.9.7,master,2.9-gpiod2]     SMP     guest vCPUs [4]
# Exit status: 0 when the guest ran every step, every session ended cleanly and every level check
# held; non-zero otherwise. Results: out/report.txt, out/results.json, out/harness.log.
set -euo pipefail
RG=/tmp/realgpio
here=$(cd "$(dirname "$0")" && pwd)
PROJ=${PROJ:-$(cd "$here/../../.." && pwd)}
PBUILD=${PBUILD:-$PROJ/build/release}
LCNC=${LCNC:?set LCNC to LinuxCNC git dir}
STEPS=${STEPS:-golden,levels,refusals,failpath,matrix}
MATRIX=${MATRIX:-2.9,2.9.7,master,2.9-gpiod2}
GPIOD2=${GPIOD2:-}
GPIOD2_TAG=${GPIOD2_TAG:-v2.2.4}
DRIVERS=${DRIVERS:-2.9,2.9.7,master,2.9-gpiod2,master-gpiod2}
SMP=${SMP:-4}
GUEST_TIMEOUT=${GUEST_TIMEOUT:-3600}
mkdir -p "$RG/guest" && cp "$here"/guest/* "$RG/guest/"
cd "$RG"
[ -f guest/harness.py ] && [ -f guest/init ] && [ -f guest/stage2.sh ] || { echo "guest/ scripts missing" >&2; exit 2; }
[ -f "$PROJ/tests/linuxcnc/hal_gpio.c" ] || { echo "no project checkout at $PROJ" >&2; exit 2; }
[ -x "$PBUILD/tests/linuxcnc/linuxcnc_cases" ] || { echo "no linuxcnc_cases in $PBUILD" >&2; exit 2; }
git -C "$LCNC" rev-parse --verify -q 2.9 >/dev/null || { echo "no LinuxCNC git at $LCNC" >&2; exit 2; }

rm -rf debs kernel bb src gpiosim-build initramfs initrd.cpio drv work out gpiod2
mkdir -p debs out
T0=$(date +%s.%N)
stamp() { awk -v a="$2" -v b="$(date +%s.%N)" -v n="$1" 'BEGIN{printf "%-24s %7.1f s\n", n, b - a}' | tee -a out/host-times.txt; }

# ---- 1. packages (Debian's, with apt-get) --------------------------------------------------
t=$(date +%s.%N)
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
KVER=$(apt-cache depends linux-image-amd64 | awk '/Depends: linux-image-[0-9]/{sub("linux-image-", "", $2); print $2; exit}')
KPKGVER=$(apt-cache show "linux-image-$KVER" | awk '/^Version:/{print $2; exit}')
KSERIES=${KVER%%.0-*}          # 6.1
apt-get install -y -qq --no-install-recommends qemu-system-x86 libgpiod-dev gpiod kmod \
    linuxcnc-uspace linuxcnc-uspace-dev gcc make iproute2 "linux-headers-$KVER" \
    autoconf automake libtool autoconf-archive pkg-config >out/apt.log
(cd debs && apt-get download -qq "linux-image-$KVER" "linux-source-$KSERIES=$KPKGVER" busybox-static)
stamp packages "$t"

# ---- 2. kernel, gpio-sim, initramfs -------------------------------------------------------
t=$(date +%s.%N)
dpkg-deb -x debs/linux-image-"$KVER"_*.deb kernel
dpkg-deb -x debs/busybox-static_*.deb bb
grep -q '^CONFIG_CONFIGFS_FS=m' kernel/boot/config-"$KVER"
mkdir -p src
dpkg-deb --fsys-tarfile debs/linux-source-"$KSERIES"_*.deb | tar -xO "./usr/src/linux-source-$KSERIES.tar.xz" \
    | tar -xJ -C src --wildcards "linux-source-$KSERIES/drivers/gpio/gpio-sim.c" \
      "linux-source-$KSERIES/drivers/gpio/gpiolib.h" "linux-source-$KSERIES/kernel/irq/irq_sim.c"
S=src/linux-source-$KSERIES
mkdir gpiosim-build
cp $S/drivers/gpio/gpio-sim.c gpiosim-build/gpio-sim-main.c
cp $S/drivers/gpio/gpiolib.h $S/kernel/irq/irq_sim.c gpiosim-build/
# Debian's kernel has neither GPIO_SIM nor IRQ_SIM: both go into one module. irq_to_desc is not
# exported; generic_handle_irq runs the same handler (handle_simple_irq, set by irq_sim's map).
sed -i 's/handle_simple_irq(irq_to_desc(irqnum));/generic_handle_irq(irqnum);/' gpiosim-build/irq_sim.c
printf 'obj-m := gpio-sim.o\ngpio-sim-objs := gpio-sim-main.o irq_sim.o\n' > gpiosim-build/Makefile
make -s -C "/lib/modules/$KVER/build" M="$RG/gpiosim-build" modules >out/gpiosim-build.log 2>&1
mkdir -p initramfs/bin initramfs/mod initramfs/proc initramfs/sys initramfs/dev
cp bb/bin/busybox initramfs/bin/
for a in sh mount insmod mkdir sed cat switch_root sleep echo; do ln -s busybox initramfs/bin/$a; done
depmod -b "$RG/kernel" "$KVER"
: > initramfs/modules.list
for m in $(for k in virtio_pci 9pnet_virtio 9p overlay configfs; do modprobe -d "$RG/kernel" -S "$KVER" \
           --show-depends $k; done | awk '/^insmod/ && !seen[$2]++ {print $2}'); do
    cp "$m" initramfs/mod/; basename "$m" >> initramfs/modules.list
done
grep -qx 9p.ko initramfs/modules.list && grep -qx overlay.ko initramfs/modules.list
cp gpiosim-build/gpio-sim.ko initramfs/mod/; echo gpio-sim.ko >> initramfs/modules.list
cp guest/init initramfs/init; chmod +x initramfs/init
(cd initramfs && find . | ../bb/bin/busybox cpio -o -H newc > ../initrd.cpio 2>/dev/null)
stamp "kernel+gpio-sim+initrd" "$t"

# ---- 3. the drivers -----------------------------------------------------------------------
t=$(date +%s.%N)
mkdir -p drv/standin
cp "$PROJ/tests/linuxcnc/hal_gpio.c" "$PROJ/src/machine/pi5_line_names.h" drv/standin/
(cd drv/standin && halcompile --compile hal_gpio.c >build.log 2>&1)
cat > drv/master-shim.h <<'EOF'
/* Shim: LinuxCNC master's getter/setter HAL API on top of the 2.9 API of Debian's headers, so
 * that master's hal_gpio.c builds unchanged. */
#include <stdarg.h>
typedef hal_bit_t *hal_bool_t;
typedef hal_u32_t *hal_uint_t;
static inline int hal_get_bool(hal_bool_t r) { return *r ? 1 : 0; }
static inline int hal_set_bool(hal_bool_t r, int v) { *r = v ? 1 : 0; return v; }
static inline rtapi_u32 hal_get_ui32(hal_uint_t r) { return *r; }
static inline rtapi_u32 hal_set_ui32(hal_uint_t r, rtapi_u32 v) { *r = v; return v; }
static int hal_pin_new_bool(int comp, int dir, hal_bool_t *ref, int def, const char *fmt, ...)
{
    char name[HAL_NAME_LEN + 1];
    va_list ap;
    int r;
    va_start(ap, fmt);
    rtapi_vsnprintf(name, sizeof name, fmt, ap);
    va_end(ap);
    r = hal_pin_bit_new(name, dir, ref, comp);
    if (r == 0)
        **ref = def ? 1 : 0;
    return r;
}
static int hal_param_new_ui32(int comp, int dir, hal_uint_t *ref, rtapi_u32 def, const char *fmt, ...)
{
    char name[HAL_NAME_LEN + 1];
    va_list ap;
    int r;
    va_start(ap, fmt);
    rtapi_vsnprintf(name, sizeof name, fmt, ap);
    va_end(ap);
    *ref = hal_malloc(sizeof(hal_u32_t));
    if (*ref == NULL)
        return -ENOMEM;
    r = hal_param_u32_new(name, dir, *ref, comp);
    if (r == 0)
        **ref = def;
    return r;
}
EOF
build_real() {   # build_real NAME GIT-REF [extra LDFLAGS] [file appended to config.h] [libgpiod prefix]
    local d=drv/build-$1 prefix=${5:-} pc=
    mkdir -p "$d"
    git -C "$LCNC" show "$2:src/hal/drivers/hal_gpio.c" > "$d/hal_gpio.c"
    [ -z "$prefix" ] || pc="$prefix/lib/pkgconfig"
    # LinuxCNC's configure: LIBGPIOD_VER = major*100 + minor of pkg-config's libgpiod version.
    echo "#define LIBGPIOD_VER $(PKG_CONFIG_PATH=$pc pkg-config --modversion libgpiod | awk -F. '{print $1 * 100 + $2}')" > "$d/config.h"
    [ -z "${4:-}" ] || cat "$4" >> "$d/config.h"
    printf 'obj-m += hal_gpio.o\ninclude /usr/share/linuxcnc/Makefile.modinc\n' > "$d/Makefile"
    local ld="-Wl,--no-as-needed -lgpiod ${3:-}"
    if [ -n "$prefix" ]; then
        echo "EXTRA_CFLAGS := -I$prefix/include \$(EXTRA_CFLAGS)" >> "$d/Makefile"
        ld="-Wl,--no-as-needed -L$prefix/lib -Wl,-rpath,$prefix/lib -lgpiod ${3:-}"
    fi
    (cd "$d" && make LDFLAGS="$ld" >build.log 2>&1) || { cat "$d/build.log"; exit 1; }
    readelf -d "$d/hal_gpio.so" | grep -q 'libgpiod.so'
}
build_real 2.9 2.9            # 2.9 branch head = v2.9.8 .. v2.9.10
build_real v2.9.7 v2.9.7      # v2.9.3 .. v2.9.7 (one name at a time; v2.9.0-2 differ in comments)
build_real 2.9-Bsymbolic 2.9 "-Wl,-Bsymbolic"   # the same source, self-references bound locally
build_real master master "" drv/master-shim.h
# libgpiod v2 (as in Debian 13) from its git, and the same drivers built for it.
if git -C "$GPIOD2" rev-parse -q --verify "$GPIOD2_TAG" >/dev/null 2>&1; then
    mkdir -p gpiod2/src
    git -C "$GPIOD2" archive "$GPIOD2_TAG" | tar -x -C gpiod2/src
    (cd gpiod2/src && ./autogen.sh --prefix="$RG/gpiod2/install" --enable-tools=no >../build.log 2>&1 \
        && make -j8 >>../build.log 2>&1 && make install >>../build.log 2>&1) || { tail -30 gpiod2/build.log; exit 1; }
    build_real 2.9-gpiod2 2.9 "" "" "$RG/gpiod2/install"
    build_real master-gpiod2 master "" drv/master-shim.h "$RG/gpiod2/install"
fi
for d in drv/standin drv/build-*; do [ -f "$d/hal_gpio.so" ] || { cat "$d/build.log"; exit 1; }; done
stamp drivers "$t"

# ---- 4. the guest's work dir (read only in the guest; its writes go to the tmpfs overlay) -------
mkdir -p work/lib work/bin work/data
cp "$PROJ"/tests/linuxcnc/{check_linuxcnc.py,lcnc_session.py,hal_manualtoolchange} work/lib/
cp "$PROJ/src/machine/pi5_line_names.h" work/lib/
install -m 755 "$PROJ/tests/linuxcnc/hal_manualtoolchange" work/bin/
cp "$PROJ"/tests/data/*.hal work/data/
{
    printf '[["stand-in", "%s"]' "$RG/drv/standin/hal_gpio.so"
    for v in 2.9 v2.9.7 master 2.9-gpiod2 master-gpiod2; do
        if [ -f "drv/build-$v/hal_gpio.so" ] && [[ ",$DRIVERS," == *",${v#v},"* ]]; then printf ', ["%s", "%s"]' "${v#v}" "$RG/drv/build-$v/hal_gpio.so"; fi
    done
    echo ']'
} > work/variants.json
echo "[[\"2.9+Bsym\", \"$RG/drv/build-2.9-Bsymbolic/hal_gpio.so\"]]" > work/extra-variants.json
echo "--steps $STEPS --matrix $MATRIX --cases-program $PBUILD/tests/linuxcnc/linuxcnc_cases" > work/harness.args
printf '%s' "${CASES:-}" > work/harness.cases

# ---- 5. the guest ---------------------------------------------------------------------------
t=$(date +%s.%N)
set +e
timeout "$GUEST_TIMEOUT" qemu-system-x86_64 -accel tcg,thread=multi -cpu max -smp "$SMP" -m 4096 \
    -nodefaults -display none -monitor none -no-reboot -serial file:"$RG/out/console.log" \
    -kernel "kernel/boot/vmlinuz-$KVER" -initrd initrd.cpio \
    -append "console=ttyS0 panic=-1 quiet rgstage=$RG/guest/stage2.sh" \
    -virtfs local,path=/,mount_tag=hostroot,security_model=none,readonly=on,multidevs=remap \
    -virtfs local,path="$RG/out",mount_tag=out,security_model=none,multidevs=remap
qemu_rc=$?
set -e
stamp guest "$t"
stamp total "$T0"
cat out/guest-times.txt 2>/dev/null || true
if [ ! -f out/results.json ]; then
    echo "the guest left no results (qemu exit $qemu_rc)"; tail -30 out/console.log out/harness.log 2>/dev/null
    exit 1
fi
python3 guest/report.py out/results.json > out/report.txt
cat out/report.txt
rc=$(cat out/harness.rc 2>/dev/null || echo 1)
echo "harness exit $rc, qemu exit $qemu_rc"
[ "$rc" = 0 ] && [ "$qemu_rc" = 0 ]
