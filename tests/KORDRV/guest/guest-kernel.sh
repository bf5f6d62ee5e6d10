#!/usr/bin/env bash
# guest-kernel.sh BUILD_DIR RULES_FILE: boots Debian 12's kernel in QEMU (TCG) with a busybox
# initramfs holding the hardware libKORDRV.so, kordrv-info and kordrv-probe, and QEMU's
# pci-testdev posing as the card. Three boots (q35; q35 with lockdown=integrity; microvm with PCIe
# and no I/O window) run the scenarios of the guest's init, and every outcome is compared with the
# expected one below. The kernel and busybox packages are fetched with `apt-get download` into
# BUILD_DIR/guest-cache once; the kernel package is never installed on this machine.
set -euo pipefail
build="$(cd "$1" && pwd)"
rules="$2"
here="$(cd "$(dirname "$0")" && pwd)"
cache="$build/guest-cache"
work="$build/guest"
started=$EPOCHREALTIME
mkdir -p "$cache"

# The kernel image and busybox from Debian's packages, unpacked once.
if [ ! -f "$cache/vmlinuz" ] || [ ! -f "$cache/busybox" ]; then
    kernel=$(apt-cache depends linux-image-amd64 | awk '/Depends: linux-image-[0-9]/ { print $2; exit }')
    [ -n "$kernel" ] || { echo "no kernel package behind linux-image-amd64"; exit 1; }
    rm -rf "$cache/unpack" && mkdir -p "$cache/unpack"
    (cd "$cache/unpack" && apt-get download "$kernel" busybox-static >/dev/null)
    dpkg-deb --fsys-tarfile "$cache"/unpack/linux-image-*.deb |
        tar -x -C "$cache/unpack" --wildcards './boot/vmlinuz-*'
    dpkg-deb --fsys-tarfile "$cache"/unpack/busybox-static_*.deb | tar -x -C "$cache/unpack" ./bin/busybox
    mv "$cache"/unpack/boot/vmlinuz-* "$cache/vmlinuz"
    mv "$cache/unpack/bin/busybox" "$cache/busybox"
    echo "$kernel" >"$cache/kernel-package"
    rm -rf "$cache/unpack"
fi

# The initramfs: busybox, our three files with the libraries they load, a user "tech" in the
# group kordrv, and the project's udev rule split into its device match and its command.
root="$work/root"
rm -rf "$work" && mkdir -p "$root"/{bin,proc,sys,tmp,etc/kordrv,opt/kordrv}
cp "$cache/busybox" "$root/bin/busybox"
ln -s busybox "$root/bin/sh"
cp "$here/init" "$root/init"
cp "$build/kordrv/hw/libKORDRV.so" "$build/tools/kordrv-info" "$build/tests/kordrv-probe" \
    "$root/opt/kordrv/"
LD_LIBRARY_PATH="$build/kordrv/hw" ldd "$root"/opt/kordrv/* |
    awk '/=> \// { print $3 } /^\t\/[^ ]+ \(/ { print $1 }' | sort -u | grep -v "^$build/" |
    while read -r lib; do
        mkdir -p "$root$(dirname "$lib")"
        cp -L "$lib" "$root$lib"
    done
printf 'root:x:0:0::/:/bin/sh\ntech:x:1000:1000::/tmp:/bin/sh\n' >"$root/etc/passwd"
printf 'root:x:0:\ntech:x:1000:\nkordrv:x:990:tech\n' >"$root/etc/group"
match=$(sed -n 's/.*ATTR{device}=="\([^"]*\)".*/\1/p' "$rules")
cmd=$(sed -n "s/.*RUN+=\"\/bin\/sh -c '\(.*\)'\"\$/\1/p" "$rules")
[ -n "$match" ] && [ -n "$cmd" ] || { echo "no device match or RUN command in $rules"; exit 1; }
printf '%s\n' "$match" >"$root/etc/kordrv/rule-match"
printf '%s\n' "${cmd//\$\$/\$}" >"$root/etc/kordrv/rule-command"
(cd "$root" && find . | cpio -o -H newc --quiet) | gzip -1 >"$work/initrd.gz"

