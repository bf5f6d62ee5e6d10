#!/usr/bin/env bash
# roundtrip-guard.sh PACKAGE: whether the package round trip may install and purge PACKAGE on this
# machine. Exit status 0: go on; 1: refused, the reason on stderr (the package is installed, and
# the round trip would purge it); 2: skipped on request (SETTINGS_SKIP_PACKAGE_ROUNDTRIP=1, which
# CI ignores: there the round trip always runs or fails).
set -euo pipefail
name="$1"
ci=""
case "${CI:-}" in true | 1 | yes) ci=1 ;; esac
skip=""
[ "${SETTINGS_SKIP_PACKAGE_ROUNDTRIP:-}" != 1 ] || skip=1
if [ -n "$skip" ] && [ -z "$ci" ]; then
    echo "package round trip skipped: SETTINGS_SKIP_PACKAGE_ROUNDTRIP=1"
    exit 2
fi
[ -z "$skip" ] || echo "package round trip: SETTINGS_SKIP_PACKAGE_ROUNDTRIP is ignored under CI" >&2
if dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -q "install ok installed"; then
    if [ -n "$ci" ]; then
        echo "package round trip FAILED: $name is already installed on this CI machine, so the" \
            "round trip cannot show that it installs and purges cleanly; run it on a machine" \
            "without the package" >&2
    else
        echo "package round trip FAILED: $name is installed on this machine and the round trip" \
            "would purge it. Purge it first (sudo apt-get purge $name), or keep it and skip the" \
            "round trip: SETTINGS_SKIP_PACKAGE_ROUNDTRIP=1 scripts/test" >&2
    fi
    exit 1
fi
exit 0
