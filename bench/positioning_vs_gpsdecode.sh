#!/usr/bin/env bash
# The positioning benchmark beside gpsd's own decoder (gpsdecode, Debian's
# gpsd-tools) over the same 50 MB of NMEA text, on this machine.
#   bench/positioning_vs_gpsdecode.sh
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v gpsdecode >/dev/null; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  $sudo apt-get update
  # gpsdecode comes with gpsd-tools or, in Debian 12, with gpsd-clients.
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends gpsd-tools
  command -v gpsdecode >/dev/null || DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends gpsd-clients
fi
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j2 --target positioning_bench

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
input="$work/input.nmea"
# The largest receiver log, its sentences repeated to 50 MB.
log=../shared/data/nmea/quectel-l76k-nmea.log
grep '^\$' "$log" > "$work/one.nmea"
while [ "$(stat -c %s "$input" 2>/dev/null || echo 0)" -lt $((50 * 1024 * 1024)) ]; do
  cat "$work/one.nmea" >> "$input"
done
bytes=$(stat -c %s "$input")
echo "Input: $bytes bytes of NMEA"

NAV_BENCH_NMEA="$input" build/release/bench/positioning_bench --benchmark_min_time=3

best=""
for run in 1 2 3; do
  start=$(date +%s.%N)
  gpsdecode < "$input" > /dev/null
  end=$(date +%s.%N)
  seconds=$(echo "$end - $start" | bc -l)
  if [ -z "$best" ] || [ "$(echo "$seconds < $best" | bc -l)" = 1 ]; then best=$seconds; fi
done
echo "gpsdecode: $(echo "$bytes / 1048576 / $best" | bc -l | cut -c1-6) MB/s (best of 3 runs, $best s)"
