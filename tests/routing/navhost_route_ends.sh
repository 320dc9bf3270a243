#!/usr/bin/env bash
# Route ends as a driver sets them through the desktop host: the planner
# runs from the debug settings' departure and destination (map points put
# on the nearest road) and the route summary shows the distance and time.
#   - a departure on a junction node and a destination 38 m along one of
#     its roads: the route is that stretch, not a loop round the district;
#   - two points a metre apart on one road (both land on one place of it):
#     the route is there already, 0 long, where a refusal ("No route is
#     possible") was shown;
#   - from 7.4135189,43.7316586 to 7.4308061,43.7454300, a destination on a
#     node at a roundabout of Boulevard du Larvotto: the direct way, about
#     2.8 km, not a loop through the links at Pont Sainte-Devote and a U-turn
#     at a roundabout (3.7 km).
#   navhost_route_ends.sh <navhost> <demo data folder>
set -u
. "$(dirname "$0")/../host/navhost_lib.sh"
navhost=$1 data=$2
work_folder
demo_data_copy "$data" "$work/data"

# plan DEPARTURE DESTINATION: the summary's distance in metres and its time,
# or the refusal's caption.
plan() {
  printf '[RouteStatus]\nDeparture="%s"\nDestination="%s"\n[UserInterface]\nDescribeScreens=true\n' "$1" "$2" \
      >"$work/data/DebugSettings.ini"
  "$navhost" --headless --virtual-time --data "$work/data" --workdir "$work/data" --frames 40 \
      --png "$work/summary.png" >"$work/out" 2>"$work/err" || fail "exit $? ($(tail -3 "$work/err"))"
  python3 - "$work/err" <<'PY'
import re, sys
text = open(sys.argv[1], encoding='utf-8', errors='replace').read()
distance = re.findall(r'^summary_distance=S=([0-9.,]+) (\w+)$', text, re.M)
time = re.findall(r'^summary_travel_time=S=(.*)$', text, re.M)
refused = re.findall(r'^no_route_possible_caption=S=(.+)$', text, re.M)
if not distance:
    print('refused: ' + (refused[-1] if refused else 'no summary'))
    sys.exit(0)
value, unit = distance[-1]
metres = float(value.replace(',', '.')) * {'m': 1, 'km': 1000, 'yd': 0.9144, 'ft': 0.3048, 'mi': 1609.344}[unit]
print('%d m (%s %s, %s)' % (round(metres), value, unit, time[-1] if time else '?'))
PY
}
metres() { echo "$1" | sed -n 's/^\([0-9]*\) m .*/\1/p'; }

got=$(plan 742156,4373207 742197,4373216)
echo "from a junction to 38 m along one of its roads: $got"
m=$(metres "$got")
[ -n "$m" ] || fail "from the junction: $got"
[ "$m" -le 60 ] || fail "from the junction: $got, where the stretch is 38 m"

got=$(plan 742674,4373753 742675,4373753)
echo "a metre apart on Bretelle: $got"
[ "$(metres "$got")" = 0 ] || fail "a metre apart on one road: $got, where the route is there already"

got=$(plan 7.4135189,43.7316586 7.4308061,43.7454300)
echo "to the roundabout of Boulevard du Larvotto: $got"
m=$(metres "$got")
[ -n "$m" ] || fail "to Boulevard du Larvotto: $got"
[ "$m" -le 3000 ] || fail "to Boulevard du Larvotto: $got, where the direct way is about 2.8 km"
echo "route ends: the stretch from a junction, a metre apart arrived, the direct way to a node"
