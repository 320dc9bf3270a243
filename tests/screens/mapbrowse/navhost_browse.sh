#!/usr/bin/env bash
# The map browser in navhost on the demo data, opened from the main menu's
# "Browse map" (page 11; the host's main-menu call presses its second item):
# a drag that the map follows, the scale bar at 3,500 m and 800 m, wheel
# steps, the zoom keys, the drag threshold at two screen sizes, a cursor key
# into the outer ninth, a tap that selects a Monaco street and a second that
# takes it away, the map menu, "navigate there" with a GPS drive, and the
# route test log, the zoom bar's buttons on either side. The browser writes
# its state lines after each input ([MapBrowse] DescribeState); the PNGs are
# left for a person to look at.
#   navhost_browse.sh <navhost> <tracegen> <demo data folder> <output folder>
set -u
# The coordinates' degree mark is a byte of the system's fonts, not UTF-8.
export LC_ALL=C
navhost=$1 tracegen=$2 data=$3 out=$4
work=$(mktemp -d)
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT; [ -n "${KEEP:-}" ] && echo "work: $work"
fail() { echo "FAIL: $*"; exit 1; }
mkdir -p "$out"
# The runs save settings, places and a route: on a copy of the demo data.
cp -a "$data" "$work/data" || fail "no copy of $data"
data=$work/data

# (Word 5 clear: the browser's first-use tutorial was seen before.)
# run <name> <size> <frames> <input text> [navhost options...]: the state
# blocks of the run go to $work/<name>/states, one line per block.
run() {
  local name=$1 size=$2 frames=$3 input=$4
  shift 4
  mkdir -p "$work/$name"
  [ -f "$work/$name/DebugSettings.ini" ] ||
    printf '[MainMenu]\nOpenAt=11\n[MapBrowse]\nDescribeState=true\nWord812=1\nWord673=1\nWord5=0\n' >"$work/$name/DebugSettings.ini"
  printf '%b' "$input" >"$work/$name/input"
  "$navhost" --headless --virtual-time --data "$data" --workdir "$work/$name" --size "$size" --frames "$frames" \
    --input "$work/$name/input" --png "$out/mapbrowse-$name.png" "$@" >"$work/$name/out" 2>"$work/$name/err" ||
    fail "$name: exit $? ($(tail -3 "$work/$name/err"))"
  grep -q "navhost: $frames frames run" "$work/$name/out" || fail "$name: no frames"
  awk '
    /^CMapBrowseGadget: state/ { if (block != "") print block; block = "state"; next }
    block != "" && /^(is_scale_displayed|street_name|lat|lon|zoom_level)=/ { block = block " " $0; next }
    block != "" && /^(centre|cursor|scale_bar)=/ { block = block " " $0; next }
    END { if (block != "") print block }' "$work/$name/err" >"$work/$name/states"
  [ -s "$work/$name/states" ] || fail "$name: the browser wrote no state (not opened?)"
}
field() { sed -n "s/.* $1=\([^ ]*\).*/\1/p"; }  # field <key>: the value in each state line
nth() { sed -n "$1p" "$work/$2/states"; }

