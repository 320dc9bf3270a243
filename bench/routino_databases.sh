#!/usr/bin/env bash
# Routino's databases of the routing benchmark's roads, for its Routino rows:
# the generated grid (written by routing_bench as OpenStreetMap XML) and the
# Monaco extract, each prepared by Routino's planetsplitter into DIR with the
# prefixes "grid" and "monaco". NAV_BENCH_SIDE, where set, sizes the grid.
#   bench/routino_databases.sh ROUTING_BENCH DIR SHARED_DATA
set -euo pipefail
bench=$1 dir=$2 shared=$3
NAV_WRITE_OSM="$dir" "$bench"
for input in "grid:$dir/grid.osm" "monaco:$shared/osm/monaco.osm.pbf"; do
  planetsplitter --dir="$dir" --prefix="${input%%:*}" --tagging=/usr/share/routino/tagging.xml \
    "${input#*:}" >"$dir/planetsplitter-${input%%:*}.log"
done
