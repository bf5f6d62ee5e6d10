#!/usr/bin/env bash
# check-udev-rule.sh RULES_FILE: runs the rule's command on fake PCI devices and checks that it
# opens the first I/O BAR's resource file to the group when that BAR is assigned, leaves memory
# BARs, unassigned or disabled BARs and every later I/O BAR alone (the driver library uses the
# first I/O BAR only), and switches on a disabled device.
set -euo pipefail
rules="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
group="$(id -gn)"
cmd=$(sed -n "s/.*RUN+=\"\/bin\/sh -c '\(.*\)'\"\$/\1/p" "$rules")
[ -n "$cmd" ] || { echo "no RUN command in $rules"; exit 1; }
cmd=${cmd//\$\$/\$}
cmd=${cmd//chgrp kordrv/chgrp $group}
fails=0
rows=0
mem='0x00000000fe000000 0x00000000fe0000ff 0x0000000000040200'
none='0x0000000000000000 0x0000000000000000 0x0000000000000000'
# name, BAR 1 line (empty: none), BAR 2 line, expected modes of resource1 and resource2, expected
# enable afterwards
while IFS='|' read -r name bar1 bar2 mode1 mode2 enable; do
    rows=$((rows + 1))
    dev="$work/$name"
    mkdir -p "$dev"
    printf '%s\n%s\n%s\n%s\n%s\n%s\n' "$mem" "${bar1:-$none}" "$bar2" "$none" "$none" "$none" \
        >"$dev/resource"
    touch "$dev/resource0" "$dev/resource1" "$dev/resource2"
    chmod 600 "$dev/resource0" "$dev/resource1" "$dev/resource2"
    echo 0 >"$dev/enable"
    sh -c "${cmd//\/sys%p/$dev}"
    got="$(stat -c %a "$dev/resource1") $(stat -c %a "$dev/resource2") $(cat "$dev/enable")"
    got="$got $(stat -c %a "$dev/resource0")"
    if [ "$got" != "$mode1 $mode2 $enable 600" ]; then
        echo "$name: resource1 mode, resource2 mode, enable, resource0 mode: $got," \
            "expected $mode1 $mode2 $enable 600"
        fails=$((fails + 1))
    fi
done <<'ROWS'
assigned||0x000000000000e800 0x000000000000e80f 0x0000000000040101|600|660|1
unassigned||0x0000000000000000 0x000000000000000f 0x0000000020040101|600|600|0
disabled||0x000000000000e800 0x000000000000e80f 0x0000000010040101|600|600|0
above-16-bits||0x0000000000010000 0x000000000001000f 0x0000000000040101|600|600|0
first-io-unassigned|0x0000000000000000 0x000000000000000f 0x0000000020040101|0x000000000000e800 0x000000000000e80f 0x0000000000040101|600|600|0
first-io-assigned|0x000000000000d000 0x000000000000d00f 0x0000000000040101|0x000000000000e800 0x000000000000e80f 0x0000000000040101|660|600|1
ROWS
grep -q 'ACTION=="add|change"' "$rules" || { echo "the rule does not apply to present cards"; fails=$((fails + 1)); }
rows=$((rows + 1)) # the check of the ACTION match
echo "$((rows - fails)) passed, $fails failed"
[ "$fails" -eq 0 ]
