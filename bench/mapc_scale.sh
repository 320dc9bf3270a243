#!/usr/bin/env bash
# The map compiler on large extracts: the routing benchmarks' grid written
# as OpenStreetMap PBF by bench/osmgrid at two sides (SIDE x SIDE junctions,
# about twice as many ways), each compiled by mapc with its default memory
# budget and then with everything in memory (--memory 0); whole-process
# wall and CPU time and peak memory (medians of RUNS, the two sizes taking
# turns), so that the growth from one size to the other shows.
#   bench/mapc_scale.sh [SMALL_SIDE] [LARGE_SIDE] [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
small=${1:-750}
large=${2:-1500}
runs=${3:-3}
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j2 --target mapc osmgrid
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for side in "$small" "$large"; do
  build/release/bench/osmgrid "$side" "$work/grid$side.osm.pbf"
  echo "$(stat -c %s "$work/grid$side.osm.pbf") bytes"
done
for memory in "" "--memory 0"; do
  echo "== mapc ${memory:-with its default budget}"
  python3 bench/whole_process.py "$runs" \
    "build/release/tools/mapc/mapc $memory --name Grid $work/grid$large.osm.pbf $work/large" \
    "build/release/tools/mapc/mapc $memory --name Grid $work/grid$small.osm.pbf $work/small"
done
