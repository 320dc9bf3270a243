#!/usr/bin/env bash
# The route a driver has survives a switch-off, through the desktop host on
# copies of the demo data: a route planned at start-up (1.8 km) is kept by
# the unit; the next start plans another (to Avenue Albert II) and the unit
# is switched off after a few frames, from before the kept route was
# rebuilt to well after the new route's instructions were built. Whenever
# the new route was taken before the switch-off, the start after it brings
# that route back (a route whose instructions were still being built was
# saved as no route); before, the kept route comes back (switched off
# before its rebuild, the start wrote no route over it). A plain start
# switched off at its second frame keeps the route too.
#   navhost_route_switch_off.sh <navhost> <demo data folder>
set -u
. "$(dirname "$0")/../host/navhost_lib.sh"
navhost=$1 data=$2
work_folder
mkdir -p "$work/first"
demo_data_copy "$data" "$work/first"
start=742000,4373500
run() {  # folder frames input
  "$navhost" --headless --virtual-time --data "$1" --workdir "$1" --start $start --frames "$2" --input "$3" \
      >"$1/out" 2>"$1/err" || fail "exit $? ($(tail -3 "$1/err"))"
}
printf '40 key 13\n' >"$work/finish.input"
legal_warning_accepted "$work/finish.input" 480x272 42
legal_warning_accepted "$work/accept.input"
printf '[RouteStatus]\nDestination="743400,4374500"\n' >"$work/first/DebugSettings.ini"
run "$work/first" 70 "$work/finish.input"
first=$(sed -n 's/^CEnvironmentPlanning: route assigned, kind [0-9]*, [0-9]* m, \([0-9]*\) nodes$/\1/p' "$work/first/err" | tail -1)
[ -n "$first" ] || fail "no first route"
rm "$work/first/DebugSettings.ini"
taken=0
for frames in 2 3 4 5 6 7 8 9 10 20 40; do
  case=$work/off-$frames
  cp -r "$work/first" "$case"
  printf '[RouteStatus]\nDestination="741620,4372925"\n' >"$case/DebugSettings.ini"
  run "$case" $frames "$work/accept.input"
  second=$(sed -n 's/^CEnvironmentPlanning: route assigned, kind [0-9]*, [0-9]* m, \([0-9]*\) nodes$/\1/p' "$case/err" | tail -1)
  rm "$case/DebugSettings.ini"
  run "$case" 20 "$work/accept.input"
  back=$(sed -n 's/^CEnvironmentPlanning: route restored, \([0-9]*\) nodes$/\1/p' "$case/err")
  echo "switched off after $frames frames: route taken ${second:-none}, back at the next start: ${back:-none} (the first had $first nodes)"
  if [ -n "$second" ]; then
    taken=$((taken + 1))
    [ "$back" = "$second" ] || fail "after $frames frames the new route ($second nodes) did not come back (${back:-none})"
  else
    [ "$back" = "$first" ] || fail "after $frames frames, before a new route, the kept one did not come back (${back:-none})"
  fi
done
[ "$taken" -ge 5 ] || fail "the new route was taken in only $taken of the runs"
# A plain start switched off at its second frame, before the kept route was
# rebuilt: the start after it brings the route back as any start does.
case=$work/plain
cp -r "$work/first" "$case"
run "$case" 2 "$work/accept.input"
grep -q "^CEnvironmentPlanning: route restored, $first nodes$" "$case/err" || fail "the plain start did not restore the route"
run "$case" 20 "$work/accept.input"
back=$(sed -n 's/^CEnvironmentPlanning: route restored, \([0-9]*\) nodes$/\1/p' "$case/err")
echo "a plain start switched off after 2 frames: back at the next start: ${back:-none}"
[ "$back" = "$first" ] || fail "switched off at the start's second frame, the kept route did not come back (${back:-none})"
echo PASS
