#!/usr/bin/env bash
# A preference changed through the desktop host on copies of the demo data:
# from the driving view through the main menu's preference pages to the
# distance units, miles chosen instead of the demo data's kilometres (the
# units of Monaco). The menu asks for the settings to be saved 15 minutes
# later, which the run waits for on the clock screen the menu's flow opens
# next; the settings file then differs from a run that kept kilometres in
# exactly the byte of the units word. The next start reads it back: the
# units screen marks miles. Then a fresh data folder (no
# settings file) with a master.script: the start screen asks whether to
# run it, and after "No" the run goes on to the start-up wizard, which a
# device that was never set up meets first. Last, the quick menu's items
# opened from the preference pages. The PNGs are left to look at.
#   navhost_preferences.sh <navhost> <demo data folder> <input folder> <output folder>
set -u
. "$(dirname "$0")/../../host/navhost_lib.sh"
navhost=$1 data=$2 inputs=$3 out=$4
work=$(mktemp -d)
mkdir -p "$out"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
pixels() { PYTHONPATH="$(dirname "$0")/../../support" python3 -c "
import sys
from png_pixels import read
w, h, p = read(sys.argv[1])
print(' '.join('%d,%d,%d' % p(int(x), int(y)) for x, y in (a.split(',') for a in sys.argv[2:])))" "$@"; }

# A copy of the demo data whose files may be written (the packs are shared).
copy() {  # <folder> [without-settings]
  mkdir -p "$1"
  for f in "$data"/*; do
    case $(basename "$f") in
      *.chk | *.ttf) ln -s "$(realpath "$f")" "$1/$(basename "$f")" ;;
      newsettings.dat) [ $# -lt 2 ] && cp "$f" "$1/" ;;
      *) cp -r "$f" "$1/" ;;
    esac
  done
}
run() {  # <folder> <name> <frames> <png-at> <input files...>
  local folder=$1 name=$2 frames=$3 at=$4
  shift 4
  cat "$@" >"$folder/$name.input"
  # A folder with settings starts with the legal warning, accepted first.
  [ -f "$folder/newsettings.dat" ] && legal_warning_accepted "$folder/$name.input"
  "$navhost" --headless --virtual-time --data "$folder" --workdir "$folder" --start 742000,4373500 \
    --frames "$frames" --input "$folder/$name.input" --png "$out/preferences-$name.png" \
    ${at:+--png-at "$at"} >"$folder/$name.out" 2>"$folder/$name.err" ||
    fail "$name: exit $? ($(tail -3 "$folder/$name.err"))"
  grep -q "navhost: $frames frames run" "$folder/$name.out" || fail "$name: not every frame ran"
}

# Miles chosen; 18,400 frames of 50 ms pass the 15 minutes.
copy "$work/miles"
run "$work/miles" miles 18400 210 "$inputs/to-distances.input" "$inputs/choose-miles.input"
grep -qxF "Adding gadget CSetDistanceUnits" "$work/miles/miles.err" || fail "the units screen was not opened"
# The picture before Next: the first option marked.
[ "$(pixels "$out/preferences-miles-210.png" 102,122 102,148)" = "0,0,0 255,255,255" ] ||
  fail "miles not marked: $(pixels "$out/preferences-miles-210.png" 102,122 102,148)"
copy "$work/km"
run "$work/km" kilometres 18400 "" "$inputs/to-distances.input" "$inputs/keep-kilometres.input"
diffs=$(cmp -l "$work/miles/newsettings.dat" "$work/km/newsettings.dat")
[ "$(echo "$diffs" | wc -l)" = 1 ] || fail "the settings differ in more than the units word: $diffs"
# The units word is a Bool: 2 true (kilometres), 1 false (miles).
echo "$diffs" | awk '$2 != 1 || $3 != 2 { exit 1 }' || fail "the units word was not written false: $diffs"

# The next start: miles marked.
run "$work/miles" restart 190 15 "$inputs/to-distances.input"
[ "$(pixels "$out/preferences-restart.png" 102,122 102,148)" = "0,0,0 255,255,255" ] ||
  fail "after the restart miles are not marked: $(pixels "$out/preferences-restart.png" 102,122 102,148)"
grep -qxF "Adding gadget COffGadget" "$work/miles/restart.err" || fail "the start screen was not the first screen"

# A fresh folder with a master.script: the question, then "No".
copy "$work/fresh" without-settings
echo "wait 1" >"$work/fresh/master.script"
run "$work/fresh" fresh-start 60 10,25 "$inputs/answer-no.input"
grep -qxF "Adding gadget CTask_StartupWizard" "$work/fresh/fresh-start.err" ||
  fail "a fresh folder did not open the start-up wizard"
grep -qxF "Adding gadget CGenericQueryGadget" "$work/fresh/fresh-start.err" || fail "no question about master.script"
! grep -q "master.script not started" "$work/fresh/fresh-start.err" || fail "the script was started after No"
grep -qxF "Adding gadget CMovingMapGadget" "$work/fresh/fresh-start.err" || fail "no driving view"
# The question's red box fills the screen at frame 10.
[ "$(pixels "$out/preferences-fresh-start-10.png" 10,10)" = "156,0,0" ] ||
  fail "no question on the start screen: $(pixels "$out/preferences-fresh-start-10.png" 10,10)"
# The quick menu's items from the preference pages: the task and its
# choice list, the first row unticked.
copy "$work/quick"
run "$work/quick" quick-menu 90 "" "$inputs/to-quick-menu.input"
grep -qxF "Adding gadget CTask_QuickMenu" "$work/quick/quick-menu.err" || fail "the quick-menu task was not opened"
grep -qxF "Adding gadget CGenericMultiChoiceGadget" "$work/quick/quick-menu.err" || fail "no choice list"

for f in miles-210 miles kilometres restart restart-15 fresh-start-10 fresh-start-25 fresh-start quick-menu; do
  [ -s "$out/preferences-$f.png" ] || fail "no picture $f"
done
echo "miles saved and read back; the fresh start asked about master.script; pictures in $out/preferences-*.png"
