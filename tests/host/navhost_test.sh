#!/usr/bin/env bash
# navhost as a host process: loads libnavigator.so with dlopen, starts it on
# the demo data and runs frames.
#   navhost_test.sh <case> <navhost> <demo data folder>
set -u
case_name=$1 navhost=$2 data=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A copy of the demo data: what a run writes (map settings, stored places,
# a saved route) stays out of the folder the other tests start from.
cp -r "$data" "$work/demo-data" || { echo "FAIL: cannot copy $data"; exit 1; }
data=$work/demo-data
fail() { echo "FAIL: $*"; exit 1; }

png_size() {  # prints "W H" of a PNG file
  python3 - "$1" <<'PY'
import struct, sys
b = open(sys.argv[1], 'rb').read(24)
assert b[:8] == b'\x89PNG\r\n\x1a\n', 'not a PNG'
print(*struct.unpack('>II', b[16:24]))
PY
}

case "$case_name" in
headless)
  cat > "$work/input.txt" <<'IN'
# frame kind arguments
0 key 40
2 char 233
3 down 10 10
4 move 20 20
5 up 20 20
6 wheel -1
7 command PING|
7 command PONG|
8 command PANG|
9 keydown 65 shift
9 keyup 65 shift
IN
  out=$("$navhost" --headless --virtual-time --data "$data" --workdir "$work" --size 320x240 \
        --frames 20 --input "$work/input.txt" --png "$work/screen.png" 2>"$work/err") ||
    fail "exit $? ($(cat "$work/err"))"
  echo "$out"
  grep -q "20 frames run; the screen is in $work/screen.png (320x240)" <<<"$out" || fail "no report of the PNG"
  [ "$(png_size "$work/screen.png")" = "320 240" ] || fail "PNG size $(png_size "$work/screen.png")"
  # The second command came before a frame delivered the first one; the
  # frames answer the first and the third.
  grep -q "command reply: Busy" "$work/err" || fail "no Busy answer"
  [ "$(grep -c "command reply:" "$work/err")" = 3 ] || fail "not three command replies"
  # Pictures of frames named in any order, one of them twice: each after
  # its frame, in the frames' order, the one named twice written twice; a
  # frame past the run's end is never pictured.
  out=$("$navhost" --headless --virtual-time --data "$data" --workdir "$work" --frames 20 --input "$work/input.txt" \
        --png "$work/at.png" --png-at 12,5,12,30,1 2>"$work/err") || fail "exit $? with --png-at ($(cat "$work/err"))"
  [ "$(grep '^navhost: frame' <<<"$out" | sed "s#$work/##")" = "$(printf 'navhost: frame %s\n' \
      '1 is in at-1.png' '5 is in at-5.png' '12 is in at-12.png' '12 is in at-12.png')" ] ||
    fail "--png-at 12,5,12,30,1: $(grep '^navhost: frame' <<<"$out")"
  [ "$(cd "$work" && echo at*.png)" = "at-1.png at-12.png at-5.png at.png" ] || fail "pictures: $(cd "$work" && echo at*.png)"
  # Each picture is its frame's: that of frame 12 is the screen a run of 12
  # frames ends on, pixel for pixel.
  "$navhost" --headless --virtual-time --data "$data" --workdir "$work" --frames 12 --input "$work/input.txt" \
      --png "$work/twelve.png" >/dev/null 2>"$work/err" || fail "exit $? on 12 frames ($(cat "$work/err"))"
  PYTHONPATH="$(dirname "$0")/../support" python3 - "$work/at-12.png" "$work/twelve.png" <<'PY' ||
import sys
from png_pixels import read
def pixels(path):
    w, h, pixel = read(path)
    return w, h, [pixel(x, y) for y in range(h) for x in range(w)]
