#!/usr/bin/env bash
# The map corrections through the desktop host on the Monaco demo data, typed
# and tapped as a user would: Avenue Albert II blocked both ways on the map
# point screen (reached through the corrections task), the driving view after
# it, and after a restart the same street shown blocked by the map point
# screen and a route to Avenue des Papalins planned round it (beside the
# same route on the uncorrected map); then the street renamed "Rue Neuve",
# the driving view showing the new name, and again after a restart (once
# with the street's segments picked on the map browser); a road's speed
# with its segments picked, stored on a multiple of 5, and in the units of
# the map's country after a restart; the map
# point screen on the one-way street (reverse direction) and at a crossing
# with its turn buttons, a turn forbidden and stored.
#   navhost_map_corrections.sh <navhost> <demo data folder> <input folder> <output folder> <demosettings>
set -u
navhost=$1 data=$2 inputs=$3 out=$4 demosettings=$5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
mkdir -p "$out" "$work/run"
fresh() { rm -rf "$work/$1" && cp -r "$data" "$work/$1" || fail "cannot copy $data"; }
menu_at_corrections() { printf '[MainMenu]\nOpenAt=45\n' >"$work/run/DebugSettings.ini"; }
menu_plain() { rm -f "$work/run/DebugSettings.ini"; }
# The speeds entered in the units of the map's country.
menu_country_units() { printf '[MainMenu]\nOpenAt=45\n[Features]\nMapCorrectionSpeedLimitMod=1\n' >"$work/run/DebugSettings.ini"; }
speeds() {  # the speeds (km/h) of the speed corrections in a user store, in their order
  local f=$1 n off type value len i
  n=$(od -An -tu4 -j52 -N4 "$f" | tr -d ' ')
  off=56
  for ((i = 0; i < n; i++)); do
    type=$(od -An -tu1 -j$off -N1 "$f" | tr -d ' ')
    value=$(od -An -tu4 -j$((off + 12)) -N4 "$f" | tr -d ' ')
    len=$(od -An -tu4 -j$((off + 16)) -N4 "$f" | tr -d ' ')
    [ "$type" = 4 ] && echo "$value"
    off=$((off + 20 + len))
  done
}
# run <data copy> <start> <frames> <input> <png name> [<frame>:<png name>...]:
# the pictures of earlier frames named after the last are taken in the same
# run (a run of that many frames on a fresh copy ends on the same screen).
run() {
  local at= shot
  for shot in "${@:6}"; do at=${at:+$at,}${shot%%:*}; done
  "$navhost" --headless --virtual-time --data "$work/$1" --workdir "$work/run" --start "$2" \
    --frames "$3" --input "$inputs/$4" --png "$out/navhost-corrections-$5.png" ${at:+--png-at "$at"} \
    >"$work/out" 2>"$work/err" || fail "$5: exit $? ($(tail -3 "$work/err"))"
  grep -q "navhost: $3 frames run" "$work/out" || fail "$5: no frames"
  [ -s "$out/navhost-corrections-$5.png" ] || fail "no picture of $5"
  for shot in "${@:6}"; do
    mv "$out/navhost-corrections-$5-${shot%%:*}.png" "$out/navhost-corrections-${shot#*:}.png" 2>/dev/null ||
      fail "no picture of ${shot#*:}"
  done
}
west=741560,4372960 on=741620,4372925

# Blocked: the map point screen with both directions blocked, then the driving view.
menu_at_corrections
fresh blocked
run blocked "$on" 430 block-street.input blocked-driving 260:point-before 290:point-blocked
grep -aq 'Adding gadget CTask_MapCorrections' "$work/err" || fail "the corrections task never ran"
grep -aq 'Adding gadget CTask_MapCorrectionsVehicleConditional' "$work/err" || fail "no block/unblock step"
grep -aq 'Adding gadget CMapShowPoint' "$work/err" || fail "the map point screen never opened"
[ -s "$work/blocked/Monaco/userpatch.dat" ] || fail "the correction was not stored"
# A restart: the same street on the map point screen reads blocked both ways.
run blocked "$on" 260 look-again.input point-after-restart
# A route planned on the corrected map and on the map as compiled.
menu_plain
run blocked "$west" 300 plan-papalins.input route-blocked
fresh plain
run plain "$west" 300 plan-papalins.input route-plain
grep -aq 'Adding gadget CTask_PlanRoute' "$work/err" || fail "the route-planning task never ran"

