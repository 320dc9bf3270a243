#!/usr/bin/env bash
# The map point screen through the desktop host on the Monaco demo data,
# reached through the map corrections as a user taps and types, with the
# screen's state read from its test-script description (the debug settings'
# [UserInterface] DescribeScreens) and compared with what the OpenStreetMap
# extract says (osmfacts):
# - the one-way Avenue Albert II: its orientation and the direction the
#   one-way tag allows, the TOP touch area of the east-bound direction below
#   the street; Finished gives the street's own direction code unchanged,
#   closed both ways with the open direction closed, open both ways with the
#   other opened; Reverse traffic direction gives the other one-way code, and
#   after a restart the street allows the other direction; the street
#   reviewed before it is renamed, its question naming the Edit button;
# - a crossing on that street: its turn buttons, their directions and
#   permissions against the extract's arms, one-way tags and restrictions;
#   forbidding the only exit of the one-way approach warns; the crossing of
#   the street with Avenue des Papalins confirmed as a roundabout to be;
# - the exchange page without Bluetooth: both commands say Bluetooth is off.
#   navhost_map_point.sh <navhost> <osmfacts> <extract> <demo data> <correction inputs> <inputs> <output folder>
# (KEEP=1 in the environment leaves the working folder with the runs' logs.)
set -u
navhost=$1 osmfacts=$2 extract=$3 data=$4 corrections=$5 inputs=$6 out=$7
work=$(mktemp -d)
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
mkdir -p "$out" "$work/run"
fresh() { rm -rf "$work/$1" && cp -r "$data" "$work/$1" || fail "cannot copy $data"; }
debug() { printf '[MainMenu]\nOpenAt=%s\n[UserInterface]\nDescribeScreens=true\n' "$1" >"$work/run/DebugSettings.ini"; }
on=741620,4372925
run() {  # <data copy> <frames> <input file> <png name> [more navhost options]
  local copy=$1 frames=$2 input=$3 name=$4
  shift 4
  "$navhost" --headless --virtual-time --data "$work/$copy" --workdir "$work/run" --start "$on" \
    --frames "$frames" --input "$input" --png "$out/navhost-mappoint-$name.png" "$@" >"$work/out" 2>"$work/err" ||
    fail "$name: exit $? ($(tail -3 "$work/err"))"
  grep -q "navhost: $frames frames run" "$work/out" || fail "$name: no frames"
  [ -s "$out/navhost-mappoint-$name.png" ] || fail "no picture of $name"
}
# The last description of the screen of that class in the run.
screen() {
  awk -v class="$1" '
    /^screen description:$/ { b = ""; on = 1; next }
    /^screen description end$/ { on = 0; if (index(b, "name=S=" class "\n")) last = b; next }
    on { line = $0; gsub(/=T=/, "=T=\n", line); b = b line "\n" }
    END { printf "%s", last }' "$work/err"
}
value() { printf '%s' "$1" | grep -m1 "^$2=" | sed 's/^[^=]*=.=//'; }
# The hotspot of that script name: its lines up to the next hotspot.
hotspot() { printf '%s' "$1" | awk -v id="$2" '/^HOTSPOT_/ { on = 0 } $0 == "id=S=" id { on = 1 } on'; }
answer() { grep -a -m1 '^map point answer:' "$work/err"; }
field() { printf '%s' "$1" | sed -n "s/.* $2=\([^ ]*\).*/\1/p"; }

# ---- the one-way street -------------------------------------------------------------------------------------
facts=$("$osmfacts" "$extract" street "$on") || fail "osmfacts found no street at $on"
echo "extract: $facts"
axis=$(field " $facts" axis) travel=$(field " $facts" travel) name=$(printf '%s' "$facts" | sed -n 's/^name=\(.*\) oneway=.*/\1/p')
[ "$name" = "Avenue Albert II" ] || fail "the extract's street at $on is $name"
case $travel in east|west|north|south) ;; *) fail "the extract's $name is not one way ($facts)" ;; esac
other=$(case $travel in east) echo west ;; west) echo east ;; north) echo south ;; south) echo north ;; esac)

debug 45
fresh block
run block 262 "$inputs/block-unchanged.input" one-way-block
s=$(screen CMapShowPoint)
[ -n "$s" ] || fail "no map point screen for the one-way street"
echo "$s" | grep -E '^(title|street_|body_text)'
[ "$(value "$s" title)" = "Block or unblock" ] || fail "title $(value "$s" title)"
case "$(value "$s" street_name)" in "$name"*) ;; *) fail "street_name $(value "$s" street_name)" ;; esac
[ "$(value "$s" street_direction)" = "$axis" ] || fail "street_direction $(value "$s" street_direction), the extract $axis"
[ "$(value "$s" street_allowed_direction)" = "$travel" ] ||
  fail "street_allowed_direction $(value "$s" street_allowed_direction), the extract's one-way $travel"
