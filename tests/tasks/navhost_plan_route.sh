#!/usr/bin/env bash
# Planning a route from the main menu through the desktop host on the Monaco
# demo data, typed and tapped as a user would: the main menu, plan a route
# (navigate to), the address "Mona", "Albert", house number 5 and the 4-6
# offered, confirmed; the route-planning task takes the place, the route
# summary follows the planning and shows the planned route, and Finished
# leads to the driving view with the route. A PNG of each step (a run per
# step on a fresh copy of the demo data).
#   navhost_plan_route.sh <navhost> <demo data folder> <input folder> <output folder>
set -u
navhost=$1 data=$2 inputs=$3 out=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
mkdir -p "$out" "$work/run"
fresh() { rm -rf "$work/data" && cp -r "$data" "$work/data" || fail "cannot copy $data"; }
run() {  # <frames> <png name>
  "$navhost" --headless --virtual-time --data "$work/data" --workdir "$work/run" --start 742000,4373500 \
    --frames "$1" --input "$inputs/address-entry.input" --png "$out/navhost-plan-$2.png" >"$work/out" 2>"$work/err" ||
    fail "$2: exit $? ($(tail -3 "$work/err"))"
  grep -q "navhost: $1 frames run" "$work/out" || fail "$2: no frames"
}
for step in 15:menu 35:navigate-to 100:address-city 200:address-house 212:route-planning 290:route-status 400:driving-view; do
  fresh
  run "${step%%:*}" "${step#*:}"
  [ -s "$out/navhost-plan-${step#*:}.png" ] || fail "no picture of ${step#*:}"
done
# The plan went through the route-planning task and its summary.
grep -aq 'Adding gadget CTask_PlanRoute' "$work/err" || fail "the route-planning task never ran"
grep -aq 'Adding gadget CPanelsStatusGadget\|Adding gadget CStatusGadget' "$work/err" || fail "no route summary"
[ -s "$work/data/Monaco/recentdestinations.dat" ] || fail "the destination was not kept"
echo "pictures in $out/navhost-plan-*.png"
