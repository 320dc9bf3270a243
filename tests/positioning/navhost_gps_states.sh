#!/usr/bin/env bash
# The GPS states a driver sees, through the desktop host on the Monaco demo
# map (headless, virtual time, a copy of the demo data, no --start: the
# position is the receiver's). The pictures are left for a person to look
# at.
#   navhost_gps_states.sh <case> <navhost> <tracegen> <demo data folder> <source folder> <picture folder>
# Cases:
#   stops    a drive tracegen makes along Avenue Princesse Grace whose
#            stream stops after 40 s: mid-drive the map shows (not the main
#            menu asking for a start position) in colour; 20 s after the
#            stream stopped it shows as the same drive does whose receiver
#            reports no fix from 40 s on (void sentences): the map grey, no
#            speed, "GPS signal lost" for as long, the two pictures pixel
#            for pixel the same (the stream that stopped counted its loss
#            from the silence's first no-fix, 3 s after the last fix: 30 s
#            where the void sentences gave 35 s).
#   garbage  a drive at 50 km/h (31 mph) under line noise (bytes inserted
#            and lost, a checksum that damage leaves matching now and then):
#            the navigator runs to the end of it, and every fix the
#            environment takes has a speed of 50 km/h within 8.
set -u
. "$(dirname "$0")/../host/navhost_lib.sh"
case_name=$1 navhost=$2 tracegen=$3 data=$4 source=$5 pictures=$6
work_folder
mkdir -p "$pictures" "$work/data" "$work/run"
demo_data_copy "$data" "$work/data"

# run <nmea> <frames> <picture> [--png-at ...]: the navigator on the drive.
run() {
  local nmea=$1 frames=$2 picture=$3
  shift 3
  rm -f "$work/accept.input"
  legal_warning_accepted "$work/accept.input"
  "$navhost" --headless --virtual-time --data "$work/data" --workdir "$work/run" --frames "$frames" --gps "$nmea" \
      --input "$work/accept.input" "$@" --png "$picture" >"$work/out" 2>"$work/err" || fail "exit $? on $(basename "$nmea") ($(tail -3 "$work/err"))"
  grep -q "navhost: $frames frames run" "$work/out" || fail "not every frame ran on $(basename "$nmea")"
}

case $case_name in
stops)
  "$tracegen" "$work/data/Monaco" --from 7.4335,43.7445 --to 7.4375,43.7475 --speed 40 --noise 5 --seed 7 \
      --out "$work/drive.nmea" >/dev/null || fail "tracegen failed"
  "$tracegen" "$work/data/Monaco" --from 7.4335,43.7445 --to 7.4375,43.7475 --speed 40 --noise 5 --seed 7 \
      --outage 40-98 --out "$work/void.nmea" >/dev/null || fail "tracegen failed"
  # The same drive, its stream stopping after the fix of 10:00:39.
  awk -F, '{ split($2, t, "."); if (t[1] < 100040) print }' "$work/drive.nmea" >"$work/stops.nmea"
  run "$work/stops.nmea" 1500 "$pictures/navhost-gps-stream-stopped.png" --png-at 750
  mv "$pictures/navhost-gps-stream-stopped-750.png" "$pictures/navhost-gps-live.png"
  rm -rf "$work/run" && mkdir -p "$work/run"
  run "$work/void.nmea" 1500 "$pictures/navhost-gps-void.png"
  PYTHONPATH="$source/tests/support" python3 - "$pictures/navhost-gps-live.png" \
      "$pictures/navhost-gps-stream-stopped.png" "$pictures/navhost-gps-void.png" <<'PY' || fail "the pictures"
import sys
from png_pixels import read
def green(pixel):
    # The map's land (greens) in the map area above the bars.
    return sum(1 for y in range(45, 210) for x in range(50, 430)
               if pixel(x, y)[1] > pixel(x, y)[0] + 15 and pixel(x, y)[1] > pixel(x, y)[2] + 15)
live, stopped, void = (read(p) for p in sys.argv[1:4])
counts = [green(p[2]) for p in (live, stopped, void)]
differ = [(x, y) for y in range(live[1]) for x in range(live[0]) if stopped[2](x, y) != void[2](x, y)]
same = sum(1 for x, y in differ if y < 215)
print('green map pixels: %d mid-drive, %d after the stream stopped, %d without a fix; %d map pixels differ, %d in the bars'
      % (counts[0], counts[1], counts[2], same, len(differ) - same))
assert counts[0] > 5000, 'mid-drive the map is not shown in colour (the start-position menu?)'
assert counts[1] < 100, 'the map stays in colour after the stream stopped'
assert same == 0, 'a stream that stopped does not show as a receiver without a fix'
assert not differ, 'the bars differ (the time since the signal was lost?) at x %d..%d' % (
    min(x for x, y in differ), max(x for x, y in differ))
PY
  echo "pictures: $pictures/navhost-gps-live.png $pictures/navhost-gps-stream-stopped.png $pictures/navhost-gps-void.png"
  ;;
garbage)
  "$tracegen" "$work/data/Monaco" --from 7.4335,43.7445 --to 7.4375,43.7475 --speed 50 --noise 5 --seed 7 \
      --out "$work/drive.nmea" >/dev/null || fail "tracegen failed"
  printf '[Positioning]\nTraceFixes=true\n' >"$work/run/DebugSettings.ini"
  # Two draws of the noise; without the mending, the first gave a fix of
  # 5,200,000 km/h and the second one of 600,000.
  for seed in 8 9; do
    python3 - "$work/drive.nmea" "$work/noisy.nmea" "$seed" <<'PY' || fail "no noise"
import sys
# Line noise from a fixed seed (a linear congruential generator): after a
# byte, with 1 % a burst of 1 to 20 random bytes, with 0.5 % the byte lost.
src, out, state = sys.argv[1], sys.argv[2], int(sys.argv[3])
def rnd():
    global state
    state = (state * 1103515245 + 12345) & 0x7fffffff
    return state / 2147483648.0
b = bytearray()
for c in open(src, 'rb').read():
    b.append(c)
    r = rnd()
    if r < 0.01:
        b += bytes(int(rnd() * 256) for _ in range(1 + int(rnd() * 20)))
    elif r < 0.015:
        b.pop()
open(out, 'wb').write(bytes(b))
PY
    # The drive's 79 s of fixes have all reached the environment by frame
    # 1600 (20 frames a second); the frames after its end add only fixes
    # without a signal, which the check leaves out.
    run "$work/noisy.nmea" 1700 "$pictures/navhost-gps-noise-$seed.png" --png-at 1200
    sed -n 's/^CGameEnvironment: fix //p' "$work/err" >"$work/fixes"
    # (The first fix is left out: when noise took its speed, there is no
    # motion yet to tell it.)
    awk -v seed="$seed" '$7 == 1 && n++ > 0 { if ($4 < 42 || $4 > 58) { bad++; print "seed " seed ": " $0 } }
        END { print "seed " seed ": " n " valid fixes, " bad + 0 " with a speed off 50 km/h by more than 8";
              exit (n >= 35 && bad == 0) ? 0 : 1 }' "$work/fixes" || fail "false speeds under line noise"
  done
  echo "pictures: $pictures/navhost-gps-noise-*-1200.png"
  ;;
*) fail "unknown case $case_name" ;;
esac
echo "PASS: $case_name"
