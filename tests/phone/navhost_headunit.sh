#!/usr/bin/env bash
# The car-stereo link in the desktop host on the demo map, with the
# stand-in head unit (tools/headunitpeer) on a UNIX socket that the debug
# settings name for the paired hi-fi unit's serial port: the manager starts
# at the start, the unit calls once and is connected, subscribes to the
# headlight state and reports it; with the night colours following the
# headlights, lights on switch the driving view to the night colours and
# lights off keep the day colours (the two pictures are left to look at).
#   navhost_headunit.sh <navhost> <demosettings> <demo data folder> <source folder> <output folder>
set -u
. "$(dirname "$0")/../host/navhost_lib.sh"
navhost=$1 demosettings=$2 data=$3 src=$4 out=$5
work_folder
mkdir -p "$out"

# run NAME LIGHTS: the host with a unit that reports its headlights as
# LIGHTS (1 on, 0 off); the unit's log in $work/NAME/unit.log.
run() {
  local name=$1 lights=$2
  local dir=$work/$name
  mkdir -p "$dir/data" "$dir/run"
  demo_data_copy "$data" "$dir/data"
  cat >"$dir/unit.json" <<JSON
{"steps": [
  {"connection": 1, "timeout": 120},
  {"send": "ATD*PELMAR,100"}, {"wait": "^CONNECT,101$"},
  {"send": "AT+CSERVICE=0002"}, {"wait": "^OK$"},
  {"send": "AT+CSERVICE=0003"}, {"wait": "^OK$"},
  {"send": "AT+CSERVICE=0007"}, {"wait": "^OK$"},
  {"send": "AT+CVALUE=0002,$lights"}]}
JSON
  python3 "$src/tools/headunitpeer/headunitpeer.py" --unix "$dir/unit.sock" --scenario "$dir/unit.json" \
      --log "$dir/unit.log" >"$dir/unit.out" </dev/null &
  local unit=$!
  peer=$unit
  for i in $(seq 100); do [ -S "$dir/unit.sock" ] && break; sleep 0.1; done
  [ -S "$dir/unit.sock" ] || fail "$name: the stand-in head unit did not listen"
  (cd "$dir/run" && "$demosettings" "$dir/data" --hifi 00:11:22:33:44:55 1 378=1 386=0 800=70 \
      >"$dir/settings.out" 2>&1) || fail "$name: demosettings ($(tail -3 "$dir/settings.out"))"
  printf '[BluetoothLinks]\n001122334455_1="unix:%s"\n' "$dir/unit.sock" >"$dir/run/DebugSettings.ini"
  # The safety notice accepted first.
  printf '0 down 460 260\n0 up 460 260\n' >"$dir/input"
  timeout 600 "$navhost" --headless --virtual-time --data "$dir/data" --workdir "$dir/run" --frames 400 --start 742000,4373500 --input "$dir/input" \
      --png "$out/headunit-lights-$name.png" >"$dir/out" 2>"$dir/err" || fail "$name: navhost exit $? ($(tail -5 "$dir/err"))"
  kill "$unit" 2>/dev/null
  wait "$unit" 2>/dev/null
  peer=
  grep -aq '^headunit: starting the car-stereo link$' "$dir/err" || fail "$name: the car-stereo link was not started"
  grep -aq '^headunit: unit connected (version 100)$' "$dir/err" || fail "$name: no unit connected ($(grep -a headunit "$dir/err" | tail -4))"
  grep -aq '^<< CONNECT,101$' "$dir/unit.log" || fail "$name: the unit got no CONNECT: $(head -5 "$dir/unit.log")"
  [ "$(grep -ac '^<< OK$' "$dir/unit.log")" = 3 ] || fail "$name: the subscriptions were not all answered: $(cat "$dir/unit.log")"
  # The navigator hangs the unit up at its end.
  grep -aq '^<< ATH,002$' "$dir/unit.log" || fail "$name: the unit was not hung up at the end: $(tail -3 "$dir/unit.log")"
}

run on 1
grep -aq '^headunit: headlights on$' "$work/on/err" || fail "lights on: not reported"
run off 0

# Night colours are darker: the picture's mean brightness tells the two
# apart (the same driving view, day against night colours).
PYTHONPATH="$src/tests/support" python3 - "$out/headunit-lights-on.png" "$out/headunit-lights-off.png" <<'PY' || fail "the night colours did not follow the unit's headlights"
import sys
from png_pixels import read
def brightness(path):
    width, height, pixel = read(path)
    return sum(sum(pixel(x, y)) for y in range(height) for x in range(width)) / (width * height * 3)
on, off = brightness(sys.argv[1]), brightness(sys.argv[2])
print('mean brightness: headlights on %.1f, off %.1f' % (on, off))
sys.exit(0 if on < off * 0.8 else 'the lights-on picture is not darker')
PY
echo "the head unit connected at the start, subscribed and reported its headlights; on switched the night colours, off kept the day colours"
