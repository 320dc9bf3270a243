#!/usr/bin/env bash
# The music player in navhost on a copy of the demo data (its library of
# four tones): the music menu from the main menu's music item, its items
# dimmed while the library loads and available at 100 without reopening,
# each with the picture of what it stands for; the list of all songs,
# narrowed by typing; the playlists by name (the ".pla" file without its
# extension); a song started from the list and the now-playing screen with
# its title and progress, NEXT, NEXT held for 2 s then released (a seek, no
# skip), pause; the map's right key moving on to the next song (and saying
# that no track plays while none is open), music resume on the map after
# the pause; Multimedia while it plays; the sound it played captured as a
# WAV. Then the same menu on the stand-in iPod (tools/ipodpeer) through
# the main menu's iPod item and the connection wait, a song of it with its
# progress moving, an audio book, and the music button on the map for the
# iPod. PNGs kept in the output folder.
#   navhost_music.sh <navhost> <demo data folder> <source folder> <output folder>
set -u
. "$(dirname "$0")/../../host/navhost_lib.sh"
navhost=$1 data=$2 src=$3 out=$4
mkdir -p "$out"
work_folder
nav=
trap 'kill ${nav:-} 2>/dev/null; navhost_cleanup' EXIT

settings_mp3='[MainMenu]\nOpenAt=98\nTestPage=19540_19777\n[UserInterface]\nDescribeScreens=true\n[Features]\nMP3=true\n'
run() {  # <name> <debug settings> <frames> <events...>
  local name=$1 settings=$2 frames=$3
  shift 3
  mkdir -p "$work/$name"
  demo_data_copy "$data" "$work/$name/data"
  if [ -n "${prepare:-}" ]; then "$prepare" "$work/$name/data"; fi
  printf '%b' "$settings" >"$work/$name/data/DebugSettings.ini"
  # Every start shows the legal warning (up from the first frame): it is
  # accepted at frame 1, and the script's events come 3 frames later.
  printf '%s\n' "$@" | awk '{ $1 += 3; print }' >"$work/$name/input"
  legal_warning_accepted "$work/$name/input" 480x272 1
  frames=$((frames + 3))
  if [ -n "${awaited:-}" ]; then
    awaited_run "$name" "$frames"
  elif [ -n "${ready:-}" ]; then
    held_run "$name" "$frames"
  else
    NAV_AUDIO=sink NAV_AUDIO_CAPTURE="$work/$name/voice.wav" NAV_AUDIO_MUSIC_CAPTURE="$work/$name/capture.wav" \
      "$navhost" --headless --virtual-time --data "$work/$name/data" --workdir "$work/$name/data" --frames "$frames" \
      --input "$work/$name/input" --png "$out/music-$name.png" >"$work/$name/out" 2>"$work/$name/err" ||
      fail "$name: exit $? ($(tail -3 "$work/$name/err"))"
    grep -q "navhost: $frames frames run" "$work/$name/out" || fail "$name: not every frame ran"
  fi
  [ -s "$out/music-$name.png" ] || fail "$name: no picture"
}
# awaited_run NAME FRAMES: a run with a stand-in that answers in real time
# while the navigator runs on its virtual clock, so that how many frames its
# answers take depends on the machine's load. The run goes past its events
# (at least FRAMES frames, the picture of that frame its mark) until the
# function named in $awaited holds for a copy of its output (what the run's
# checks look for), two minutes of real time at most, and is then stopped
# through the command interface. With $ready naming functions too, the
# file "ready-<function>" of the run's folder is made once that function
# holds for the output so far, each in turn (make_ready): an input line
# "<frame> wait <that file>" holds the events after it until then (a key
# or a tap on what the stand-in's answers make).
make_ready() {
  local name=$1 r
  for r in ${ready:-}; do
    [ -e "$work/$name/ready-$r" ] && continue
    cp "$work/$name/err" "$work/$name/seen/err"
    "$r" "$work/$name/seen" && touch "$work/$name/ready-$r"
    return
  done
}
awaited_run() {
  local name=$1 frames=$2 i reached=1
  printf 'SDK=true\n' >>"$work/$name/data/DebugSettings.ini"
  NAV_AUDIO=sink NAV_AUDIO_CAPTURE="$work/$name/voice.wav" NAV_AUDIO_MUSIC_CAPTURE="$work/$name/capture.wav" \
    "$navhost" --headless --virtual-time --data "$work/$name/data" --workdir "$work/$name/data" --frames 100000000 \
    --input "$work/$name/input" --png "$out/music-$name.png" --png-at "$frames" >"$work/$name/out" 2>"$work/$name/err" &
  nav=$!
  mkdir -p "$work/$name/seen"
  for i in $(seq 1200); do
    make_ready "$name"
    if [ -e "$out/music-$name-$frames.png" ]; then
      cp "$work/$name/err" "$work/$name/seen/err"
      "$awaited" "$work/$name/seen" && { reached=0; break; }
    fi
    kill -0 "$nav" 2>/dev/null || break
    sleep 0.1
  done
  stop_navhost "$nav" "$work/$name/data" "$src" || fail "$name: exit $? ($(tail -3 "$work/$name/err"))"
  nav=
  rm -f "$out/music-$name-$frames.png"
  # The checks read what showed when the wait ended: the screens go on
  # (a menu left alone closes) while the stop request travels.
  mv "$work/$name/err" "$work/$name/err.whole"
  mv "$work/$name/seen/err" "$work/$name/err"
  grep -q "navhost: frame $frames is in" "$work/$name/out" || fail "$name: frame $frames never ran"
  [ $reached = 0 ] || echo "$name: what the checks wait for did not come within two minutes"
}
# held_run NAME FRAMES: a run of FRAMES frames whose events wait for the
# stand-in's answers ($ready, as in awaited_run): its end is an input event
# too, which moves with the events the waits held, so that the run goes as
# many frames past them as written (what it shows at its end is the
# navigator's own screens, which close when left alone).
held_run() {
  local name=$1 frames=$2 i over at
  printf '%s end\n' "$frames" >>"$work/$name/input"
  mkdir -p "$work/$name/seen"
  NAV_AUDIO=sink NAV_AUDIO_CAPTURE="$work/$name/voice.wav" NAV_AUDIO_MUSIC_CAPTURE="$work/$name/capture.wav" \
    "$navhost" --headless --virtual-time --data "$work/$name/data" --workdir "$work/$name/data" --frames 100000000 \
    --input "$work/$name/input" --png "$out/music-$name.png" >"$work/$name/out" 2>"$work/$name/err" &
  nav=$!
  for i in $(seq 1200); do
    kill -0 "$nav" 2>/dev/null || break
    make_ready "$name"
    sleep 0.1
  done
  if kill -0 "$nav" 2>/dev/null; then
    kill "$nav"
    fail "$name: the stand-in's answers did not come within two minutes ($(ls "$work/$name" | grep '^ready-' | tr '\n' ' '))"
  fi
  wait "$nav" || fail "$name: exit $? ($(tail -3 "$work/$name/err"))"
  nav=
  # The end moved as far as the last wait held the events.
  over=$(sed -n 's/^navhost: the wait for .* is over at frame \([0-9]*\)$/\1/p' "$work/$name/out" | tail -1)
  at=$(awk '$2 == "wait" && $1 > f { f = $1 } END { print f }' "$work/$name/input")
  [ -n "$over" ] || fail "$name: a wait was never over"
  grep -q "navhost: $((frames + over - at)) frames run" "$work/$name/out" || fail "$name: not every frame ran"
}
# The last description of the shown screen.
last() { awk '/^screen description:$/ { d = "" } { d = d $0 "\n" } END { printf "%s", d }' "$1" | tr -d '\0'; }
# Whether an icon item's state in a description is enabled: "<text> <true|false>" each.
items() { awk '/^text=S=/ { t = substr($0, 8) } /^command=I=/ { c = 1 } c && /^is_enabled=B=/ { print t " " substr($0, 14); c = 0 }' | tr '\n' '|'; }

