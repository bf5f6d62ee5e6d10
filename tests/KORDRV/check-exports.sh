#!/usr/bin/env bash
# check-exports.sh LIB [EXTRA...]: the library exports exactly the 33 driver entries and the
# named extra ones (KordrvCardAddress in both builds, the simulated build's KordrvIsSimulated),
# with C linkage.
set -euo pipefail
expected="AbortRequest COSWaitForIRQ CloseCard EmergencyReboot GetNumCards InPort InPortB
InPortDWord InPortL OutPort OutPortB OutPortDWord OutPortL QueryBARBase QueryCardInfo RelInPort
RelInPortB RelInPortDWord RelInPortL RelOutPort RelOutPortB RelOutPortDWord RelOutPortL WDGHandleIRQ
WDGInit WDGPet WDGReadStatus WDGReadTemp WDGSetResetDuration WDGSetTimeout WDGStart WDGStop WaitForIRQ"
lib="$1"
shift
expected="$expected $*"
actual=$(nm -D --defined-only "$lib" | awk '$2 == "T" { print $3 }' | sort)
want=$(echo $expected | tr ' ' '\n' | sort)
if [ "$actual" != "$want" ]; then
    echo "exports of $lib differ from the expected entries:"
    diff <(echo "$want") <(echo "$actual") || true
    exit 1
fi
soname=$(objdump -p "$lib" | awk '/SONAME/ { print $2 }')
[ "$soname" = libKORDRV.so ] || { echo "soname is '$soname'"; exit 1; }
echo "$(echo $expected | wc -w) passed, 0 failed"
