#!/usr/bin/env bash
# The map compiler beside osmium-tool on the Monaco extract, side by side in
# one run: mapc compiling the extract into a map folder, and `osmium cat`
# reading the same file and writing it again as PBF (libosmium's reading, as
# mapc reads, with its threads). Whole processes taking turns, wall and CPU
# time and peak memory, medians of RUNS pairs, and their ratios.
#   bench/mapc_vs_osmium.sh [RUNS] [CPUS]
# CPUS (e.g. 0,1) pins both to those processors, as a small device or a
# shared machine has them.
#
# osmium-tool (Debian's osmium-tool) is no dependency of the build: it is
# installed here when missing.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-11}
cpus=${2:-}
if ! command -v osmium >/dev/null; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends osmium-tool
fi
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j2 --target mapc
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
pbf=../shared/data/osm/monaco.osm.pbf
pin=()
[ -n "$cpus" ] && pin=(taskset -c "$cpus")
python3 bench/whole_process.py "$runs" \
  "${pin[*]} build/release/tools/mapc/mapc --name Monaco --language FRE --country MCO $pbf $work/Monaco" \
  "${pin[*]} osmium cat -O -o $work/copy.osm.pbf $pbf"