top=$(hotspot "$s" TOP) bottom=$(hotspot "$s" BOTTOM)
[ -n "$top" ] && [ -n "$bottom" ] || fail "no TOP or BOTTOM touch area"
if [ "$axis" = west_east ]; then
  # Right-hand traffic: the east-bound toggle sits below the street.
  [ "$(value "$top" text)" = "Eastbound" ] && [ "$(value "$bottom" text)" = "Westbound" ] ||
    fail "TOP is $(value "$top" text), BOTTOM $(value "$bottom" text)"
  [ "$(value "$top" y)" -gt "$(value "$bottom" y)" ] || fail "the east-bound toggle is not below the street"
fi

# The direction code of the tag: the line's first node to its second (2) or back (3).
run block 300 "$inputs/block-unchanged.input" block-unchanged
a=$(answer)
echo "$a"
first=$(field "$a" first) second=$(field "$a" second)
[ -n "$first" ] && [ -n "$second" ] || fail "no answer of the map point screen"
fx=${first%,*} fy=${first#*,} sx=${second%,*} sy=${second#*,}
case $travel in
  east) forward=$([ "$sx" -gt "$fx" ] && echo 1 || echo 0) ;;
  west) forward=$([ "$sx" -lt "$fx" ] && echo 1 || echo 0) ;;
  north) forward=$([ "$sy" -gt "$fy" ] && echo 1 || echo 0) ;;
  south) forward=$([ "$sy" -lt "$fy" ] && echo 1 || echo 0) ;;
esac
code=$([ "$forward" = 1 ] && echo 2 || echo 3) reversed=$([ "$forward" = 1 ] && echo 3 || echo 2)
[ "$(field "$a" mode)" = 1 ] && [ "$(field "$a" cancelled)" = 0 ] || fail "mode 1 not confirmed: $a"
[ "$(field "$a" result)" = "$code" ] && [ "$(field "$a" changed)" = 0 ] || fail "unchanged: result $code changed 0 wanted: $a"
# The open direction closed: closed both ways (0).
fresh block
run block 305 "$corrections/block-street.input" block-closed
a=$(answer)
echo "$a"
[ "$(field "$a" result)" = 0 ] && [ "$(field "$a" changed)" = 1 ] || fail "closed: result 0 changed 1 wanted: $a"
# The other direction opened: open both ways (1).
fresh block
run block 305 "$inputs/open-both-ways.input" block-both --png-at 285
a=$(answer)
echo "$a"
[ "$(field "$a" result)" = 1 ] && [ "$(field "$a" changed)" = 1 ] || fail "both ways: result 1 changed 1 wanted: $a"

# Reversed: the other one-way code, stored; after a restart the street runs the other way.
fresh reverse
run reverse 262 "$inputs/reverse-street.input" reverse-question
s=$(screen CMapShowPoint)
echo "$s" | grep -E '^(title|street_|body_text)'
[ "$(value "$s" title)" = "Reverse traffic direction" ] || fail "title $(value "$s" title)"
[ "$(value "$s" body_text)" = "Reverse the traffic direction" ] || fail "question $(value "$s" body_text)"
[ "$(value "$s" street_allowed_direction)" = "$travel" ] || fail "before: $(value "$s" street_allowed_direction)"
fresh reverse
run reverse 420 "$inputs/reverse-street.input" reverse-driving
a=$(answer)
echo "$a"
[ "$(field "$a" mode)" = 2 ] && [ "$(field "$a" result)" = "$reversed" ] && [ "$(field "$a" changed)" = 1 ] ||
  fail "reversed: result $reversed changed 1 wanted: $a"
[ -s "$work/reverse/Monaco/userpatch.dat" ] || fail "the reversal was not stored"
run reverse 262 "$corrections/one-way-street.input" reverse-after-restart
s=$(screen CMapShowPoint)
echo "after a restart: $(value "$s" street_allowed_direction)"
[ "$(value "$s" street_allowed_direction)" = "$other" ] || fail "after a restart: $(value "$s" street_allowed_direction)"

# The street reviewed before its new name: the question names the Edit button; Yes confirms.
fresh review
run review 262 "$corrections/rename-street.input" review-street
s=$(screen CMapShowPoint)
echo "$s" | grep -E '^(title|street_|body_text)'
[ "$(value "$s" title)" = "Review the street" ] || fail "title $(value "$s" title)"
[ "$(value "$s" body_text)" = "Check the selected street and tap Edit to change it." ] ||
  fail "question $(value "$s" body_text)"
[ "$(value "$s" street_allowed_direction)" = "$travel" ] || fail "review: $(value "$s" street_allowed_direction)"
fresh review
run review 275 "$corrections/rename-street.input" review-confirmed
a=$(answer)
echo "$a"
[ "$(field "$a" mode)" = 5 ] && [ "$(field "$a" cancelled)" = 0 ] && [ "$(field "$a" changed)" = 1 ] ||
  fail "review: confirmed and changed wanted: $a"

