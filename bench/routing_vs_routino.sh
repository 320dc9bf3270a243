#!/usr/bin/env bash
# Our route search beside Routino's router on the same roads and the same
# route ends, in one Google Benchmark run of one process: routing_bench,
# built with Routino's library (Debian's libroutino-dev), loads Routino's
# databases once before the runs, as it opens our maps once, and times each
# distance band's routes three ways: the search as the device runs it, the
# reference Dijkstra of the tests, and Routino (quickest, its motor-car
# profile). The roads: the Monaco extract, and the benchmark's generated
# grid of 202,500 junctions (one-way streets, ferries, no-turn restrictions)
# written as OpenStreetMap XML; Routino's planetsplitter prepares both.
# Prints the benchmark's own report, then per band the CPU time per route
# (medians of the repetitions) and the ratio Routino / ours.
#   bench/routing_vs_routino.sh [REPETITIONS]
#
# Routino is no dependency of the build: it is installed here when missing
# (and the release build configured again, so that routing_bench links it).
set -euo pipefail
cd "$(dirname "$0")/.."
repetitions=${1:-3}
missing=()
for p in routino libroutino-dev; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j4 --target routing_bench
bench=build/release/bench/routing_bench
export NAV_SHARED_DATA="${NAV_SHARED_DATA:-$(pwd)/../shared/data}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bench/routino_databases.sh "$bench" "$work" "$NAV_SHARED_DATA"

NAV_ROUTINO_DIR="$work" "$bench" --benchmark_repetitions="$repetitions" \
  --benchmark_out="$work/run.json" --benchmark_out_format=json

python3 - "$work/run.json" <<'EOF'
import json, statistics, sys
runs, order = {}, []
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b.get("run_type") == "aggregate":
        continue
    if b.get("error_occurred"):
        sys.exit(f"{b['run_name']}: {b.get('error_message')}")
    band, runner = b["run_name"].rsplit("/", 1)
    if band not in order:
        order.append(band)
    runs.setdefault((band, runner), []).append(b)
def per_route(band, runner):
    rows = runs.get((band, runner))
    return statistics.median(r["cpu_time"] / r["routes"] for r in rows) if rows else None
def counter(band, runner, key):
    rows = runs.get((band, runner))
    return rows[0].get(key) if rows else None
print()
print("CPU time per route (median of the repetitions), ms; mean route length, km")
print(f"{'band':16} {'routes':>6} {'search':>9} {'km':>6} {'reference':>10} {'Routino':>9} {'km':>6} {'Routino/search':>15}")
for band in order:
    ours, ref, theirs = (per_route(band, k) for k in ("search", "reference", "routino"))
    if ours is None or theirs is None:
        sys.exit(f"{band}: no search or no Routino row (was routing_bench built with libroutino?)")
    km, their_km = counter(band, "search", "km"), counter(band, "routino", "km")
    ref_text = f"{ref:10.2f}" if ref is not None else f"{'-':>10}"
    print(f"{band:16} {counter(band, 'search', 'routes'):6.0f} {ours:9.2f} {km:6.2f} {ref_text} {theirs:9.2f} "
          f"{their_km:6.2f} {theirs / ours:15.2f}")
EOF
