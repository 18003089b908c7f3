#!/bin/sh
# skipguard.sh: a skip (77) fails unless QUOX_ALLOW_SKIPS=1; other statuses pass through.
guard="$(dirname "$0")/skipguard.sh"
fail=0
expect() {
    want=$1
    shift
    "$@" >/dev/null 2>&1
    got=$?
    [ "$got" = "$want" ] || { echo "$* gave $got, not $want"; fail=1; }
}
expect 1 env -u QUOX_ALLOW_SKIPS sh "$guard" sh -c 'exit 77'
expect 1 env QUOX_ALLOW_SKIPS=0 sh "$guard" sh -c 'exit 77'
expect 77 env QUOX_ALLOW_SKIPS=1 sh "$guard" sh -c 'exit 77'
expect 3 env -u QUOX_ALLOW_SKIPS sh "$guard" sh -c 'exit 3'
expect 0 env -u QUOX_ALLOW_SKIPS sh "$guard" true
exit $fail