at12, twelve = (pixels(p) for p in sys.argv[1:3])
assert at12 == twelve, 'the picture of frame 12 is not the screen a 12-frame run ends on'
PY
    fail "the pictures of the frames named"
  # A wait holds the events after it until its file exists: with the file
  # there they come, without it the run ends with none of them fed (the
  # frames run all the same).
  touch "$work/go"
  for wait_for in go absent; do
    printf '2 wait %s\n3 command PING|\n5 wait %s\n6 command PONG|\n' "$work/go" "$work/$wait_for" >"$work/wait.txt"
    out=$("$navhost" --headless --virtual-time --data "$data" --workdir "$work" --frames 20 --input "$work/wait.txt" \
          --png "$work/wait.png" 2>"$work/err") || fail "exit $? with waits ($(cat "$work/err"))"
    grep -q "20 frames run" <<<"$out" || fail "waiting for $wait_for: not 20 frames"
    replies=$(grep -c "command reply:" "$work/err")
    want=$([ $wait_for = go ] && echo 2 || echo 1)
    [ "$replies" = "$want" ] || fail "waiting for $wait_for: $replies command replies, not $want"
  done
  # An end stops the run before its frame, and moves with the events a
  # wait held: the file made while the frames run (the host says at which
  # frame the wait was over), the run ends as far past it as written.
  printf '2 wait %s\n3 command PING|\n9 end\n' "$work/go" >"$work/end.txt"
  out=$("$navhost" --headless --virtual-time --data "$data" --workdir "$work" --frames 20 --input "$work/end.txt" \
        --png "$work/end.png" 2>"$work/err") || fail "exit $? with an end ($(cat "$work/err"))"
  grep -q "navhost: 9 frames run" <<<"$out" || fail "an end at 9: $(grep 'frames run' <<<"$out")"
  grep -q "navhost: the wait for $work/go is over at frame 2\$" <<<"$out" || fail "the wait's end: $out"
  rm -f "$work/later"
  printf '2 wait %s\n3 command PING|\n9 end\n' "$work/later" >"$work/end.txt"
  rm -f "$work/end-6.png"
  ( until [ -e "$work/end-6.png" ]; do sleep 0.05; done; touch "$work/later" ) &
  out=$("$navhost" --headless --virtual-time --data "$data" --workdir "$work" --frames 100000000 \
        --input "$work/end.txt" --png "$work/end.png" --png-at 6 2>"$work/err") || fail "exit $? with a held end ($(cat "$work/err"))"
  wait
  over=$(sed -n "s|^navhost: the wait for $work/later is over at frame \([0-9]*\)$|\1|p" <<<"$out")
  [ -n "$over" ] && [ "$over" -ge 6 ] || fail "the held wait: $out"
  grep -q "navhost: $((over + 7)) frames run" <<<"$out" || fail "a held end: over at $over, $(grep 'frames run' <<<"$out")"
  [ "$(grep -c "command reply:" "$work/err")" = 1 ] || fail "a held end: the command's reply"
  # A picture event is the screen --png-at gives for its frame, byte for
  # byte, and moves with the events a wait held: 3 frames after the wait.
  printf '12 picture %s\n' "$work/event-12.png" >"$work/picture.txt"
  out=$("$navhost" --headless --virtual-time --data "$data" --workdir "$work" --frames 20 --input "$work/picture.txt" \
        --png "$work/both.png" --png-at 12 2>"$work/err") || fail "exit $? with a picture ($(cat "$work/err"))"
  cmp -s "$work/event-12.png" "$work/both-12.png" || fail "the picture event is not the picture of frame 12"
  grep -q "^navhost: frame 12 is in $work/event-12.png\$" <<<"$out" || fail "the picture event: $out"
  rm -f "$work/later" "$work/end-6.png"
  printf '2 wait %s\n5 picture %s\n9 end\n' "$work/later" "$work/held.png" >"$work/picture.txt"
  ( until [ -e "$work/end-6.png" ]; do sleep 0.05; done; touch "$work/later" ) &
  out=$("$navhost" --headless --virtual-time --data "$data" --workdir "$work" --frames 100000000 \
        --input "$work/picture.txt" --png "$work/end.png" --png-at 6 2>"$work/err") ||
    fail "exit $? with a held picture ($(cat "$work/err"))"
  wait
  over=$(sed -n "s|^navhost: the wait for $work/later is over at frame \([0-9]*\)$|\1|p" <<<"$out")
  [ -n "$over" ] && [ "$over" -ge 6 ] || fail "the picture's wait: $out"
  grep -q "^navhost: frame $((over + 3)) is in $work/held.png\$" <<<"$out" || fail "a held picture: over at $over, $out"
  [ -s "$work/held.png" ] || fail "no held picture"
  ;;
