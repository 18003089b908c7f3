#!/bin/sh
# Runs a test that skips with status 77 when something it needs is missing. A skip fails the
# run unless QUOX_ALLOW_SKIPS=1, so a machine without a test's tools cannot pass unnoticed.
"$@"
status=$?
if [ "$status" -eq 77 ] && [ "${QUOX_ALLOW_SKIPS:-}" != 1 ]; then
    echo "skipped: this fails the run; install what it needs (scripts/install-deps) or set QUOX_ALLOW_SKIPS=1" >&2
    exit 1
fi
exit "$status"