# ---- a crossing on the street -------------------------------------------------------------------------------
fresh turns
run turns 500 "$corrections/crossing-turns.input" crossing-saved
a=$(answer)
echo "$a"
[ "$(field "$a" mode)" = 4 ] && [ "$(field "$a" changed)" = 1 ] || fail "turns: changed 1 wanted: $a"
[ -s "$work/turns/Monaco/userpatch.dat" ] || fail "the turn restriction was not stored"
# The crossing is the approach line's first node; its second lies back along the approach.
crossing=$("$osmfacts" "$extract" turns "$(field "$a" first)" "$(field "$a" second)") ||
  fail "osmfacts found no crossing at $(field "$a" first)"
echo "extract: $crossing"
wanted=$(printf '%s\n' "$crossing" | sed -n 's/^exit .* turn=\([^ ]*\) restricted=no$/\1 true/p;
                                          s/^exit .* turn=\([^ ]*\) restricted=yes$/\1 false/p' | sort)
fresh turns
run turns 340 "$corrections/crossing-turns.input" crossing
s=$(screen CMapShowPoint)
[ "$(value "$s" title)" = "Turn restrictions" ] || fail "title $(value "$s" title)"
shown=$(printf '%s' "$s" | awk -F'=.=' '/^id=S=TURNBUT_/ { t = 1; next } t && $1 == "turn_direction" { d = $2 }
                                         t && $1 == "allowed" { print d, $2; t = 0 }' | sort)
echo "turn buttons: $(echo $shown)"
[ -n "$shown" ] || fail "no turn buttons"
[ "$shown" = "$wanted" ] || fail "turn buttons '$(echo $shown)', the extract '$(echo $wanted)'"
# The approach is one way into the crossing: forbidding its only exit warns.
if printf '%s' "$crossing" | grep -q "oneway=in" && [ "$(printf '%s\n' "$wanted" | grep -c true)" = 1 ]; then
  fresh turns  # the map browser's first-use tutorial again
  run turns 372 "$corrections/crossing-turns.input" crossing-forbidden
  s=$(screen CMapShowPoint)
  [ "$(value "$s" flash_msg)" = "This will restrict every turn on the one-way street." ] ||
    fail "no warning: $(value "$s" flash_msg)"
  printf '%s' "$s" | grep -q '^allowed=B=false' || fail "the turn is not shown forbidden"
fi

# The crossing to become a roundabout: the roundabout drawn on the crossing, the question; Yes confirms.
debug 80
fresh roundabout
run roundabout 265 "$inputs/crossing-to-roundabout.input" crossing-to-roundabout
s=$(screen CMapShowPoint)
echo "$s" | grep -E '^(title|street_|body_text)'
[ "$(value "$s" title)" = "The roundabout is a crossing" ] || fail "title $(value "$s" title)"
[ "$(value "$s" body_text)" = "Is this correct?" ] || fail "question $(value "$s" body_text)"
fresh roundabout
run roundabout 300 "$inputs/crossing-to-roundabout.input" crossing-to-roundabout-confirmed
a=$(answer)
echo "$a"
[ "$(field "$a" mode)" = 6 ] && [ "$(field "$a" cancelled)" = 0 ] && [ "$(field "$a" changed)" = 1 ] ||
  fail "roundabout: confirmed and changed wanted: $a"
# The line the location is on, as the extract has it at the crossing.
f=$(field "$a" first) t=$(field "$a" second)
facts=$("$osmfacts" "$extract" street "$(( (${f%,*} + ${t%,*}) / 2 )),$(( (${f#*,} + ${t#*,}) / 2 ))") ||
  fail "osmfacts found no street at the crossing"
echo "extract: $facts"
[ "$(value "$s" street_direction)" = "$(field " $facts" axis)" ] &&
  [ "$(value "$s" street_allowed_direction)" = "$(field " $facts" travel)" ] ||
  fail "at the crossing: $(value "$s" street_direction) $(value "$s" street_allowed_direction), the extract $facts"

# ---- the exchange page without Bluetooth ----------------------------------------------------------------------
debug 42
fresh bluetooth
run bluetooth 200 "$inputs/bluetooth-gate.input" bluetooth --png-at 59,80,180
s=$(screen CMainMenuGadget)
[ "$(value "$s" title)" = "Exchange files" ] || fail "not the exchange page: $(value "$s" title)"
# Each of the two commands (and the opening's own choice) flashes the message.
shown=$(awk '/^screen description:$/ { f = 0 } /^flash_msg=S=Bluetooth is off$/ { f = 1 }
             /^screen description end$/ { if (f && !was) n++; was = f } END { print n + 0 }' "$work/err")
echo "Bluetooth is off: shown $shown times"
[ "$shown" -ge 3 ] || fail "Bluetooth is off shown $shown times"
grep -aq "Adding gadget CBTSendFile\|Adding gadget CBTReceiveFile" "$work/err" && fail "a Bluetooth screen opened"
echo "pictures in $out/navhost-mappoint-*.png"
