#!/usr/bin/env bash
# The routing benchmark's Routino rows on a small grid, briefly: Routino's
# databases load in the benchmark's process, every band's routes are found
# by both routers, and on the grid, where the quickest way is plain, the two
# routers' mean route lengths agree within 2 %.
#   bench/routing_with_routino_test.sh ROUTING_BENCH SHARED_DATA
set -euo pipefail
bench=$1 shared=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$(dirname "$0")/routino_databases.sh" "$bench" "$work" "$shared"
NAV_SHARED_DATA="$shared" NAV_ROUTINO_DIR="$work" "$bench" --benchmark_min_time=0.01 \
  --benchmark_filter='/(search|routino)$' --benchmark_format=json >"$work/run.json"
python3 - "$work/run.json" <<'PY'
import json, sys
rows = json.load(open(sys.argv[1]))["benchmarks"]
failed = [f"{r['run_name']}: {r.get('error_message')}" for r in rows if r.get("error_occurred")]
if failed:
    sys.exit("\n".join(failed))
km = {r["run_name"]: r["km"] for r in rows}
bands = sorted({name.rsplit("/", 1)[0] for name in km})
for band in bands:
    ours, theirs = km.get(band + "/search"), km.get(band + "/routino")
    if ours is None or theirs is None:
        sys.exit(f"{band}: a router's row is missing")
    print(f"{band}: ours {ours:.2f} km, Routino {theirs:.2f} km")
    if band.startswith("Grid/") and abs(ours - theirs) > 0.02 * theirs:
        sys.exit(f"{band}: the routers disagree on the route's length")
print(f"{len(bands)} bands, both routers found every route")
PY