# The menu while the library loads: every item dimmed, the progress shown.
run loading "$settings_mp3" 4 "0 mainmenu"
grep -aq 'Adding gadget CMenuMP3' "$work/loading/err" || fail "loading: no music menu"
first=$(awk '/^GADGET_PROPERTIES=T=name=S=CMenuMP3$/ { on = 1; d = "" } on { d = d $0 "\n" } on && /^screen description end$/ { printf "%s", d; exit }' "$work/loading/err" | items)
[ "$first" = "Playlist false|Artist false|Album false|Title false|Genre false|Audio books false|" ] ||
  fail "loading: $first"
grep -aq '^flash_msg=S=Building the music library ([0-9]*%): ' "$work/loading/err" || fail "loading: no progress text"

# Loaded: the items are available in the same menu, the audio books stay dimmed (none in the library).
run menu "$settings_mp3" 40 "0 mainmenu"
[ "$(grep -a -c 'Adding gadget CMenuMP3' "$work/menu/err")" = 1 ] || fail "menu: the menu was opened again"
# The heading says there are no songs only while none is found: with songs
# counted while the library loads, it names the source.
both=$(awk '/^screen description:$/ { f = ""; t = "" } /^flash_msg=S=Building/ { f = $0 } /^title=S=/ { t = substr($0, 9) }
            /^screen description end$/ && f != "" { print (f ~ /: 0 songs/ ? "none" : "some") " " t }' "$work/menu/err" | sort -u | tr '\n' '|')
[ "$both" = "none No songs found|some Jukebox|" ] || fail "menu: headings while loading: $both"
loaded=$(last "$work/menu/err" | items)
[ "$loaded" = "Playlist true|Artist true|Album true|Title true|Genre true|Audio books false|" ] || fail "menu: $loaded"
# Each item's picture is drawn for what it stands for, not a spare numbered
# tile of the image set (a driver read "Album 0" as a count): the motif the
# image catalogue draws for the picture the item asks for; likewise the
# pictures of the list rows (460/7 to 460/13).
catalogued() {  # <group>/<item>: the motif the catalogue draws for that picture
  awk -v g="${1%/*}" -v i="${1#*/}" '$1 == "icons" && $2 == g {
      n = split($3, r, ",")
      for (k = 1; k <= n; ++k) { split(r[k], b, "-"); if (i + 0 >= b[1] + 0 && i + 0 <= (b[2] == "" ? b[1] : b[2]) + 0) print $8 } }' \
    "$src/graphics/assets/catalogue.txt"
}
pictures=$(last "$work/menu/err" | awk '/^text=S=/ { t = substr($0, 8) } /^icon=S=/ { print t "=" substr($0, 8) }' |
           while IFS== read -r text icon; do printf '%s %s|' "$text" "$(catalogued "$icon")"; done)
[ "$pictures" = "Playlist icon:playlist|Artist icon:artist|Album icon:album|Title icon:music|Genre icon:genre|Audio books icon:audiobook|" ] ||
  fail "menu pictures: $pictures"
row_pictures=$(for icon in 460/7 460/8 460/9 460/10 460/11 460/12 460/13; do printf '%s|' "$(catalogued "$icon")"; done)
[ "$row_pictures" = "icon:album|icon:artist|icon:composer|icon:song-folder|icon:genre|icon:playlist|icon:song|" ] ||
  fail "list row pictures: $row_pictures"

# All songs, then typing "H" leaves the one song that starts with it.
run browse "$settings_mp3" 70 "0 mainmenu" "40 key 52"
last "$work/browse/err" | grep -aq '^GADGET_PROPERTIES=T=name=S=CBrowseMP3$' || fail "browse: no browse screen"
for song in "Bright G" "Concert Pitch" "High C" "Low E"; do
  last "$work/browse/err" | grep -aq "=S=$song\$" || fail "browse: $song not listed"