# The map point screen of a one-way street and of a crossing with its turn buttons.
menu_at_corrections
fresh oneway
run oneway "$on" 260 one-way-street.input point-one-way
grep -aq 'Adding gadget CMapShowPoint' "$work/err" || fail "no map point screen for the one-way street"
fresh turns
run turns "$on" 500 crossing-turns.input crossing-saved 340:point-crossing 370:point-crossing-forbidden
[ -s "$work/turns/Monaco/userpatch.dat" ] || fail "the turn restriction was not stored"

# Renamed: the driving view shows the new name, and again after a restart.
menu_at_corrections
fresh renamed
run renamed "$west" 480 rename-street.input renamed-driving 300:name-entry
grep -aq 'Adding gadget CGenericInputGadget' "$work/err" || fail "the name entry never opened"
[ -s "$work/renamed/Monaco/userpatch.dat" ] || fail "the name was not stored"
grep -aq 'Rue Neuve' "$work/renamed/Monaco/userpatch.dat" || grep -aq 'Rue neuve' "$work/renamed/Monaco/userpatch.dat" ||
  fail "the store holds no new name"
menu_plain
run renamed "$west" 480 driving-view.input renamed-after-restart
# Renamed with its segments picked on the map: the browser on the street,
# the review of the segments, the new name in the driving view and after a
# restart.
menu_at_corrections
fresh segments
run segments "$west" 620 rename-segments.input segments-renamed-driving 360:segments-browser
grep -aq 'Adding gadget CGenericInputGadget' "$work/err" || fail "no name entry after the segments"
grep -aq 'Rue Neuve' "$work/segments/Monaco/userpatch.dat" || grep -aq 'Rue neuve' "$work/segments/Monaco/userpatch.dat" ||
  fail "the segments' new name was not stored"
menu_plain
run segments "$west" 480 driving-view.input segments-after-restart
# A speed with its segments picked on the map, by a driver who chose miles
# (the demo data is in the kilometres of Monaco): 47 mph typed goes on a
# multiple of 5 (45 mph) and is stored as 70 km/h. After a restart with
# the units of the map's country the entry is in km/h and offers 70; 47
# typed is stored as 45, and after another restart the entry offers 45.
menu_at_corrections
miles() { "$demosettings" "$work/speed" 812=0 >/dev/null || fail "cannot choose miles in $work/speed"; }
fresh speed
miles
run speed "$west" 360 speed-segments.input speed-browser
run speed "$west" 395 speed-segments.input speed-review
fresh speed
miles
run speed "$west" 600 speed-segments.input speed-saved
grep -aq 'Adding gadget CVehicleSelectorGadget' "$work/err" || fail "the speed was not saved through the vehicle question"
[ "$(speeds "$work/speed/Monaco/userpatch.dat" | tr '\n' ' ')" = "70 " ] ||
  fail "47 mph was not stored as 70 km/h: $(speeds "$work/speed/Monaco/userpatch.dat" | tr '\n' ' ')"
menu_country_units
run speed "$west" 262 speed-country.input speed-country-entry
run speed "$west" 420 speed-country.input speed-country-saved
[ "$(speeds "$work/speed/Monaco/userpatch.dat" | tr '\n' ' ')" = "70 45 " ] ||
  fail "47 km/h was not stored as 45: $(speeds "$work/speed/Monaco/userpatch.dat" | tr '\n' ' ')"
run speed "$west" 262 speed-country.input speed-country-after-restart
echo "pictures in $out/navhost-corrections-*.png"
