#!/usr/bin/env bash
# Our NMEA decoding beside gpsd's decoder, gpsdecode, side by side in one run:
# the same input (every receiver log of the reference data, its sentences
# repeated to 50 MB), the same measure (the wall time of a whole process that
# reads the file, decodes it and prints one line per report to /dev/null),
# the two programs taking turns, best of 5 each. Prints both times and their
# ratio, then the positioning benchmark's own figures on the same input.
#   bench/positioning_vs_gpsdecode.sh [ROUNDS]
# With NAV_BENCH_CORE=N both programs run pinned to core N (taskset), so
# that a loaded machine moves them less.
#
# Ours is tools/posreplay: the whole positioning engine (file source, GPS
# driver, NMEA parser, pure-GPS algorithm) printing one line per output fix.
# gpsdecode (Debian's gpsd-clients; installed here when missing, as it is no
# dependency of the build) prints a JSON report per sentence.
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-5}
if ! command -v gpsdecode >/dev/null; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends gpsd-clients
  # Later Debian releases moved it into gpsd-tools.
  command -v gpsdecode >/dev/null || DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends gpsd-tools
fi
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j2 --target posreplay positioning_bench
posreplay=build/release/tools/posreplay/posreplay

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
input="$work/input.nmea"
logs=(../shared/data/nmea/*.log)
for log in "${logs[@]}"; do grep -a '^\$' "$log"; done > "$work/one.nmea"
while [ "$(stat -c %s "$input" 2>/dev/null || echo 0)" -lt $((50 * 1024 * 1024)) ]; do
  cat "$work/one.nmea" >> "$input"
done
bytes=$(stat -c %s "$input")
echo "Input: $bytes bytes, the sentences of ${#logs[@]} receiver logs repeated"

pin=()
[ -n "${NAV_BENCH_CORE:-}" ] && pin=(taskset -c "$NAV_BENCH_CORE")

# Wall seconds of one command (its output to /dev/null); a failing command
# ends the script.
wall() {
  local start end
  start=$(date +%s.%N)
  "${pin[@]}" "$@" > /dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }'
}
best_ours="" best_gpsdecode=""
for ((round = 1; round <= rounds; ++round)); do
  ours=$(wall "$posreplay" "$input")
  theirs=$(wall sh -c 'gpsdecode < "$1"' sh "$input")
  echo "round $round: posreplay $ours s, gpsdecode $theirs s"
  best_ours=$(awk -v a="$ours" -v b="${best_ours:-$ours}" 'BEGIN { print (a < b ? a : b) }')
  best_gpsdecode=$(awk -v a="$theirs" -v b="${best_gpsdecode:-$theirs}" 'BEGIN { print (a < b ? a : b) }')
done
awk -v ours="$best_ours" -v theirs="$best_gpsdecode" -v bytes="$bytes" -v rounds="$rounds" 'BEGIN {
  mib = bytes / 1048576
  printf "posreplay: %.3f s (%.1f MiB/s), gpsdecode: %.3f s (%.1f MiB/s), best of %d\n",
         ours, mib / ours, theirs, mib / theirs, rounds
  printf "ratio: posreplay decodes the same NMEA %.1f times as fast as gpsdecode (wall time)\n", theirs / ours
}'

NAV_BENCH_NMEA="$input" build/release/bench/positioning_bench --benchmark_min_time=3