done
run filter "$settings_mp3" 90 "0 mainmenu" "40 key 52" "70 char 72"
last "$work/filter/err" | grep -aq '=S=High C$' || fail "filter: High C not listed"
! last "$work/filter/err" | grep -aq '=S=Low E$' || fail "filter: Low E still listed"

# The playlists by name: the playlist file without ".pla".
run playlists "$settings_mp3" 70 "0 mainmenu" "40 key 49"
last "$work/playlists/err" | grep -aq '=S=Tones$' || fail "playlists: Tones not shown by its name"

# A folder playlist 17 folders deep: each folder entered in place (16 at
# most), Back returns level by level, and once more leaves for the list of
# playlists.
nested() {
  local dir=$1/mp3/Deep i
  for i in $(seq 1 17); do
    dir=$dir/L$(printf '%02d' "$i")
    mkdir -p "$dir"
    cp "$1/mp3/Demo/a440.mp3" "$dir/$(printf '%02d' "$i") - Forks - Level $i.mp3"
  done
}
rows() { last "$1" | awk '/=T=id=S=SPOT_/ { on = 1 } on && /^text=S=/ { print substr($0, 8); on = 0 }'; }
prepare=nested run deep-list "$settings_mp3" 70 "0 mainmenu" "40 key 49"
# Where a row's text is on the screen: "x y" inside its touch area.
spot() { last "$1" | awk -v t="$2" '/=T=id=S=SPOT_/ { on = 1; m = 0 } on && /^text=S=/ { m = substr($0, 8) == t }
                                     m && /^x=I=/ { x = substr($0, 5) } m && /^y=I=/ { y = substr($0, 5) }
                                     m && /^height=I=/ { print x + 20, y + 5; exit }'; }
read -r dx dy <<<"$(spot "$work/deep-list/err" Deep)"
[ -n "${dx:-}" ] || fail "nested: no folder playlist Deep ($(rows "$work/deep-list/err" | tr '\n' ' '))"
events=("0 mainmenu" "40 key 49" "60 down $dx $dy" "61 up $dx $dy")
f=72
enter=("${events[@]}")
for i in $(seq 17); do enter+=("$f key 13"); f=$((f + 6)); done
prepare=nested run deep "$settings_mp3" $((f + 20)) "${enter[@]}"
[ "$(last "$work/deep/err" | grep -a '^depth=I=')" = "depth=I=16" ] || fail "nested: $(last "$work/deep/err" | grep -a '^depth=I=')"
# The sixteenth folder shows the seventeenth, not entered, and its own song (a copy of the demo's first).
[ "$(rows "$work/deep/err" | tr '\n' '|')" = "L17|Concert Pitch|" ] || fail "nested: $(rows "$work/deep/err" | tr '\n' '|')"
back=("${enter[@]}")
for i in $(seq 16); do back+=("$f key 27"); f=$((f + 6)); done
prepare=nested run deep-back "$settings_mp3" $((f + 20)) "${back[@]}"
state=$(last "$work/deep-back/err" | grep -a '^kind=I=\|^depth=I=' | tr '\n' ' ')
[ "$state" = "kind=I=14 depth=I=0 " ] || fail "nested back: $state"
back+=("$f key 27"); f=$((f + 6))
prepare=nested run deep-out "$settings_mp3" $((f + 20)) "${back[@]}"
state=$(last "$work/deep-out/err" | grep -a '^kind=I=\|^depth=I=' | tr '\n' ' ')
[ "$state" = "kind=I=13 depth=I=0 " ] || fail "nested out: $state"

# A song started from the list: the demo's settings go back to the map
# once music starts; the music menu again, its title bar's Now playing
# shows it with its title and progress.
start=("0 mainmenu" "40 key 52" "70 key 13" "110 mainmenu" "150 down 80 250" "151 up 80 250")
run playing "$settings_mp3" 200 "${start[@]}"
grep -a -B2 -A0 'Adding gadget CMp3Slider' "$work/playing/err" | grep -aq 'CBrowseMP3\|CMenuMP3' || true
now=$(last "$work/playing/err")
echo "$now" | grep -aq '^GADGET_PROPERTIES=T=name=S=CMp3Slider$' || fail "playing: no now-playing screen"
echo "$now" | grep -aq '^song=S=\(Bright G\|Concert Pitch\|High C\|Low E\)$' || fail "playing: $(echo "$now" | grep -a '^song=')"
echo "$now" | grep -aq '^index=I=[0-3]$' || fail "playing: $(echo "$now" | grep -a '^index=')"
# Multimedia from the driver's own menu (the map tapped: page 10, its next
# page, the item) while the song plays: the music player, on that song.
# (With nothing playing the item shows the media page: navhost_menu_items.sh.)
# menu_command ERR PAGE X Y: the command of the item under (X, Y) in the
# last description of the main-menu page PAGE.
menu_command() {
  tr -d '\0' <"$1" | awk -v p="$2" -v px="$3" -v py="$4" '
    /^CMainMenuGadget: page / { on = $3 == p; if (on) f = "" }
    /^HOTSPOT_/ { c = "" } on && /^command=I=/ { c = substr($0, 11) }
    on && /^x=I=/ { x = substr($0, 5) } on && /^y=I=/ { y = substr($0, 5) } on && /^width=I=/ { w = substr($0, 9) }
    on && /^height=I=/ { if (c != "" && px >= x && px < x + w && py >= y && py < y + substr($0, 10)) f = c }
    END { print f }'
}
settings_pages='[MainMenu]\nOpenAt=98\nTestPage=19540_19777\nDescribePages=true\n[UserInterface]\nDescribeScreens=true\n[Features]\nMP3=true\n'
run multimedia "$settings_pages" 200 "0 mainmenu" "40 key 52" "70 key 13" "110 down 240 110" "111 up 240 110" \
  "140 down 440 165" "141 up 440 165" "160 down 240 165" "161 up 240 165"
[ "$(menu_command "$work/multimedia/err" 11 240 165)" = 19780 ] ||
  fail "multimedia: the tap was not on Multimedia of page 11 ($(menu_command "$work/multimedia/err" 11 240 165))"
! sed -n '/^CMainMenuGadget: page 11$/,$p' "$work/multimedia/err" | grep -aq '^CMainMenuGadget: page 50$' ||
  fail "multimedia: the media page while a song plays"
now=$(last "$work/multimedia/err")
echo "$now" | grep -aq '^GADGET_PROPERTIES=T=name=S=CMp3Slider$' || fail "multimedia: no now-playing screen"
echo "$now" | grep -aq '^song=S=\(Bright G\|Concert Pitch\|High C\|Low E\)$' || fail "multimedia: $(echo "$now" | grep -a '^song=')"
python3 - "$work/playing/capture.wav" <<'EOF' || fail "playing: no sound captured"
import sys, wave, struct
with wave.open(sys.argv[1]) as w:
    frames = w.readframes(w.getnframes())
    samples = struct.unpack("<%dh" % (len(frames) // 2), frames)
loud = sum(1 for s in samples if abs(s) > 1000)
print("captured %d samples, %d loud" % (len(samples), loud))
sys.exit(0 if loud > 1000 else 1)
EOF
cp "$work/playing/capture.wav" "$out/music-playing.wav"
# The progress bar follows the song: its share of the twenty-second song is
# the tone handed to the sound output so far, less what waits in the output
# (at most about a second), early and 200 frames later.
progress() { last "$1" | awk -F= '/^progress=I=/ { print $3 }'; }
run progress-early "$settings_mp3" 250 "${start[@]}"
run progress-late "$settings_mp3" 450 "${start[@]}"
python3 - "$work/progress-early/capture.wav" "$(progress "$work/progress-early/err")" \
  "$work/progress-late/capture.wav" "$(progress "$work/progress-late/err")" <<'EOF' || fail "progress: the bar does not follow the sound"
import struct, sys, wave
def tone(path):  # seconds of tone; the output's gaps are silence
    with wave.open(path) as w:
        data = w.readframes(w.getnframes())
        rate, channels = w.getframerate(), w.getnchannels()
    samples = struct.unpack("<%dh" % (len(data) // 2), data)[::channels]
    return sum(1 for s in samples if abs(s) > 30) / rate
ok = True
last = 0
for path, shown in ((sys.argv[1], sys.argv[2]), (sys.argv[3], sys.argv[4])):
    heard, percent = tone(path), int(shown or -1)
    print("progress %d%% (%.1f s of the song) with %.1f s of tone handed over" % (percent, percent * 20 / 100, heard))
    ok = ok and percent > last and -0.3 <= heard - percent * 20 / 100 <= 1.5
    last = percent
sys.exit(0 if ok and last < 100 else 1)
EOF
nexthot() { last "$1" | awk '/=T=id=S=NEXT$/ { on = 1 } on && /^x=I=/ { x = substr($0, 5) } on && /^y=I=/ { y = substr($0, 5) }
                              on && /^height=I=/ { print x + 10, y + 10; exit }'; }
read -r nx ny <<<"$(nexthot "$work/playing/err")"
[ -n "${nx:-}" ] || fail "playing: no NEXT hotspot"
# The song at a frame without a press, and with one: NEXT moves on by one.
index() { last "$1" | awk -F= '/^index=I=/ { print $3 }'; }
run still "$settings_mp3" 240 "${start[@]}"
run next "$settings_mp3" 240 "${start[@]}" "200 down $nx $ny" "201 up $nx $ny"
[ "$(index "$work/next/err")" = $(( ($(index "$work/still/err") + 1) % 4 )) ] ||
  fail "next: index $(index "$work/next/err") after $(index "$work/still/err")"
# The map's right key while the song plays: the next song, with the
# engine's message; now playing shows its title.
song() { last "$1" | awk -F= '/^song=S=/ { print $3 }'; }
run next-key "$settings_mp3" 200 "0 mainmenu" "40 key 52" "70 key 13" "100 key 39" "110 mainmenu" "150 down 80 250" "151 up 80 250"
last "$work/next-key/err" | grep -aq '^GADGET_PROPERTIES=T=name=S=CMp3Slider$' || fail "next key: no now-playing screen"
[ "$(index "$work/next-key/err")" = $(( ($(index "$work/playing/err") + 1) % 4 )) ] ||
  fail "next key: index $(index "$work/next-key/err") after $(index "$work/playing/err")"
[ -n "$(song "$work/next-key/err")" ] && [ "$(song "$work/next-key/err")" != "$(song "$work/playing/err")" ] ||
  fail "next key: now playing shows \"$(song "$work/next-key/err")\" as without the key"
grep -aq '^flash_msg=S=Music: Next track$' "$work/next-key/err" || fail "next key: no message"
# With no song open the key says so (the main menu closed to the map first).
run no-track "$settings_mp3" 60 "10 key 27" "20 key 27" "30 key 39"
grep -aq '^flash_msg=S=Music: No track playing$' "$work/no-track/err" || fail "no track: no message"
# NEXT held: a seek while held, no skip when released.
run held-still "$settings_mp3" 320 "${start[@]}"
run hold "$settings_mp3" 320 "${start[@]}" "200 down $nx $ny" "300 up $nx $ny"
held=$(last "$work/hold/err")
[ "$(index "$work/hold/err")" = "$(index "$work/held-still/err")" ] ||
  fail "hold: index $(index "$work/hold/err") where $(index "$work/held-still/err") plays without the press"
echo "$held" | grep -aq '^seeked=I=1$' || fail "hold: no seek"
grep -aq '^seek=I=1$' "$work/hold/err" || fail "hold: never seeking"
# Pause.
read -r px py <<<"$(last "$work/playing/err" | awk '/=T=id=S=PAUSE$/ { on = 1 } on && /^x=I=/ { x = substr($0, 5) }
                     on && /^y=I=/ { y = substr($0, 5) } on && /^height=I=/ { print x + 10, y + 10; exit }')"
# Pause: the demo's settings go back to the map after a pause too; the
# sound stops where the pause came, two seconds of the drive before the
# run's end. The capture keeps time with the drive (silence where nothing
# plays), so the pause shows as silence at the end of the run's own capture;
# the amount of tone is no measure, as the sound output's real-time gaps
# (written as silence too) come and go between runs.
run pause "$settings_mp3" 240 "${start[@]}" "200 down $px $py" "201 up $px $py"
last "$work/pause/err" | grep -aq '^GADGET_PROPERTIES=T=name=S=CMovingMapGadget$' || fail "pause: not back on the map"
python3 - "$work/pause/capture.wav" "$work/still/capture.wav" <<'EOF' || fail "pause: the music went on"
import struct, sys, wave
def tone(path):  # the capture's length, the moment of its last loud sample and the tone's amount, in seconds
    with wave.open(path) as w:
        data = w.readframes(w.getnframes())
        rate, channels = w.getframerate(), w.getnchannels()
    samples = struct.unpack("<%dh" % (len(data) // 2), data)[::channels]
    loud = [i for i, s in enumerate(samples) if abs(s) > 1000]
    return len(samples) / rate, (loud[-1] / rate if loud else 0.0), len(loud) / rate
(length, end, heard), (still_length, _, _) = tone(sys.argv[1]), tone(sys.argv[2])
print("with the pause: %.1f s of capture, the tone's last at %.1f s (%.1f s of tone); without: %.1f s of capture"
      % (length, end, heard, still_length))
# The capture ran to the run's end, the song played before the pause, and
# the last 1.2 s of the pause's two are silent (the output holds up to half
# a second).
sys.exit(0 if abs(length - still_length) < 0.3 and heard > 1.0 and length - end >= 1.2 else 1)
EOF

# Music resume (command 26, typed) on the map after the pause: the song
# plays again after the silence where the pause held it.
run resume "$settings_mp3" 270 "${start[@]}" "200 down $px $py" "201 up $px $py" "230 char 26"
last "$work/resume/err" | grep -aq '^GADGET_PROPERTIES=T=name=S=CMovingMapGadget$' || fail "resume: not on the map"
python3 - "$work/resume/capture.wav" "$work/pause/capture.wav" <<'EOF' || fail "resume: the music did not play on"
import struct, sys, wave
def loud(path):  # the times of the loud samples, the sample rate and the capture's length
    with wave.open(path) as w:
        data = w.readframes(w.getnframes())
        rate, channels = w.getframerate(), w.getnchannels()
    samples = struct.unpack("<%dh" % (len(data) // 2), data)[::channels]
    return [i / rate for i, s in enumerate(samples) if abs(s) > 1000], rate, len(samples) / rate
heard, rate, length = loud(sys.argv[1])
paused, _, _ = loud(sys.argv[2])
# The same run without the resume goes silent where the pause came; with
# it, tone comes back after that silence. How much of it the capture holds
# is no measure (the sound output's real-time gaps are written as silence,
# more of them the faster the frames run), only that it is there.
pause_end = paused[-1] if paused else 0.0
after = [t for t in heard if t > pause_end + 0.5]
before = [t for t in heard if t <= pause_end + 0.5]
silence = (after[0] - before[-1]) if after and before else 0.0
print("resume: %.1f s of capture, the pause's silence from %.1f s, %.1f s of tone after it from %.1f s, "
      "after %.1f s of silence" % (length, pause_end, len(after) / rate, after[0] if after else 0, silence))
sys.exit(0 if len(after) / rate >= 0.1 and silence >= 0.8 else 1)
EOF

# Where a touch area named in a description is: "x y" inside it.
hot() { last "$1" | awk -v id="$2" '/=T=id=S=/ { on = $0 ~ ("=S=" id "$") }
                                   on && /^x=I=/ { x = substr($0, 5) } on && /^y=I=/ { y = substr($0, 5) }
                                   on && /^height=I=/ { print x + 20, y + 10; exit }'; }
# Now playing's options: its Options button opens the music options.
read -r ox oy <<<"$(hot "$work/playing/err" BOT_2)"
[ -n "${ox:-}" ] || fail "options: no Options button on now playing"
run options "$settings_mp3" 240 "${start[@]}" "200 down $ox $oy" "201 up $ox $oy"
last "$work/options/err" | grep -aq '^GADGET_PROPERTIES=T=name=S=CMp3Options$' ||
  fail "options: $(last "$work/options/err" | grep -a '^GADGET_PROPERTIES=T=name=' | head -1)"
last "$work/options/err" | grep -a -A1 '=T=id=S=BOT_1$' | grep -aq '^str_id=S=StrFinished$' || fail "options: the first button is not Finished"
# A cover beside each song (a picture of the same name): now playing draws it.
covers() {
  local song
  for song in "$1"/mp3/Demo/*.mp3; do
    python3 - "${song%.mp3}.bmp" <<'PY'
import struct, sys
w = h = 64
rows = b""
for y in range(h):
    row = b"".join(bytes((200, 60, 20)) if (x // 8 + y // 8) % 2 else bytes((30, 160, 240)) for x in range(w))
    rows += row
header = b"BM" + struct.pack("<IHHI", 54 + len(rows), 0, 0, 54)
info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(rows), 2835, 2835, 0, 0)
open(sys.argv[1], "wb").write(header + info + rows)
PY
  done
}
prepare=covers run cover "$settings_mp3" 240 "${start[@]}"
last "$work/cover/err" | grep -aq '^cover=I=1$' || fail "cover: no cover drawn ($(last "$work/cover/err" | grep -a '^cover=\|^song='))"
last "$work/playing/err" | grep -aq '^cover=I=0$' || fail "cover: a cover drawn without a picture"

# The stand-in iPod: the main menu's iPod item waits for the link, then the music menu shows its library.
python3 "$src/tools/ipodpeer/ipodpeer.py" --log "$work/ipodpeer.log" >"$work/ipodpeer.out" </dev/null &
peer=$!
started "$work/ipodpeer.out" $peer
device=$(head -1 "$work/ipodpeer.out")
[ -n "$device" ] || fail "ipod: the stand-in printed no device"
export NAV_IPOD_DEVICE=$device
settings_ipod='[MainMenu]\nOpenAt=98\nTestPage=19540_19781\n[UserInterface]\nDescribeScreens=true\n[Features]\nIPOD=true\n'
# Each iPod run waits for what its checks below look for (awaited_run).
linked() { last "$1/err" | grep -aq '^GADGET_PROPERTIES=T=name=S=CMenuMP3$' &&
           [ "$(last "$1/err" | items)" = "Playlist true|Artist true|Album true|Title true|Genre true|Audio books true|" ] &&
           last "$1/err" | grep -aq '^title=S=Stand-in Player$'; }
awaited=linked run ipod "$settings_ipod" 400 "0 mainmenu"
# The iPod's songs, fetched a page at a time from its database.
listed() { last "$1/err" | grep -aq '^GADGET_PROPERTIES=T=name=S=CBrowseMP3$' &&
           [ "$(last "$1/err" | grep -a -c '=S=\(Amber Blue 001\|Harbour Echo 002\|Ocean Harbour 003\)$')" = 3 ]; }
# The keys of the later runs wait for the link (and a choice in a list for
# the list): the stand-in answers in real time, the navigator runs on its
# virtual clock, so that how many frames its answers take depends on the
# machine's load.
awaited=listed ready=linked run ipod-browse "$settings_ipod" 460 "0 mainmenu" "399 wait $work/ipod-browse/ready-linked" \
  "400 key 52"
# A song of the iPod started from the list, then the music menu again
# (the link already up) and its Now playing: the song's title as the
# iPod tells it, and its progress bar moving on with the positions the iPod
# notifies (the song is 150 s long: a share of 2 % is 3 s of it).
playing() { last "$1/err" | grep -aq '^GADGET_PROPERTIES=T=name=S=CMp3Slider$' &&
            last "$1/err" | grep -aq '^song=S=Amber Blue 001$'; }
# The shares now playing showed for the song, each change once: "0 1 2".
shares() { tr -d '\0' <"$1" | awk '/^GADGET_PROPERTIES=T=name=S=/ { on = $0 ~ /=CMp3Slider$/; song = 0 }
                                   on && /^song=S=Amber Blue 001$/ { song = 1 }
                                   on && song && /^progress=I=/ { v = substr($0, 12) + 0; if (!n++ || v != last) printf "%s%d", (n > 1 ? " " : ""), v; last = v }'; }
progressing() { playing "$1" && shares "$1/err" | awk '{ exit !($NF >= 2 && $1 < $NF) }'; }
awaited=progressing ready="linked listed" run ipod-playing "$settings_ipod" 660 "0 mainmenu" \
  "399 wait $work/ipod-playing/ready-linked" "400 key 52" "439 wait $work/ipod-playing/ready-listed" "440 key 13" \
  "480 mainmenu" "580 down 80 250" "581 up 80 250"
# An audio book of the iPod: chosen from the audio books, then Now playing
# from the music menu: the chapter buttons at both ends of the row, the
# book's three chapters asked for one by one, and NEXTCHAP moving on to the
# second (the iPod tells the change).
# book_events RUN: those events for the run RUN, each key waiting for the
# stand-in's answers it needs (ready="linked books_listed ...").
books_listed() { last "$1/err" | grep -aq '^GADGET_PROPERTIES=T=name=S=CBrowseMP3$' &&
                 last "$1/err" | grep -aq '^text=S=Book of Tides$'; }
book_events() {
  book=("0 mainmenu" "399 wait $work/$1/ready-linked" "400 key 54" "439 wait $work/$1/ready-books_listed" "440 key 13"
        "480 mainmenu" "580 down 80 250" "581 up 80 250")
}
# The chapters come from the stand-in in real time, a request after the
# other: the book's runs wait for them.
chaphot() { last "$1" | awk -v id="$2" '/=T=id=S=/ { on = $0 ~ ("=S=" id "$") }
                                       on && /^x=I=/ { x = substr($0, 5) } on && /^y=I=/ { y = substr($0, 5) }
                                       on && /^height=I=/ { print x + 10, y + 10; exit }'; }
chapters_known() { [ "$(bookstate "$1/err")" = "song=S=Book of Tides chapter=I=1 chapters=I=3 " ] &&
                   [ -n "$(chaphot "$1/err" NEXTCHAP)" ] && [ -n "$(chaphot "$1/err" PREVCHAP)" ]; }
bookstate() { last "$1" | grep -a '^song=S=\|^chapter=I=\|^chapters=I=' | tr '\n' ' '; }
book_events ipod-book
awaited=chapters_known ready="linked books_listed" run ipod-book "$settings_ipod" 900 "${book[@]}"
read -r cx cy <<<"$(chaphot "$work/ipod-book/err" NEXTCHAP)"
[ -n "${cx:-}" ] || fail "ipod book: no NEXTCHAP button"
[ -n "$(chaphot "$work/ipod-book/err" PREVCHAP)" ] || fail "ipod book: no PREVCHAP button"
[ "$(bookstate "$work/ipod-book/err")" = "song=S=Book of Tides chapter=I=1 chapters=I=3 " ] ||
  fail "ipod book: $(bookstate "$work/ipod-book/err")"
chapter_moved() { [ "$(bookstate "$1/err")" = "song=S=Book of Tides chapter=I=2 chapters=I=3 " ] &&
                  grep -aq '^flash_msg=S=Next chapter$' "$1/err" && grep -aq '^<< ff 55 04 04 00 29 08 c7$' "$work/ipodpeer.log"; }
# The tap waits for the chapters as the book's run did: under load the
# stand-in's answers come frames later than they did there.
book_events ipod-chapter
awaited=chapter_moved ready="linked books_listed chapters_known" run ipod-chapter "$settings_ipod" 1020 "${book[@]}" \
  "899 wait $work/ipod-chapter/ready-chapters_known" "900 down $cx $cy" "901 up $cx $cy"
[ "$(bookstate "$work/ipod-chapter/err")" = "song=S=Book of Tides chapter=I=2 chapters=I=3 " ] ||
  fail "ipod chapter: $(bookstate "$work/ipod-chapter/err")"
grep -aq '^flash_msg=S=Next chapter$' "$work/ipod-chapter/err" || fail "ipod chapter: no message"
# The audio book's speed: the options of its now playing, and once they
# close the speed dialog.
read -r ox oy <<<"$(hot "$work/ipod-book/err" BOT_2)"
[ -n "${ox:-}" ] || fail "ipod speed: no Options button"
# The options are the navigator's own screens, and close when left alone:
# these runs keep their frames past the book's (held_run).
book_events ipod-options
ready="linked books_listed chapters_known" run ipod-options "$settings_ipod" 960 "${book[@]}" \
  "899 wait $work/ipod-options/ready-chapters_known" "900 down $ox $oy" "901 up $ox $oy"
last "$work/ipod-options/err" | grep -aq '^GADGET_PROPERTIES=T=name=S=CMp3Options$' || fail "ipod speed: no options"
# button_word ERR ID: the text name of the button ID in the last description.
button_word() { last "$1" | awk -v id="$2" '/=T=id=S=/ { on = $0 ~ ("=S=" id "$") } on && /^str_id=S=/ { print substr($0, 10); exit }'; }
# The options go on for the iPod, the music server's active source.
[ "$(button_word "$work/ipod-options/err" BOT_1)" = StrContinue ] ||
  fail "ipod options: the first button is $(button_word "$work/ipod-options/err" BOT_1)"
read -r dx dy <<<"$(hot "$work/ipod-options/err" BOT_1)"
[ -n "${dx:-}" ] || fail "ipod speed: the options have no first button"
book_events ipod-speed
ready="linked books_listed chapters_known" run ipod-speed "$settings_ipod" 1020 "${book[@]}" \
  "899 wait $work/ipod-speed/ready-chapters_known" "900 down $ox $oy" "901 up $ox $oy" "960 down $dx $dy" "961 up $dx $dy"
last "$work/ipod-speed/err" | grep -aq '^GADGET_PROPERTIES=T=name=S=CAudioBookSpeeds$' ||
  fail "ipod speed: $(last "$work/ipod-speed/err" | grep -a '^GADGET_PROPERTIES=T=name=' | head -1)"
grep -aq '^<< ff 55 04 04 00 29 08 c7$' "$work/ipodpeer.log" || fail "ipod chapter: no next-chapter command"
# The music button on the map for the iPod, on a unit without a player of
# its own: the music item made the quick list's only one (the quick-menu
# preferences, page 98's second item: its first row ticked, Finished), then
# the iPod (the third item) connected and the menus left: the map's
# quick-menu button stands for item 10, the music button beside it, once
# the iPod's library is there. A tap on the button says that the item is
# not available.
settings_button='[MainMenu]\nOpenAt=98\nTestPage=19540_43012_19781\n[UserInterface]\nDescribeScreens=true\n[Features]\nIPOD=true\nMP3=false\n'
# quick_button ERR: "<item> <left> <top> <width> <height>" of the map's quick-menu button in the last description.
quick_button() { last "$1" | awk -F= '/^HOTSPOT_45=/ { on = 1 } on && /^x=I=/ { x = $3 } on && /^y=I=/ { y = $3 }
                                      on && /^width=I=/ { w = $3 } on && /^height=I=/ { h = $3 }
                                      on && /^menu_item_id=I=/ { print $3, x, y, w, h; exit }'; }
button_tapped() { last "$1/err" | grep -aq '^GADGET_PROPERTIES=T=name=S=CMovingMapGadget$' &&
                  [ "$(quick_button "$1/err" | cut -d' ' -f1)" = 10 ] && grep -aq '^flash_msg=S=Not available$' "$1/err"; }
awaited=button_tapped ready=linked run ipod-button "$settings_button" 260 "0 mainmenu" "40 down 200 37" "41 up 200 37" \
  "60 down 397 252" "61 up 397 252" "90 key 51" "91 wait $work/ipod-button/ready-linked" "130 key 27" "170 key 27" \
  "230 down 31 149" "231 up 31 149"
tr -d '\0' <"$work/ipod-button/err" | awk '/^HOTSPOT_78=/ { on = 1 } on && /^str_id=S=/ { print substr($0, 10); exit }' |
  grep -q '^StriPodIconTitle$' || fail "ipod button: the first row of the quick-menu choice is not the iPod's"
last "$work/ipod-button/err" | grep -aq '^GADGET_PROPERTIES=T=name=S=CMovingMapGadget$' ||
  fail "ipod button: $(last "$work/ipod-button/err" | grep -a '^GADGET_PROPERTIES=T=name=' | head -1)"
read -r item bx by bw bh <<<"$(quick_button "$work/ipod-button/err")"
[ "${item:-}" = 10 ] || fail "ipod button: no music button on the map (quick-menu button: ${item:-none})"
[ "$bx" -le 31 ] && [ 31 -lt $((bx + bw)) ] && [ "$by" -le 149 ] && [ 149 -lt $((by + bh)) ] ||
  fail "ipod button: the tap missed the button at $bx,$by ${bw}x$bh"
grep -aq '^flash_msg=S=Not available$' "$work/ipod-button/err" || fail "ipod button: the tap said nothing"
unset NAV_IPOD_DEVICE
grep -aq '^<< ff 55 07 04 00 28 00 00 00 00 cd$' "$work/ipodpeer.log" || fail "ipod playing: the first track was not played"
playing=$(last "$work/ipod-playing/err")
echo "$playing" | grep -aq '^GADGET_PROPERTIES=T=name=S=CMp3Slider$' || fail "ipod playing: no now-playing screen"
echo "$playing" | grep -aq '^song=S=Amber Blue 001$' || fail "ipod playing: $(echo "$playing" | grep -a '^song=')"
shares "$work/ipod-playing/err" | awk '{ exit !($NF >= 2 && $1 < $NF) }' ||
  fail "ipod playing: the progress bar did not move ($(shares "$work/ipod-playing/err"))"
grep -aq '^>> ff 55 08 04 00 27 04 ' "$work/ipodpeer.log" || fail "ipod playing: the stand-in notified no position"
browse=$(last "$work/ipod-browse/err")
echo "$browse" | grep -aq '^GADGET_PROPERTIES=T=name=S=CBrowseMP3$' || fail "ipod browse: no browse screen"
for song in "Amber Blue 001" "Harbour Echo 002" "Ocean Harbour 003"; do
  echo "$browse" | grep -aq "=S=$song\$" || fail "ipod browse: $song not listed"
done
grep -aq '^<< ff 55 0c 04 00 1a 05 00 00 00 00 ' "$work/ipodpeer.log" || fail "ipod browse: no page of records asked for"
grep -aq 'Adding gadget CIPODConnectGadget' "$work/ipod/err" || fail "ipod: no connection screen"
grep -aq '^<< ff 55 03 00 01 04 f8$' "$work/ipodpeer.log" || fail "ipod: the link was not started"
last "$work/ipod/err" | grep -aq '^GADGET_PROPERTIES=T=name=S=CMenuMP3$' || fail "ipod: no music menu after the connection"
ipod=$(last "$work/ipod/err" | items)
[ "$ipod" = "Playlist true|Artist true|Album true|Title true|Genre true|Audio books true|" ] || fail "ipod: $ipod"
last "$work/ipod/err" | grep -aq '^title=S=Stand-in Player$' || fail "ipod: the iPod's name is not the title"
# A player that never answers: the connection wait is aborted with its
# Abort button. The wait says so and closes, the music menu is not opened,
# and the link is closed: no further connection attempts reach the player
# (a wait left alone keeps trying every two seconds).
standin() {  # <name> <options...>: a stand-in of its own; its device in $device
  local name=$1
  shift
  python3 "$src/tools/ipodpeer/ipodpeer.py" --log "$work/$name.log" "$@" >"$work/$name.out" </dev/null &
  extra_peers="${extra_peers:-} $!"
  started "$work/$name.out" $!
  device=$(head -1 "$work/$name.out")
  [ -n "$device" ] || fail "$name: the stand-in printed no device"
}
trap 'for p in ${extra_peers:-} ${nav:-}; do kill "$p" 2>/dev/null; done; navhost_cleanup' EXIT
starts() { grep -a -c '^<< ff 55 03 00 01 04 f8$' "$1"; }
standin silent-wait --silent
NAV_IPOD_DEVICE=$device run ipod-wait "$settings_ipod" 200 "0 mainmenu"
last "$work/ipod-wait/err" | grep -aq '^GADGET_PROPERTIES=T=name=S=CIPODConnectGadget$' || fail "ipod wait: not waiting"
read -r ax ay <<<"$(last "$work/ipod-wait/err" | awk '/=T=id=S=BOT_1$/ { on = 1 } on && /^text=S=/ { t = substr($0, 8) }
                    on && /^x=I=/ { x = substr($0, 5) } on && /^y=I=/ { y = substr($0, 5) }
                    on && /^height=I=/ { if (t == "Abort") print x + 20, y + 10; exit }')"
[ -n "${ax:-}" ] || fail "ipod wait: no Abort button"
standin silent-abort --silent
NAV_IPOD_DEVICE=$device run ipod-abort "$settings_ipod" 200 "0 mainmenu" "40 down $ax $ay" "41 up $ax $ay"
grep -aq '^flash_msg=S=Cancelled$' "$work/ipod-abort/err" || fail "ipod abort: no message"
! last "$work/ipod-abort/err" | grep -aq '^GADGET_PROPERTIES=T=name=S=CIPODConnectGadget$' || fail "ipod abort: still waiting"
! grep -aq 'Adding gadget CMenuMP3' "$work/ipod-abort/err" || fail "ipod abort: the music menu opened"
waited=$(starts "$work/silent-wait.log") aborted=$(starts "$work/silent-abort.log")
[ "$aborted" -ge 1 ] && [ "$aborted" -le 2 ] && [ "$waited" -ge $((aborted + 2)) ] ||
  fail "ipod abort: $aborted link starts after the abort, $waited while waiting"

# The iPod pulled out while its songs show (the stand-in hangs up when the
# list asks for its first page): "iPod disconnected", and the music screens
# close one after the other (the main menu goes with the music menu it
# opened: the map shows).
standin gone --quit-on "04 00 1a 05"
unplugged() { grep -aq '^-- hanging up$' "$work/gone.log" && grep -aq '^flash_msg=S=iPod disconnected$' "$1/err" &&
              case $(last "$1/err" | awk -F= '/^GADGET_PROPERTIES=T=name=S=/ { print $5 }') in
                CMenuMP3 | CBrowseMP3 | CMp3Slider | "") false ;; esac; }
NAV_IPOD_DEVICE=$device awaited=unplugged run ipod-gone "$settings_ipod" 520 "0 mainmenu" "400 key 52"
grep -aq '^-- hanging up$' "$work/gone.log" || fail "ipod gone: the stand-in was never asked for songs"
grep -aq '^flash_msg=S=iPod disconnected$' "$work/ipod-gone/err" || fail "ipod gone: no message"
gone=$(last "$work/ipod-gone/err" | awk -F= '/^GADGET_PROPERTIES=T=name=S=/ { print $5 }')
case $gone in CMenuMP3 | CBrowseMP3 | CMp3Slider | "") fail "ipod gone: ${gone:-nothing} shows" ;; esac

echo "music menu, browse, filter, playlists, now playing, next, the map's next key and no-track message, hold, pause, resume, options, cover, iPod, audio book and its speed, abort, unplugged; pictures in $out/music-*.png"
