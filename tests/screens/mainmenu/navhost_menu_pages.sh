#!/usr/bin/env bash
# The main menu in navhost on the demo data: opened at page 10 as the
# driving view opens it, every list-driven and fixed page shown in turn;
# each page's description (caption, back, previous and next targets, and
# every item's command, label, state and icon) compared with the expected
# text; the first page left as PNGs at 480x272 and 800x480, and page 10 on
# a device that judges the safety lock on (model 20) shown as page 18.
#   navhost_menu_pages.sh <navhost> <demo data folder> <expected folder> <output folder>
set -u
navhost=$1 data=$2 expected=$3 out=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A copy of the demo data: what a run writes (map settings, stored places,
# a saved route) stays out of the folder the other tests start from.
cp -r "$data" "$work/demo-data" || { echo "FAIL: cannot copy $data"; exit 1; }
data=$work/demo-data
fail() { echo "FAIL: $*"; exit 1; }

pages="11 12 13 14 15 16 17 20 21 22 23 24 25 26 27 28 38 30 45 46 47 3 4 5 6 7 8 9 31 32 33 36 37 39 41 42 43 44"
pages="$pages 48 49 50 52 53 57 59 61 63 64 66 67 70 71 80 88 44030 710000"
echo "0 mainmenu" > "$work/input"

# One line per page built: its number, caption and frame, then the items.
summarise() {
  awk '
    function flush() { if (page != "") print line items; items = "" }
    /^CMainMenuGadget: page / { flush(); page = $3; line = "page " page; next }
    /^caption=S=/ { sub(/^caption=S=/, ""); line = line " \"" $0 "\"" }
    /^back=I=/ { sub(/^back=I=/, ""); line = line " back " $0 }
    /^previous=I=/ { sub(/^previous=I=/, ""); line = line " previous " $0 }
    /^next=I=/ { sub(/^next=I=/, ""); line = line " next " $0 ":" }
    /^text=S=/ { sub(/^text=S=/, ""); text = $0 }
    /^command=I=/ { sub(/^command=I=/, ""); command = $0 }
    /^state=I=/ { sub(/^state=I=/, ""); state = $0 }
    /^icon=S=/ { sub(/^icon=S=/, ""); items = items "\n  " command " \"" text "\" state " state " icon " $0 }
    END { flush() }'
}

run() {  # <name> <size> <model or -> <debug settings>
  mkdir -p "$work/$1"
  printf '%b' "$4" > "$work/$1/DebugSettings.ini"
  local model=()
  [ "$3" != "-" ] && model=(--model "$3")
  "$navhost" --headless --virtual-time --data "$data" --workdir "$work/$1" --size "$2" "${model[@]}" \
    --frames "$5" --input "$work/input" --png "$out/mainmenu-$1.png" >"$work/$1/out" 2>"$work/$1/err" ||
    fail "$1: exit $? ($(tail -3 "$work/$1/err"))"
  grep -q "navhost: $5 frames run" "$work/$1/out" || fail "$1: no frames"
  summarise <"$work/$1/err" >"$work/$1/pages"
}

# The debug settings keep values of at most 127 characters: the tour goes
# in parts, each opening at page 10 again (described once, in the first).
: >"$out/mainmenu-pages.txt"
part=0
set -- $pages
while [ $# -gt 0 ]; do
  chunk=""
  for i in $(seq 1 18); do [ $# -gt 0 ] && { chunk="$chunk${chunk:+_}$1"; shift; }; done
  run tour$part 480x272 - "[MainMenu]\nDescribePages=true\nOpenAt=10\nTour=$chunk\n" 60
  # Each page once, in the tour's order (a page is described at each layout).
  awk -v first=$part '
    /^page / { keep = ($0 != last) && (first == 0 || $2 != 10); last = $0 }
    keep' "$work/tour$part/pages" >>"$out/mainmenu-pages.txt"
  part=$((part + 1))
done
for p in 10 $pages; do
  grep -q "^page $p " "$out/mainmenu-pages.txt" || fail "page $p was not built"
done
grep -q '^page 10 "Main menu (1 of 3)" back -1 previous 12 next 11:$' "$out/mainmenu-pages.txt" ||
  fail "page 10's caption and frame"
if [ "${NAV_ACCEPT_GOLDEN:-}" = 1 ]; then
  cp "$out/mainmenu-pages.txt" "$expected/navhost-pages.txt"
else
  diff -u "$expected/navhost-pages.txt" "$out/mainmenu-pages.txt" || fail "the pages differ from $expected/navhost-pages.txt"
fi

run first-480x272 480x272 - "[MainMenu]\nOpenAt=10\n" 15
run first-800x480 800x480 - "[MainMenu]\nOpenAt=10\n" 15
run locked 480x272 20 "[MainMenu]\nDescribePages=true\nOpenAt=10\n" 15
grep -q '^page 18 ' "$work/locked/pages" || fail "model 20 did not show page 18 ($(head -1 "$work/locked/pages"))"
! grep -q '^page 10 ' "$work/locked/pages" || fail "model 20 showed page 10"
for f in first-480x272 first-800x480 locked; do [ -s "$out/mainmenu-$f.png" ] || fail "no picture $f"; done
echo "pages: $(grep -c '^page ' "$out/mainmenu-pages.txt"); pictures in $out/mainmenu-*.png"
