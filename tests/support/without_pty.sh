#!/bin/bash
# without_pty.sh PROGRAM GTEST_FILTER
# Runs the test program where the machine offers no pseudo-terminal (in a
# private mount namespace /dev/ptmx is /dev/null) and passes when the chosen
# test skips itself instead of failing. Exit 77 (skipped) where no such
# namespace can be had.
set -u
program=$1
filter=$2
if ! unshare --mount --map-root-user sh -c 'mount --bind /dev/null /dev/ptmx' 2>/dev/null; then
  echo "no private mount namespace here: nothing to check"
  exit 77
fi
out=$(unshare --mount --map-root-user sh -c 'mount --bind /dev/null /dev/ptmx && exec "$0" --gtest_filter="$1"' \
      "$program" "$filter" 2>&1)
status=$?
echo "$out"
[ "$status" -eq 0 ] && grep -q '^\[  SKIPPED \]' <<<"$out"