# One boot: machine options, extra kernel arguments. TCG, since the machines CI runs on have no
# usable KVM; with a virtual clock driven by the instruction count, so that a loaded host cannot
# make the kernel find its timers broken.
boot() {
    local name=$1 machine=$2 append=$3 start=$EPOCHREALTIME
    timeout 600 qemu-system-x86_64 -machine "$machine" -accel tcg -icount shift=0,sleep=off \
        -nodefaults -m 256 \
        -display none -serial stdio -no-reboot -kernel "$cache/vmlinuz" -initrd "$work/initrd.gz" \
        -append "console=ttyS0 panic=-1 quiet no_timer_check kordrv.boot=$name $append" \
        -device pci-testdev >"$work/$name.log" 2>&1 || true
    awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.1f", b - a }' >"$work/$name.time"
}
boot main q35 "" &
boot lockdown q35 "lockdown=integrity" &
boot microvm microvm,pcie=on,rtc=on "" &
wait
elapsed=$(awk -v a="$started" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.1f", b - a }')

fails=0
for b in main lockdown microvm; do
    grep -q "^@@ $b done" "$work/$b.log" ||
        { echo "boot $b did not finish: see $work/$b.log"; tail -20 "$work/$b.log"; fails=$((fails + 1)); }
done

# expect SCENARIO WHAT TEXT: a line "@@ SCENARIO WHAT TEXT" (WHAT: probe, info-exit, state...);
# words SCENARIO WHAT WORDS: a line "@@ SCENARIO WHAT| ...WORDS..." (WHAT: info, err).
cat "$work"/{main,lockdown,microvm}.log | tr -d '\r' >"$work/all.log"
expect() {
    local scenario=$1 what=$2
    shift 2
    if ! grep -qxF "@@ $scenario $what $*" "$work/all.log"; then
        echo "$scenario: expected $what $*"
        echo "  got: $(grep "^@@ $scenario $what " "$work/all.log" | sed "s/^@@ $scenario $what //" | tr '\n' '|')"
        fails=$((fails + 1))
    fi
}
words() {
    local scenario=$1 what=$2
    shift 2
    if ! grep "^@@ $scenario $what| " "$work/all.log" | grep -F -- "$*" >/dev/null; then
        echo "$scenario: expected in $what: $*"
        fails=$((fails + 1))
    fi
}
nowords() {
    local scenario=$1 what=$2
    shift 2
    if grep "^@@ $scenario $what| " "$work/all.log" | grep -F -- "$*" >/dev/null; then
        echo "$scenario: unexpected in $what: $*"
        fails=$((fails + 1))
    fi
}

good='cards=1 check=0x0000 id=0xACA9 base=0xC000 test=0x0003 width=0x0001 offset=0x0083 data=0x00FA name=0x6F70 counted=3'
refused='cards=1 check=0xAA55 id=0xACA9 base=0xC000 test=0xAA55 width=0xAA55 offset=0xAA55 data=0xAA55 name=0xAA55 counted=unread'

# What the kernel does with the resource file of an I/O BAR of 256 ports and with config space:
# the unit tests' fake trees copy this.
expect kernel io 'size=256 read1=1 first=0x00 read2=2 read4=4 read3=EINVAL read8=EINVAL read8192=EINVAL read-at-end=0 read2-across-end=1 write1=1 write3=EINVAL write-at-end=EFBIG write2-across-end=1 config-write=1'
expect kernel io-off 'size=256 read1=1 first=0xFF read2=2 read4=4 read3=EINVAL read8=EINVAL read8192=EINVAL read-at-end=0 read2-across-end=1 write1=1 write3=EINVAL write-at-end=EFBIG write2-across-end=1 config-write=1'
expect lockdown io 'size=256 read1=1 first=0x00 read2=2 read4=4 read3=EINVAL read8=EINVAL read8192=EINVAL read-at-end=0 read2-across-end=1 write1=EPERM write3=EPERM write-at-end=EFBIG write2-across-end=EPERM config-write=EPERM'

# Root, decoding on: the device's known values read back, the written bytes counted.
expect root-on state 'enable=0 decoding=1 io=600:root'
expect root-on info-exit 0
words root-on info 'status: usable'
expect root-on probe "$good"
nowords root-on err 'libKORDRV'

# Root, decoding off with the kernel's enable count at 0: switched on at the first use.
expect off-count-0 state 'enable=0 decoding=0 io=600:root'
expect off-count-0 info-exit 0
words off-count-0 info 'I/O decoding: off'
expect off-count-0 probe "$good"
expect off-count-0 state 'enable=1 decoding=1 io=600:root'

# Root, decoding off while the kernel counts an enable already: another "1" into `enable` would
# only raise the count, so the command register is set instead.
expect off-count-1 state 'enable=1 decoding=0 io=600:root'
expect off-count-1 info-exit 0
words off-count-1 info 'the program switches it on through /sys/bus/pci/devices/0000:00:01.0/config when it first uses the card'
expect off-count-1 probe "$good"
nowords off-count-1 err 'libKORDRV'
expect off-count-1 state 'enable=1 decoding=1 io=600:root'

# A member of kordrv before the udev rule ran: no permission, said.
expect user-without-rule state 'enable=1 decoding=1 io=600:root'
expect user-without-rule info-exit 1
words user-without-rule info 'status: no permission: this user may not open /sys/bus/pci/devices/0000:00:01.0/resource1 (Permission denied)'
expect user-without-rule probe "$refused"
words user-without-rule err 'a card cannot be reached'

# The same user after the rule's command ran: the round trip works.
expect user-after-rule state 'enable=1 decoding=1 io=660:kordrv'
expect user-after-rule info-exit 0
words user-after-rule info 'status: usable'
expect user-after-rule probe "$good"
nowords user-after-rule err 'libKORDRV'

# That user with decoding off, `enable` root's: unreachable, said, with the one command that
# helps while the kernel counts an enable; nothing read or written.
expect user-off state 'enable=1 decoding=0 io=660:kordrv'
expect user-off info-exit 1
words user-off info 'the kernel counts 1 enable(s) already, so only the command register helps: switch it on with: sudo setpci -s 0000:00:01.0 COMMAND=0x1:0x1'
words user-off err 'a card cannot be reached'
expect user-off probe "$refused"

# The same with `enable` writable by the group: the kernel still wants CAP_SYS_ADMIN, so the
# user cannot switch decoding on either.
expect user-off-enable-writable state 'enable=1 decoding=0 io=660:kordrv'
expect user-off-enable-writable info-exit 1
words user-off-enable-writable info 'so only the command register helps: switch it on with: sudo setpci -s 0000:00:01.0 COMMAND=0x1:0x1'
words user-off-enable-writable err 'a card cannot be reached'
expect user-off-enable-writable probe "$refused"
expect user-off-enable-writable state 'enable=1 decoding=0 io=660:kordrv'
# And with the count back at 0, where a "1" from a process the kernel allows would do.
expect user-off-count-0-enable-writable state 'enable=0 decoding=0 io=660:kordrv'
expect user-off-count-0-enable-writable info-exit 1
words user-off-count-0-enable-writable info 'install the udev rule, which switches it on, or switch it on with: echo 1 | sudo tee /sys/bus/pci/devices/0000:00:01.0/enable'
words user-off-count-0-enable-writable err 'a card cannot be reached'
expect user-off-count-0-enable-writable probe "$refused"

# lockdown=integrity: the resource file opens and reads reach the device, but nothing can be
# written, so the card is unreachable.
expect lockdown mode 'none [integrity] confidentiality'
expect lockdown info-exit 1
words lockdown info 'kernel lockdown: integrity'
words lockdown info 'status: lockdown'
words lockdown err 'a card cannot be reached'
expect lockdown probe "$refused"

# microvm's PCIe host bridge has no I/O window: the kernel lists no range for the I/O BAR and
# makes no resource file, but config space still declares BAR 1 as I/O.
expect microvm resource '0x0000000000000000 0x0000000000000000 0x0000000000000000 bar1=01000000'
expect microvm state 'enable=0 decoding=0 io=none'
expect microvm info-exit 1
words microvm info 'I/O BAR 1: declared in config space, no range listed by the kernel, unassigned'
words microvm info 'status: refused: the kernel could not assign the I/O BAR: config space declares BAR 1 as I/O'
expect microvm probe 'cards=0 check=0x0000'
words microvm err 'no card found'

echo "guest test: $elapsed s in all; boots side by side: main $(cat "$work/main.time") s," \
    "lockdown $(cat "$work/lockdown.time") s, microvm $(cat "$work/microvm.time") s"
[ "$fails" -eq 0 ] || { echo "$fails check(s) failed; logs in $work"; exit 1; }
echo "all scenarios as expected"