missing-pack)
  mkdir -p "$work/user"
  cp "$data"/data_ra.chk "$data"/data_ts.chk "$data"/data_sp.chk "$work/user/"
  "$navhost" --headless --virtual-time --data "$data" --user "$work/user" --workdir "$work" \
      --png "$work/screen.png" >"$work/out" 2>"$work/err"
  status=$?
  cat "$work/err"
  [ $status -eq 2 ] || fail "exit $status, not 2"
  grep -q '"data.chk"' "$work/err" || fail "the message does not name data.chk"
  [ ! -e "$work/screen.png" ] || fail "a PNG was written"
  ;;
window)
  out=$(SDL_VIDEODRIVER=dummy "$navhost" --virtual-time --data "$data" --workdir "$work" --frames 60 \
        --png "$work/window.png" 2>"$work/err") || fail "exit $? ($(cat "$work/err"))"
  echo "$out"
  grep -q "60 frames shown" <<<"$out" || fail "not 60 frames"
  [ "$(png_size "$work/window.png")" = "480 272" ] || fail "PNG size"
  ;;
bad-input)
  echo "3 jump 4" > "$work/input.txt"
  "$navhost" --headless --data "$data" --input "$work/input.txt" 2>"$work/err"
  status=$?
  cat "$work/err"
  [ $status -eq 1 ] || fail "exit $status, not 1"
  grep -q 'line 1: unknown event kind "jump"' "$work/err" || fail "no line in the message"
  printf '0 key 40\n3 wait\n' > "$work/input.txt"
  "$navhost" --headless --data "$data" --input "$work/input.txt" 2>"$work/err"
  status=$?
  [ $status -eq 1 ] || fail "a wait without a file: exit $status, not 1"
  grep -q 'line 2: bad arguments for wait' "$work/err" || fail "a wait without a file: $(cat "$work/err")"
  # A picture that cannot be written ends the run as a failure.
  printf '3 picture %s\n' "$work/no-such-folder/x.png" > "$work/input.txt"
  "$navhost" --headless --virtual-time --data "$data" --workdir "$work" --frames 10 --input "$work/input.txt" \
      --png "$work/x.png" >"$work/out" 2>"$work/err"
  status=$?
  [ $status -eq 1 ] || fail "an unwritable picture: exit $status, not 1"
  grep -q "cannot write $work/no-such-folder/x.png" "$work/err" || fail "an unwritable picture: $(cat "$work/err")"
  # A screen the library cannot draw is refused before it starts.
  "$navhost" --headless --data "$data" --size 2048x272 2>"$work/err"
  status=$?
  cat "$work/err"
  [ $status -eq 1 ] || fail "--size 2048x272: exit $status, not 1"
  grep -q 'each 1 to 2047' "$work/err" || fail "--size 2048x272: no limit in the message"
  ;;
