#!/usr/bin/env bash
# check-roundtrip-guard.sh: the package round trip's guard against a fake dpkg-query, for an
# installed and a missing package, in and outside CI, with and without the opt-out. Installs
# nothing.
set -euo pipefail
guard="$(dirname "$(realpath "$0")")/roundtrip-guard.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
cat >"$work/bin/dpkg-query" <<'FAKE'
#!/bin/sh
[ "$FAKE_INSTALLED" = 1 ] || exit 1
printf 'install ok installed'
FAKE
chmod +x "$work/bin/dpkg-query"
fails=0
rows=0
# installed, CI, SETTINGS_SKIP_PACKAGE_ROUNDTRIP, expected exit status, expected text (stdout and
# stderr; empty: none)
while IFS='|' read -r installed ci skip status text; do
    rows=$((rows + 1))
    set +e
    out="$(env -u CI -u SETTINGS_SKIP_PACKAGE_ROUNDTRIP PATH="$work/bin:$PATH" \
        FAKE_INSTALLED="$installed" ${ci:+CI=$ci} ${skip:+SETTINGS_SKIP_PACKAGE_ROUNDTRIP=$skip} \
        "$guard" settings-rx7430 2>&1)"
    got=$?
    set -e
    if [ "$got" != "$status" ] || { [ -n "$text" ] && [[ "$out" != *"$text"* ]]; } ||
        { [ -z "$text" ] && [ -n "$out" ]; }; then
        echo "installed=$installed CI=$ci skip=$skip: exit $got, expected $status; said: $out"
        fails=$((fails + 1))
    fi
done <<'ROWS'
0|||0|
0|true||0|
1|||1|or keep it and skip the round trip: SETTINGS_SKIP_PACKAGE_ROUNDTRIP=1
1||1|2|package round trip skipped
1|true||1|already installed on this CI machine
1|true|1|1|SETTINGS_SKIP_PACKAGE_ROUNDTRIP is ignored under CI
0||1|2|package round trip skipped
ROWS
echo "$((rows - fails)) passed, $fails failed"
[ "$fails" -eq 0 ]
