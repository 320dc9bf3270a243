#!/usr/bin/env bash
# navhost on the demo data with the test screens instead of the application's
# screens, driven by the scripted input file; the screens' lines on the
# standard error stream show what reached them.
#   navhost_test_screens.sh <navhost> <demo data folder> <input file> <png>
set -u
navhost=$1 data=$2 input=$3 png=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A copy of the demo data: what a run writes (map settings, stored places,
# a saved route) stays out of the folder the other tests start from.
cp -r "$data" "$work/demo-data" || { echo "FAIL: cannot copy $data"; exit 1; }
data=$work/demo-data
fail() { echo "FAIL: $*"; exit 1; }

printf '[UserInterface]\nTestScreens=true\n' > "$work/DebugSettings.ini"
out=$("$navhost" --headless --virtual-time --data "$data" --workdir "$work" --size 480x272 \
      --frames 90 --input "$input" --png "$png" 2>"$work/err") || fail "exit $? ($(cat "$work/err"))"
echo "$out"
grep '^CTestScreen:' "$work/err"
expect() { grep -qxF "$1" "$work/err" || fail "no line \"$1\""; }
count() { [ "$(grep -cxF "$1" "$work/err")" = "$2" ] || fail "\"$1\" not $2 times"; }

# 301 opened with -916273 closes with 3: its opener lays out again, and when
# 300 closes with 3 the root hears the code 7 it opened it with.
expect "CTestScreen: 300 layout"
[ "$(grep -A1 -F 'CTestScreen: 301 key 120' "$work/err" | tail -1)" = "CTestScreen: 300 layout" ] ||
  fail "300 was not laid out again when 301 closed"
count "CTestScreen: 9 child result 7, value 3" 2  # the second: the replaced 300
expect "CTestScreen: 305 overlay shown"
expect "CTestScreen: 305 overlay ended"
expect "CTestScreen: 9 child result 7, value 0"
# The held tile: three repeats (1000, 1200, 1400 ms) and the release.
count "CTestScreen: 9 release 12" 4
expect "CTestScreen: 300 key 102"
# The screens the start makes and keeps for the whole run (the traffic
# menu, the phone menu, the phone discovery) are made, none refused by number.
for screen in CTrafficMenuGadget CMenuPhones CPhoneDiscoveryGadget; do expect "Adding gadget $screen"; done
! grep -q "^request for gadget with id [0-9]* failed$" "$work/err" ||
  fail "refused: $(grep "^request for gadget with id [0-9]* failed$" "$work/err" | tr '\n' ' ')"
grep -q "navhost: 90 frames run; the screen is in $png (480x272)" <<<"$out" || fail "no PNG report"
