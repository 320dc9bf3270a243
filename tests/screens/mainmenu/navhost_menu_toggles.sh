#!/usr/bin/env bash
# The clock switch (command 19540) end to end in navhost on a copy of the
# demo data: the menu opened at page 98, on which the debug settings put the
# clock switch, the screen rotation, the exit and the version information
# (no list of the desktop device holds the clock switch). "1" flips the
# clock in the title bar, "3" exits, saving the settings at once; the
# settings file then differs from the one an exit-only run writes in the
# two bytes that hold settings word 804 (the word is written twice in the
# file), the next start shows the clock switch on its other face, and
# switching back writes the first file byte for byte. "4" is the version
# information: the about screen, which any key but its own closes again.
#   navhost_menu_toggles.sh <navhost> <demo data folder> <output folder>
set -u
. "$(dirname "$0")/../../host/navhost_lib.sh"
navhost=$1 data=$2 out=$3
work=$(mktemp -d)
mkdir -p "$out"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# A copy of the demo data whose files may be written (the packs are shared).
copy() {
  mkdir -p "$1"
  demo_data_copy "$data" "$1"
  printf '[MainMenu]\nOpenAt=98\nTestPage=19540_19703_700003_19538\nDescribePages=true\n' >"$1/DebugSettings.ini"
}
run() {  # <folder> <name> <frames> <events...>; $frames: the frames run
  local folder=$1 name=$2
  printf '%s\n' "0 mainmenu" "${@:4}" >"$folder/$name.input"
  "$navhost" --headless --virtual-time --data "$folder" --workdir "$folder" --frames "$3" \
    --input "$folder/$name.input" --png "$out/mainmenu-toggle-$name.png" >"$folder/$name.out" 2>"$folder/$name.err" ||
    fail "$name: exit $? ($(tail -3 "$folder/$name.out"))"
  frames=$(sed -n 's/^navhost: \([0-9]*\) frames run.*/\1/p' "$folder/$name.out")
}
# The face of the clock switch the last build of page 98 showed: "<text> <state>".
clock_face() {
  awk '/^CMainMenuGadget: page 98/ { p = 1 } p && /^text=S=/ { t = substr($0, 8) }
       p && /^command=I=19540$/ { c = 1 } c && /^state=I=/ { f = t " " substr($0, 9); c = 0; p = 0 }
       END { print f }' "$1"
}

copy "$work/a"
run "$work/a" exit-only 200 "100 key 51"
[ "$frames" = 101 ] || fail "the exit did not end the run (frames $frames)"
[ "$(clock_face "$work/a/exit-only.err")" = "Hide clock 1" ] || fail "start face: $(clock_face "$work/a/exit-only.err")"

copy "$work/b"
run "$work/b" switched 200 "100 key 49" "150 key 51"
[ "$frames" = 151 ] || fail "the exit after the switch did not end the run (frames $frames)"
[ "$(clock_face "$work/b/switched.err")" = "Show clock 0" ] || fail "switched face: $(clock_face "$work/b/switched.err")"
# Word 804 (a Bool: 2 true, 1 false) is the only change, at both its places.
diffs=$(cmp -l "$work/a/newsettings.dat" "$work/b/newsettings.dat")
[ "$(echo "$diffs" | wc -l)" = 2 ] || fail "the saved settings differ in more than word 804: $diffs"
echo "$diffs" | awk '$2 != 2 || $3 != 1 { exit 1 }' || fail "word 804 was not written false: $diffs"

# The next start reads it back.
run "$work/b" restarted 150
[ "$(clock_face "$work/b/restarted.err")" = "Show clock 0" ] || fail "after the restart: $(clock_face "$work/b/restarted.err")"
# Switching back restores the first file.
run "$work/b" switched-back 200 "100 key 49" "150 key 51"
cmp -s "$work/a/newsettings.dat" "$work/b/newsettings.dat" || fail "switching back did not restore the settings file"

# The version item opens the about screen; the next key closes it, and the
# menu stays as it was (the clock switch unchanged).
copy "$work/c"
run "$work/c" about 150 "100 key 52" "120 key 49"
awk '/^CMainMenuGadget: page 98/ { p = 1 } p && /^command=I=19538$/ { c = 1 } c && /^state=I=/ { print; exit }' \
  "$work/c/about.err" | grep -q '^state=I=0$' || fail "the version item is greyed"
grep -qxF 'Adding gadget CAboutBox' "$work/c/about.err" || fail "the version item did not open the about screen"
[ "$(clock_face "$work/c/about.err")" = "Hide clock 1" ] || fail "the menu did not stay as it was after the about screen"
for f in exit-only switched restarted switched-back about; do [ -s "$out/mainmenu-toggle-$f.png" ] || fail "no picture $f"; done
echo "clock switch saved, read back and restored; pictures in $out/mainmenu-toggle-*.png"
