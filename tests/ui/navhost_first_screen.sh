#!/usr/bin/env bash
# navhost on the demo data with the application's own screens: the start
# reaches the first root screen, the switch-on screen, built by the factory;
# the screen is left as a PNG for a person to look at.
#   navhost_first_screen.sh <navhost> <demo data folder> <png>
set -u
navhost=$1 data=$2 png=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A copy of the demo data: what a run writes (map settings, stored places,
# a saved route) stays out of the folder the other tests start from.
cp -r "$data" "$work/demo-data" || { echo "FAIL: cannot copy $data"; exit 1; }
data=$work/demo-data
fail() { echo "FAIL: $*"; exit 1; }

out=$("$navhost" --headless --virtual-time --data "$data" --workdir "$work" --size 480x272 \
      --frames 20 --png "$png" 2>"$work/err") || fail "exit $? ($(cat "$work/err"))"
echo "$out"
grep -qxF "Adding gadget COffGadget" "$work/err" || fail "the switch-on screen was not built"
! grep -qF "request for gadget with id 9 failed" "$work/err" || fail "the first screen was refused"
grep -q "navhost: 20 frames run; the screen is in $png (480x272)" <<<"$out" || fail "no PNG report"
[ -s "$png" ] || fail "no picture"
