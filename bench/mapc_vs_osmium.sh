#!/usr/bin/env bash
# The map compiler beside osmium-tool on the Monaco extract, side by side in
# one run: mapc compiling the extract into a map folder, and `osmium cat`
# reading the same file and writing it again as PBF (libosmium's reading, as
# mapc reads, with its threads). Whole processes taking turns, wall and CPU
# time and peak memory, medians of RUNS pairs, and their ratios.
#   bench/mapc_vs_osmium.sh [RUNS] [CPUS...]
# CPUS (e.g. 0,1 or 2-9) pins both to those processors, as a small device or
# a shared machine has them; several sets (e.g. 2,3 2-5 2-9) are measured
# one after the other in the same run, each with the system's load beside it.
# BUILD names the release build folder (default build/release).
#
# osmium-tool (Debian's osmium-tool) is no dependency of the build: it is
# installed here when missing.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-11}
shift || true
sets=("$@")
[ ${#sets[@]} -eq 0 ] && sets=("")
build=${BUILD:-build/release}
if ! command -v osmium >/dev/null; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends osmium-tool
fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j2 --target mapc
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
pbf=../shared/data/osm/monaco.osm.pbf
for cpus in "${sets[@]}"; do
  pin=()
  [ -n "$cpus" ] && pin=(taskset -c "$cpus")
  echo "== ${cpus:-not pinned}: load $(cut -d' ' -f1-3 /proc/loadavg) before"
  python3 bench/whole_process.py "$runs" \
    "${pin[*]} $build/tools/mapc/mapc --name Monaco --language FRE --country MCO $pbf $work/Monaco" \
    "${pin[*]} osmium cat -O -o $work/copy.osm.pbf $pbf"
  echo "   load $(cut -d' ' -f1-3 /proc/loadavg) after"
done
