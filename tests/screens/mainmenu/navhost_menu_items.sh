#!/usr/bin/env bash
# Menu items of model 29 chosen in navhost on a copy of the demo data, each
# with what a driver then sees (PNGs kept): Prepare route leads through its
# tutorial to the planning between two places; Multimedia with nothing
# playing shows the media page; the voice item switches the voice off and
# on again; Search on the services page asks the privacy questions first
# and, once they are answered, opens the search (the consent stored for
# trip logging); Map corrections on the second main page and the map
# menu's correction location lead to the map-correction pages. No command is without a step.
# (The host's main-menu call chooses the second item of the page it opens.)
#   navhost_menu_items.sh <navhost> <demo data folder> <output folder>
set -u
. "$(dirname "$0")/../../host/navhost_lib.sh"
navhost=$1 data=$2 out=$3
work=$(mktemp -d)
mkdir -p "$out"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

run() {  # <name> <debug settings> <frames> <events...>
  local name=$1 settings=$2 frames=$3
  shift 3
  mkdir -p "$work/$name"
  demo_data_copy "$data" "$work/$name/data"
  printf '%b' "$settings" >"$work/$name/data/DebugSettings.ini"
  printf '%s\n' "$@" >"$work/$name/input"
  "$navhost" --headless --virtual-time --data "$work/$name/data" --workdir "$work/$name/data" --frames "$frames" \
    --input "$work/$name/input" --png "$out/mainmenu-item-$name.png" >"$work/$name/out" 2>"$work/$name/err" ||
    fail "$name: exit $? ($(tail -3 "$work/$name/err"))"
  grep -q "navhost: $frames frames run" "$work/$name/out" || fail "$name: not every frame ran"
  ! grep -a 'main menu: no step for command' "$work/$name/err" || fail "$name: a command without a step"
  [ -s "$out/mainmenu-item-$name.png" ] || fail "$name: no picture"
}
screens() { grep -a -o 'Adding gadget [A-Za-z_]*' "$1" | sed 's/Adding gadget //' | tr '\n' ' '; }
# The face of a command in the page builds of a run: "<text> <state>" each.
faces() {
  awk -v c="$2" '/^text=S=/ { t = substr($0, 8) } /^command=I=/ { m = substr($0, 11) == c }
                 m && /^state=I=/ { print t " " substr($0, 9); m = 0 }' "$1" | uniq | tr '\n' '|'
}

# Prepare route: the planning tutorial (left with Back), then the departure of the planning between two places.
run prepare-route '[MainMenu]\nOpenAt=98\nTestPage=19540_704413\n[UserInterface]\nDescribeScreens=true\n' 160 \
  "0 mainmenu" "60 key 27"
case " $(screens "$work/prepare-route/err") " in
  *" CTutorialGadget CTask_PreviewRoute CLocationSelectorGadget "*) ;;
  *) fail "prepare route: $(screens "$work/prepare-route/err")" ;;
esac
grep -aq '^title=S=Select departure$' "$work/prepare-route/err" || fail "prepare route: no departure selector"

# Multimedia with nothing played yet: the media page (the jukebox, the
# documents, the pictures), not a music player without a song. (With a
# song playing it opens the music player: navhost_music.sh.)
run multimedia '[MainMenu]\nOpenAt=98\nTestPage=19540_19780\nDescribePages=true\n' 60 "0 mainmenu"
grep -aq '^CMainMenuGadget: page 50$' "$work/multimedia/err" || fail "multimedia: no media page"
! grep -aq 'Adding gadget CMenuMP3' "$work/multimedia/err" || fail "multimedia: the music player with nothing to play"

# The voice: off, on again, off (each opening chooses it; the page shows its other face after each).
run voice '[MainMenu]\nOpenAt=32\nDescribePages=true\n' 180 "0 mainmenu" "60 mainmenu" "120 mainmenu"
[ "$(faces "$work/voice/err" 44000)" = "Turn off voice 1|Turn on voice 0|Turn off voice 1|Turn on voice 0|" ] ||
  fail "voice: $(faces "$work/voice/err" 44000)"

# Search: the privacy statement first (accepted); then the search selector.
run search '[MainMenu]\nOpenAt=38\n[UserInterface]\nDescribeScreens=true\n' 200 \
  "0 mainmenu" "60 down 240 250" "61 up 240 250" "120 key 50"
case " $(screens "$work/search/err") " in
  *" CTask_PrivacyMenus CHtmlBrowserGadget "*"CLocationSelectorGadget "*) ;;
  *) fail "search: $(screens "$work/search/err")" ;;
esac
grep -aq '^title=S=Search$' "$work/search/err" || fail "search: no search selector"
[ "$(cat "$work/search/data/statdata/allowtrip.dat" 2>/dev/null)" = 1 ] || fail "search: the consent is not stored"

# Map corrections: the second main page's item, and the map menu's correction location.
run corrections '[MainMenu]\nOpenAt=10\nDescribePages=true\n' 120 "0 mainmenu" "40 key 54" "70 key 51"
grep -aq '^CMainMenuGadget: page 41$' "$work/corrections/err" || fail "corrections: page 41 not shown"
run correction-location '[MainMenu]\nOpenAt=11\nDescribePages=true\n[MapBrowse]\nWord5=0\n' 200 \
  "30 mainmenu" "60 key 50" "80 down 240 116" "81 up 240 116" "100 key 65 shift" "130 key 52"
grep -aq '^CMainMenuGadget: page 45$' "$work/correction-location/err" || fail "correction location: page 45 not shown"
echo "prepare route, multimedia, voice, search, map corrections; pictures in $out/mainmenu-item-*.png"
