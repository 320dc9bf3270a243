#!/usr/bin/env bash
# Our route search beside Routino's router on the same roads, in one run:
# the generated grid map of the routing benchmark (202,500 junctions, one-way
# streets, ferries, no-turn restrictions), written as OpenStreetMap XML and
# prepared with Routino's planetsplitter, and the benchmark's three routes
# (short, medium, long). Routino plans each route in a process of its own;
# its time is the router's own elapsed time ("--logtime", loading its
# memory-mapped files included, process start-up not), best of ROUNDS.
# Ours is the routing benchmark's time per route (the search as the device
# runs it, and the reference Dijkstra of the tests). Prints the times and
# the ratios.
#   bench/routing_vs_routino.sh [ROUNDS]
#
# Routino (Debian's routino package) is no dependency of the build: it is
# installed here when missing.
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-5}
if ! command -v planetsplitter >/dev/null || ! command -v routino-router >/dev/null; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends routino
fi
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j2 --target routing_bench
bench=build/release/bench/routing_bench
export NAV_SHARED_DATA="${NAV_SHARED_DATA:-$(pwd)/../shared/data}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
NAV_WRITE_OSM="$work" "$bench"
planetsplitter --dir="$work" --prefix=grid --tagging=/usr/share/routino/tagging.xml "$work/grid.osm" >/dev/null

# Ours first: milliseconds per route by name.
"$bench" --benchmark_filter='Grid/' --benchmark_format=csv --benchmark_min_time=0.5 2>/dev/null |
  awk -F, '/^"Grid/ { gsub(/"/, "", $1); print $1, $3 }' > "$work/ours.txt"
cat "$work/ours.txt"

printf '%-8s %12s %12s %12s %10s %10s\n' route routino_ms search_ms reference_ms ratio ratio_ref
while read -r name lon1 lat1 lon2 lat2; do
  best=""
  for _ in $(seq "$rounds"); do
    t=$(routino-router --dir="$work" --prefix=grid --transport=motorcar --quickest --output-none --logtime \
          --loggable --lon1="$lon1" --lat1="$lat1" --lon2="$lon2" --lat2="$lat2" 2>&1 |
        sed -n 's/^\[ *\([0-9]*\):\([0-9.]*\)\] Finish Program.*/\1 \2/p' | awk '{ print ($1 * 60 + $2) * 1000 }')
    if [ -z "$best" ] || awk "BEGIN { exit !($t < $best) }"; then best=$t; fi
  done
  ours=$(awk -v n="Grid/$name/search" '$1 == n { print $2 }' "$work/ours.txt")
  ref=$(awk -v n="Grid/$name/reference" '$1 == n { print $2 }' "$work/ours.txt")
  awk -v n="$name" -v r="$best" -v o="$ours" -v f="$ref" \
    'BEGIN { printf "%-8s %12.2f %12.2f %12.2f %10.1f %10.1f\n", n, r, o, f, r / o, r / f }'
done < "$work/routes.txt"
