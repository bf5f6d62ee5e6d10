#!/usr/bin/env bash
# check-exports.sh LIB: the library exports exactly the 33 driver entries, with C linkage.
set -euo pipefail
expected="AbortRequest COSWaitForIRQ CloseCard EmergencyReboot GetNumCards InPort InPortB
InPortDWord InPortL OutPort OutPortB OutPortDWord OutPortL QueryBARBase QueryCardInfo RelInPort
RelInPortB RelInPortDWord RelInPortL RelOutPort RelOutPortB RelOutPortDWord RelOutPortL WDGHandleIRQ
WDGInit WDGPet WDGReadStatus WDGReadTemp WDGSetResetDuration WDGSetTimeout WDGStart WDGStop WaitForIRQ"
actual=$(nm -D --defined-only "$1" | awk '$2 == "T" { print $3 }' | sort)
want=$(echo $expected | tr ' ' '\n' | sort)
if [ "$actual" != "$want" ]; then
    echo "exports of $1 differ from the 33 entries:"
    diff <(echo "$want") <(echo "$actual") || true
    exit 1
fi
soname=$(objdump -p "$1" | awk '/SONAME/ { print $2 }')
[ "$soname" = libKORDRV.so ] || { echo "soname is '$soname'"; exit 1; }
echo "33 passed, 0 failed"
