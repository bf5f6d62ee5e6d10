#!/usr/bin/env bash
# End-to-end check of the hardware build with a card that cannot be read: over a fake sysfs tree
# whose PCI-RX74-30A at 0xE800 has a resource file that fails every read and write (a FIFO), the
# wizard shows "A/D FAILURE" and the verdict panel "No reading", never a verdict; stderr names
# the failed read once. Usage: hardware-failure.sh BUILD_DIR
set -uo pipefail
E2E_ARTIFACTS="${E2E_ARTIFACTS:-e2e-hardware-artifacts}"
. "$(dirname "$0")/lib.sh"

# As root the library takes a tree only where no other user could change it: not under /tmp.
tree="$(mktemp -d "$build/e2e-sysfs-XXXXXX")"
chmod 0755 "$tree"
trap 'cleanup; rm -rf "$tree"' EXIT
dev="$tree/bus/pci/devices/0000:05:00.0"
mkdir -p "$dev"
echo 0x10b5 >"$dev/vendor"
echo 0xaca9 >"$dev/device"
none="0x0000000000000000 0x0000000000000000 0x0000000000000000"
printf '%s\n%s\n%s\n%s\n%s\n%s\n' "$none" "$none" \
    "0x000000000000e800 0x000000000000e80f 0x0000000000040101" "$none" "$none" "$none" \
    >"$dev/resource"
printf '\0\0\0\0\7' >"$dev/config" # I/O decoding on
mkfifo "$dev/resource2"

KORDRV_SYSFS_ROOT="$tree" LD_LIBRARY_PATH="$build/kordrv/hw" "$build/src/Settings" \
    2>>"$art/stderr.txt" &
app=$!
check "the Setup window opens" eventually 10 window_shown Setup
check "the card is listed with its base" eventually 5 has "Base Address: E800"

check "the Calibration menu opens its popup" calibration_popup
check "Begin Calibration" click_on CalibButton
check "Done closes the calibration popup" click_on DoneButton
check "the wizard shows A/D FAILURE" eventually 10 shows CTitle 'A/D FAILURE$'
check "... the panel reads No reading" eventually 5 shows VerdictLabel 'No reading$'
# Over three seconds of passes the verdict never turns into one.
no_verdict() {
    for _ in $(seq 15); do
        shows VerdictLabel 'No reading$' || return 1
        sleep 0.2
    done
}
check "... and stays so, pass after pass" no_verdict
shot failing-card
check "stderr names the failed read once" \
    test "$(grep -c 'libKORDRV: 0000:05:00.0: reading from .*/resource2 failed: Illegal seek' "$art/stderr.txt")" -eq 1
check "Quit ends the wizard" click_on Quit
kill -TERM "$app"
ends_within 50 "the program ends on SIGTERM"
finish
