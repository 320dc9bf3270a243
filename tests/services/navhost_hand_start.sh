#!/usr/bin/env bash
# The README's recipe for trying the online services by hand ("Online
# services"), run as written on a fresh copy of the demo data: its lines are
# taken from the README, only the folders, the binaries and the port are
# put in (the navigator headless, on virtual time, instead of its window).
# - the first start fetches the directory, logs on (the stand-in deciphers
#   the logon body), reaches the back end and writes no failure to the error
#   report; the main menu's services page offers Weather (picture kept);
# - a restart on the same port logs on again from the kept directory;
# - a stand-in on another port gets nothing while the kept directory names
#   the old one (as the README warns); one start without
#   "servicediscovery.txt" makes the navigator forget it, and the next one
#   fetches it from the new port and logs on there;
# - a "servicekey.txt" without the stand-in's key gets the refused logon
#   the README names.
#   navhost_hand_start.sh <navhost> <demo data folder> <source folder> <picture folder>
set -u
. "$(dirname "$0")/../host/navhost_lib.sh"
navhost=$(realpath "$1") data=$(realpath "$2") source=$(realpath "$3") pictures=$4
work_folder
mkdir -p "$pictures"
case=$work

free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

# The recipe: the indented block of the README that starts with the copy of
# the demo data, up to its first empty line.
awk '/^    cp -r build\/release\/data \/tmp\/navdata$/ { on = 1 } on && /^$/ { exit } on { print substr($0, 5) }' \
    "$source/README.md" >"$work/recipe.txt"
[ -s "$work/recipe.txt" ] || fail "no hand-start recipe in the README"
grep -q '^build/release/host/navhost --data /tmp/navdata$' "$work/recipe.txt" || fail "the recipe starts no navigator"
port=$(free_port)
sed -e "s#/tmp/navdata#$work/navdata#g" -e "s#build/release/data#$data#g" \
    -e "s#tools/servicestub/#$source/tools/servicestub/#g" -e "s#/tmp/stub.log#$work/stub.log#g" \
    -e "s#8765#$port#g" -e 's#^build/release/host/navhost .*#stub=$!#' \
    "$work/recipe.txt" >"$work/recipe.sh"
grep -q 'stub=\$!' "$work/recipe.sh" || fail "the recipe's navigator line was not found"

# start NAME [INPUT FRAMES [CLOCK]]: the navigator on the recipe's data
# folder, on virtual time unless CLOCK is "real" (the back end's login
# follows its directory only after some seconds of the real clock: virtual
# frames run past it).
start() {
  local name=$1 input=${2:-} frames=${3:-600} clock=--virtual-time
  [ "${4:-}" = real ] && clock=
  printf "$input" >"$work/$name.input"
  "$navhost" --headless $clock --data "$work/navdata" --workdir "$work" --frames "$frames" \
      --input "$work/$name.input" --png "$work/$name.png" >"$work/$name.out" 2>"$work/$name.err" \
      || fail "$name: exit $? ($(tail -5 "$work/$name.err"))"
}
# start_until NAME FILE PATTERN: a start on virtual time that runs until a
# line of FILE (the stand-in's log, the error report) matches PATTERN, and
# 30 frames more: the stand-in answers on the machine's clock while the
# frames run as fast as the build lets them (an optimised build runs a
# fixed count of frames before the answer has come); 60,000 frames at most.
start_until() {
  local name=$1
  rm -f "$work/$name.seen"
  when_seen "$2" "$3" "$work/$name.seen"
  start "$name" "1 wait $work/$name.seen\n31 end\n" 60000
}
# stand_in PORT LOG: the stand-in as the recipe starts it, on PORT.
stand_in() {
  if [ -n "${stub:-}" ]; then
    kill "$stub" 2>/dev/null
    for _ in $(seq 100); do kill -0 "$stub" 2>/dev/null || break; sleep 0.05; done
  fi
  python3 "$source/tools/servicestub/servicestub.py" --port "$1" --service-key MYKEY123 --token-key TOKENKEY \
      --prelogin-key PRELOGIN --traffic TRAFFIC,TMC_MC1 --sim "$work/navdata/SIMCARD/Mobility.sim" \
      --log "$2" >"$2.out" 2>&1 &
  stub=$!
  wait_for_stand_in "$1"
}
wait_for_stand_in() {
  for _ in $(seq 100); do
    python3 -c "import socket, sys; socket.create_connection(('127.0.0.1', int(sys.argv[1])), 1)" "$1" 2>/dev/null && return
    sleep 0.05
  done
  fail "the stand-in did not start on $1"
}
# paths LOG: the paths the stand-in was asked for, one a line, with the
# logon's verdict.
paths() {
  [ -f "$1" ] || return 0
  python3 -c '
import json, sys
for line in open(sys.argv[1]):
    d = json.loads(line)
    print(d["path"], d.get("summary", "").split(" ")[1] if d["path"] == "/svc/logon/logon" else "")' "$1"
}