# 1. Opened from the menu, zoomed to 10 level units ("3"), dragged 60 x 30.
run browse 480x272 130 '30 mainmenu\n60 key 51\n90 down 200 100\n91 move 220 110\n92 move 240 120\n93 move 260 130\n94 up 260 130\n'
grep -qxF "Adding gadget CMapBrowseGadget" "$work/browse/err" || fail "the browser was not built"
[ "$(nth 1 browse | field is_scale_displayed)" = "B=true" ] || fail "no scale box"
[ "$(nth 2 browse | field zoom_level)" = "I=10" ] || fail "key 3: $(nth 2 browse)"
before=$(nth 2 browse | field centre) after=$(tail -1 "$work/browse/states" | field centre)
dx=$(( ${after%,*} - ${before%,*} )) dy=$(( ${after#*,} - ${before#*,} ))
# By hand: 10 level units are 2.5 map units a pixel north-south and
# 2.5 / cos(43.74 degrees) = 3.46 east-west: -60 x 3.46 = -208, +30 x 2.5 = +75.
[ "$dx" -ge -210 ] && [ "$dx" -le -206 ] && [ "$dy" -ge 74 ] && [ "$dy" -le 76 ] || fail "the drag moved the centre $dx,$dy"
# The cursor's point in degrees and minutes: 742000, 4374000 are 7.42 and
# 43.74 degrees, 7 25.200' E and 43 44.400' N.
nth 1 browse | grep -q "lat=S=N 43.44\.400' lon=S=E  7.25\.200' " || fail "coordinates: $(nth 1 browse)"
echo "drag 60x30 at 10 level units: centre $before -> $after ($dx,$dy)"

# 2. The scale bar: wheel steps from 100 level units in to 69 (about 3.3 km
# across the box) and from 10 out to 16 (about 800 m).
run scale 480x272 200 '30 mainmenu\n60 key 53\n70 wheel -1\n75 wheel -1\n110 key 51\n120 wheel 1\n125 wheel 1\n130 wheel 1\n'
levels=$(field zoom_level <"$work/scale/states" | tr '\n' ' ')
grep -q "^I=100 I=100 I=83 I=69 I=10 I=12 I=14 I=16" <<<"$levels" || fail "wheel levels: $levels"
bar() { sed 's/.*scale_bar=//'; }  # the last field, with its blank
[ "$(sed -n 4p "$work/scale/states" | bar)" = "1|2|3 km" ] || fail "69 level units: $(sed -n 4p "$work/scale/states")"
[ "$(tail -1 "$work/scale/states" | bar)" = "500 m" ] || fail "16 level units: $(tail -1 "$work/scale/states")"
echo "scale bar: 69 level units \"$(sed -n 4p "$work/scale/states" | bar)\", 16 level units \"$(tail -1 "$work/scale/states" | bar)\""

# 3. Wheel steps at the closest scales: from 3 up to 4 and 5, then in: 4, 3,
# 2, 2, and out again to 3.
run wheel 480x272 160 '30 mainmenu\n60 key 50\n70 wheel 1\n75 wheel 1\n80 wheel -1\n85 wheel -1\n90 wheel -1\n95 wheel -1\n100 wheel 1\n'
levels=$(field zoom_level <"$work/wheel/states" | tail -8 | tr '\n' ' ')
[ "$levels" = "I=3 I=4 I=5 I=4 I=3 I=2 I=2 I=3 " ] || fail "wheel: $levels"
echo "wheel: $levels"

# 4. The zoom keys 1 to 9.
run keys 480x272 200 '30 mainmenu\n60 key 49\n70 key 50\n80 key 51\n90 key 52\n100 key 53\n110 key 54\n120 key 55\n130 key 56\n140 key 57\n'
levels=$(field zoom_level <"$work/keys/states" | tail -9 | tr '\n' ' ')
grep -q "^I=2 I=3 I=10 I=30 I=100 " <<<"$levels" || fail "keys: $levels"
echo "keys 1-9: $levels"

# 5. A drag of 7 pixels: a tap on 480 x 272 (the centre stays, a street is
# chosen), a pan on 320 x 240.
run tap7 480x272 110 '30 mainmenu\n60 key 51\n80 down 200 100\n81 move 207 100\n82 up 207 100\n'
[ "$(tail -1 "$work/tap7/states" | field centre)" = "$(nth 2 tap7 | field centre)" ] || fail "480x272: 7 px panned"
tail -1 "$work/tap7/states" | grep -q "street_name=" || fail "480x272: 7 px selected nothing"
run pan7 320x240 110 '30 mainmenu\n60 key 51\n80 down 150 100\n81 move 157 100\n82 up 157 100\n'
[ "$(tail -1 "$work/pan7/states" | field centre)" != "$(nth 2 pan7 | field centre)" ] || fail "320x240: 7 px did not pan"
echo "7 px: a tap on 480x272, a pan on 320x240"

# 6. The cursor moves an eighth of the map a key; the fourth step right
# reaches the outer ninth: the map scrolls and the cursor is back in the middle.
run ninth 480x272 130 '30 mainmenu\n60 key 51\n70 key 39\n75 key 39\n80 key 39\n85 key 39\n'
cursors=$(field cursor <"$work/ninth/states" | tail -4 | tr '\n' ' ')
[ "$cursors" = "300,116 360,116 420,116 240,116 " ] || fail "cursor: $cursors"
[ "$(tail -1 "$work/ninth/states" | field centre)" != "$(nth 2 ninth | field centre)" ] || fail "no scroll"
echo "cursor keys: $cursors"

# 7. Avenue Princesse Grace (the start position puts the view on it): a tap
# at the cursor (the middle of the map, which the zoom bar lies over) selects it, a second takes it away; then the map menu.
run select 480x272 150 '30 mainmenu\n60 key 51\n80 down 240 116\n81 up 240 116\n' --start 743224,4374591
tail -1 "$work/select/states" | grep -q "street_name=S=Avenue Princesse Grace" || fail "tap: $(tail -1 "$work/select/states")"
cp "$out/mapbrowse-select.png" "$out/mapbrowse-selected.png"
run deselect 480x272 150 '30 mainmenu\n60 key 51\n80 down 240 116\n81 up 240 116\n100 down 240 116\n101 up 240 116\n' \
  --start 743224,4374591
tail -1 "$work/deselect/states" | grep -q "street_name=" && fail "the second tap kept the street"
run menu 480x272 130 '30 mainmenu\n60 key 51\n80 down 240 116\n81 up 240 116\n100 key 65 shift\n' --start 743224,4374591
grep -qxF "Adding gadget CMapMenuGadget" "$work/menu/err" || fail "no map menu"
echo "select: $(tail -1 "$work/select/states" | sed 's/.*street_name=S=//; s/ lat=.*//')"

# 8. Navigate there: with a drive on the GPS (from the Place du Casino) the
# browser opens on the vehicle; three cursor steps east, the map menu there,
# and "Navigate there" (its first item) plans the route; the browser closes,
# and once the main menu it was opened from is left the driving view shows
# the route.
"$tracegen" "$data/Monaco" --from 742380,4373960 --to 742130,4373140 --speed 10 --noise 0 --seed 7 \
  --out "$work/drive.nmea" >/dev/null 2>&1 || fail "tracegen"
run navigate 480x272 360 '100 mainmenu\n130 key 51\n140 key 39\n145 key 39\n150 key 39\n170 key 65 shift\n190 key 49\n260 key 27\n' \
  --gps "$work/drive.nmea"
grep -qxF "Adding gadget CMapMenuGadget" "$work/navigate/err" || fail "navigate: no map menu"
echo "navigate: $out/mapbrowse-navigate.png"

# 9. The route test log: a pair along Avenue Princesse Grace and one out at
# sea: the header and 2,016 rows; "E" twice in a second on an empty list:
# two headers in one file.
mkdir -p "$work/routelog" "$work/routelog2"
printf '[MainMenu]\nOpenAt=11\n[MapBrowse]\nDescribeState=true\nRouteTestLog=true\nWord5=0\n' | tee "$work/routelog/DebugSettings.ini" \
  >"$work/routelog2/DebugSettings.ini"
printf '743133 4374420 743997 4375003\n743900 4370000 744200 4370100\n' >"$work/routelog/nodelist.txt"
: >"$work/routelog2/nodelist.txt"
run routelog 480x272 80 '30 mainmenu\n60 key 69 shift\n'
logs=("$work"/routelog/log*.log)
[ ${#logs[@]} -eq 1 ] && [ -f "${logs[0]}" ] || fail "no route test log"
header=$(head -1 "${logs[0]}")
[ "$header" = "$(printf 'ID\t starttime\t UTC starttime\t startnode\t startloc\t endloc\t airline distance[m]\t explored\t #exp\t comp.time[ms]\t travel time[s]\t length[m]\t nodes\t cost\t FRC1\t FRC2\t FRC3\t FRC4\t FRC5\t FRC6\t FRC7\t FRC8')" ] ||
  fail "header: $header"
rows=$(($(wc -l <"${logs[0]}") - 1))
[ "$rows" -eq 2016 ] || fail "rows: $rows"
run routelog2 480x272 80 '30 mainmenu\n60 key 69 shift\n60 key 69 shift\n'
logs=("$work"/routelog2/log*.log)
[ ${#logs[@]} -eq 1 ] || fail "two presses in a second made ${#logs[@]} logs"
[ "$(grep -c '^ID' "${logs[0]}")" -eq 2 ] || fail "two presses: $(wc -l <"${logs[0]}") lines"
echo "route test log: $(basename "${logs[0]}"), header and $rows rows; twice in a second: two headers in one file"
# 10. The zoom bar over the map's right side (model 29's panel): at 100
# level units a tap on its out button ("-", at the top) is a step out, one
# on its in button ("+", at the bottom) a step in; the out button held for
# three seconds steps at once, then after a second every third of a second.
# Left-handed (word 675) the bar is on the left: the same taps there.
run zoombar 480x272 200 '30 mainmenu\n60 key 53\n80 down 470 18\n81 up 470 18\n100 down 470 212\n101 up 470 212\n120 down 470 18\n180 up 470 18\n'
levels=$(field zoom_level <"$work/zoombar/states" | uniq | tr '\n' ' ')
[ "$levels" = "I=100 I=107 I=98 I=107 I=111 I=118 I=129 I=138 I=151 " ] || fail "zoom bar: $levels"
mkdir -p "$work/zoombar-left"
printf '[MainMenu]\nOpenAt=11\n[MapBrowse]\nDescribeState=true\nWord5=0\nWord675=1\n' >"$work/zoombar-left/DebugSettings.ini"
run zoombar-left 480x272 120 '30 mainmenu\n60 key 53\n80 down 10 18\n81 up 10 18\n100 down 10 212\n101 up 10 212\n'
levels=$(field zoom_level <"$work/zoombar-left/states" | uniq | tr '\n' ' ')
[ "$levels" = "I=100 I=107 I=98 " ] || fail "zoom bar on the left: $levels"
echo "zoom bar: out, in, held out: $(field zoom_level <"$work/zoombar/states" | uniq | tr '\n' ' ')"
echo "pictures in $out/mapbrowse-*.png"