demo-map)
  # The demo data holds the Monaco map compiled by mapc and records it as the
  # map open last ("CurrentMap.dat" naming its folder as a device path: a
  # 32-bit length, the text and its NUL), so that a first start opens it.
  [ -e "$data/Monaco/Monaco.pna" ] || fail "the demo data has no Monaco map"
  [ -s "$data/CurrentMap.dat" ] || fail "the demo data records no map to open"
  cp -r "$data" "$work/data"
  rm -f "$work/data/Monaco/mapsettings.cfg"
  recorded=$(python3 - "$work/data/CurrentMap.dat" <<'PY'
import struct, sys
b = open(sys.argv[1], 'rb').read()
n, = struct.unpack('<I', b[:4])
print(b[4:4 + n].rstrip(b'\0').decode('ascii'), len(b) == 4 + n)
PY
)
  [ "$recorded" = "/mnt/sdcard/Monaco/ True" ] || fail "CurrentMap.dat records \"$recorded\""
  marker=$(od -An -c "$work/data/CurrentMap.dat")
  "$navhost" --headless --virtual-time --data "$work/data" --workdir "$work" --frames 5 \
      --png "$work/screen.png" >"$work/out" 2>"$work/err" || fail "exit $? ($(cat "$work/err"))"
  # Start-up opened the map: the per-map settings were saved into its folder
  # when the navigator stopped, and the load recorded the same folder.
  [ -s "$work/data/Monaco/mapsettings.cfg" ] || fail "the demo map was not opened"
  [ "$(od -An -c "$work/data/CurrentMap.dat")" = "$marker" ] || fail "CurrentMap.dat changed"
  # Without the record a start opens no map.
  rm -rf "$work/data2" && cp -r "$data" "$work/data2" && rm -f "$work/data2/CurrentMap.dat" "$work/data2/Monaco/mapsettings.cfg"
  "$navhost" --headless --virtual-time --data "$work/data2" --workdir "$work" --frames 2 \
      --png "$work/screen2.png" >/dev/null 2>&1 || fail "second run failed"
  [ ! -e "$work/data2/Monaco/mapsettings.cfg" ] || fail "a map opened without a recorded one"
  ;;
gps)
  # A GPS log replayed at its recorded pace: every fix handed to the
  # environment (traced by the debug setting) is the fix posreplay prints.
  posreplay=$4 log=$5
  printf '[Positioning]\nTraceFixes=true\n' > "$work/DebugSettings.ini"
  "$navhost" --headless --virtual-time --data "$data" --workdir "$work" --frames 300 --gps "$log" \
      --png "$work/screen.png" >"$work/out" 2>"$work/err" || fail "exit $? ($(cat "$work/err"))"
  sed -n 's/^CGameEnvironment: fix //p' "$work/err" > "$work/environment.txt"
  "$posreplay" "$log" > "$work/replay.txt" 2>/dev/null || fail "posreplay failed"
  n=$(wc -l < "$work/environment.txt")
  [ "$n" -ge 5 ] || fail "only $n fixes reached the environment"
  head -n "$n" "$work/replay.txt" | diff - "$work/environment.txt" || fail "the environment's fixes are not the log's"
  echo "$n fixes reached the environment"
  # A receiver that cannot be opened is reported; the navigator runs on.
  "$navhost" --headless --virtual-time --data "$data" --workdir "$work" --frames 3 --gps /dev/no-such-receiver \
      --png "$work/screen.png" >/dev/null 2>"$work/err2" || fail "exit $? with a missing receiver"
  grep -q 'cannot open the receiver /dev/no-such-receiver' "$work/err2" || fail "no message about the receiver"
  ;;
images)
  # The generated images: the main pack's image groups, an icon pack for
  # each screen size and variant and the junction pictures are in the demo
  # data, and the navigator starts on them at each screen size.
  packdump=$4
  for size in s m l; do
    for pack in data_i${size}1.chk data_i${size}2.chk data_li${size}.chk; do
      [ -s "$data/$pack" ] || fail "the demo data has no $pack"
    done
  done
  "$packdump" "$data/data_im1.chk" > "$work/icons.txt" || fail "packdump failed"
  grep -q '^groups 59$' "$work/icons.txt" || fail "the icon pack has not 59 groups"
  "$packdump" "$data/data.chk" > "$work/main.txt" || fail "packdump failed on data.chk"
  grep -q '^groups 446$' "$work/main.txt" || fail "the main pack has not 446 groups"
  grep -A2 '^group 185 ' "$work/main.txt" | grep -q 'item 0 sprite 24x16 16-bit run-length' || fail "no road shield"
  for size in 320x240 480x272 800x480; do
    "$navhost" --headless --virtual-time --data "$data" --workdir "$work" --size "$size" --frames 5 \
        --png "$work/screen.png" >"$work/out" 2>"$work/err" || fail "exit $? at $size ($(cat "$work/err"))"
  done
  ;;
*) fail "unknown case $case_name" ;;
esac
echo "PASS: $case_name"