# The first start, with the main menu's services page (the privacy question
# answered).
(set -e; cd "$work"; . "$work/recipe.sh"; echo "$stub" >"$work/stub.pid") >"$work/recipe.out" 2>&1 \
    || fail "the recipe's steps: $(cat "$work/recipe.out")"
stub=$(cat "$work/stub.pid")
wait_for_stand_in "$port"
printf '[MainMenu]\nOpenAt=3\n[UserInterface]\nDescribeScreens=true\n' >"$work/DebugSettings.ini"
start first '150 mainmenu\n200 down 240 252\n201 up 240 252\n' 300 real
cp "$work/first.png" "$pictures/navhost-hand-start-services.png"
paths "$work/stub.log" >"$work/first.paths"
grep -qx '/proxy/directory.php ' "$work/first.paths" || fail "no directory fetched: $(cat "$work/first.paths")"
grep -qx '/svc/logon/logon record=ok' "$work/first.paths" || fail "the logon did not hold: $(cat "$work/first.paths")"
grep -qx '/services/directory.php ' "$work/first.paths" || fail "the back end's directory was not fetched"
grep -q '^/backend' "$work/first.paths" || fail "the back end was not reached"
[ -f "$work/navdata/ruzevuerror.txt" ] && fail "failed requests: $(grep -v '^\[' "$work/navdata/ruzevuerror.txt" | head -20)"
python3 - "$work/first.err" <<'PY' || fail "the services page"
import sys
# The screen descriptions (DescribeScreens): the last one of the services
# page, its items' texts with whether each is enabled.
page, current, items = None, None, []
# A group's marker ("GADGET_PROPERTIES=T=") runs on into its first line.
for line in open(sys.argv[1], errors='replace').read().replace('=T=', '=T=\n').splitlines():
    line = line.rstrip('\n')
    if line == 'screen description:':
        current, items = {}, []
    elif line == 'screen description end' and current is not None:
        if current.get('name') == 'CMainMenuGadget' and current.get('title') == 'Pelmar services':
            page = items
        current = None
    elif current is not None and '=' in line:
        key, kind, value = (line.split('=', 2) + ['', ''])[:3]
        current.setdefault(key, value)
        if key == 'text':
            items.append([value, None])
        elif key == 'is_enabled' and items and items[-1][1] is None:
            items[-1][1] = value
assert page is not None, 'the services page was not shown'
weather = [enabled for text, enabled in page if text == 'Weather']
print('services page: Weather enabled %s' % weather)
assert weather == ['true'], 'weather greyed once logged on'
PY
rm -f "$work/DebugSettings.ini"

# The same port again: the kept directory holds, the logon goes out.
stand_in "$port" "$work/again.log"
start_until again "$work/again.log" '"/svc/logon/logon"'
paths "$work/again.log" >"$work/again.paths"
grep -qx '/svc/logon/logon record=ok' "$work/again.paths" || fail "no logon on the same port: $(cat "$work/again.paths")"

# Another port: nothing reaches it while the kept directory names the old
# one; a start without the directory file forgets it.
moved=$(free_port)
stand_in "$moved" "$work/moved.log"
printf '127.0.0.1:%s\n/proxy/directory.php\n' "$moved" >"$work/navdata/servicediscovery.txt"
start pinned
[ -s "$work/moved.log" ] && fail "the kept directory did not pin the old port: $(paths "$work/moved.log")"
mv "$work/navdata/servicediscovery.txt" "$work/servicediscovery.txt"
start forget '' 30
mv "$work/servicediscovery.txt" "$work/navdata/servicediscovery.txt"
start_until moved "$work/moved.log" '"/svc/logon/logon"'
paths "$work/moved.log" >"$work/moved.paths"
grep -qx '/proxy/directory.php ' "$work/moved.paths" || fail "the directory was not fetched again: $(cat "$work/moved.paths")"
grep -qx '/svc/logon/logon record=ok' "$work/moved.paths" || fail "no logon on the new port: $(cat "$work/moved.paths")"

# A key the stand-in was not given: the refused logon, in the error report.
printf 'OTHERKEY\nTOKENKEY\nPRELOGIN\n' >"$work/navdata/servicekey.txt"
rm -f "$work/navdata/ruzevuerror.txt"
stand_in "$moved" "$work/refused.log"
# The report is written when the refusal has come back over the socket,
# which runs on the machine's clock while the frames run on the virtual
# one: the run goes on until the report holds it.
start_until refused "$work/navdata/ruzevuerror.txt" '403'
grep -q '"summary": "logon body does not decipher' "$work/refused.log" || fail "the wrong key was not refused: $(paths "$work/refused.log")"
tr -d '\r' <"$work/navdata/ruzevuerror.txt" | grep -qx '403' || fail "the refused logon is not in the error report"
echo "hand start: $(tr '\n' ' ' <"$work/first.paths" | cut -c1-200)"
echo "picture: $pictures/navhost-hand-start-services.png"
