# Helpers the desktop-host test scripts share; sourced, not run:
#   . "$(dirname "$0")/<up to tests>/host/navhost_lib.sh"

# demo_data_copy SRC DEST: a copy of the demo data folder SRC in DEST that a
# run may write to (map settings, stored places, downloads), so that what
# one run writes stays out of the folder the other tests start from. The
# packs and fonts, large and only read, are linked.
demo_data_copy() {
  local src=$1 dest=$2 f
  mkdir -p "$dest"
  for f in "$src"/*; do
    case $(basename "$f") in
      *.chk | *.ttf) ln -s "$(realpath "$f")" "$dest/$(basename "$f")" ;;
      *) cp -r "$f" "$dest/" ;;
    esac
  done
}

# sim_card DATA MUID: the unit's identity in the data folder DATA, from which
# the online stand-in derives the session's key; each script names its own
# unit so that parallel runs never share a session.
sim_card() {
  mkdir -p "$1/SIMCARD"
  printf '[GPRS]\nMUID=%s\nIMEI=490154203237518\nICCID=8931040000000000016\nOPERATOR=20404\n' "$2" \
      >"$1/SIMCARD/Mobility.sim"
}

# work_folder: a scratch folder in $work, removed when the script ends (kept,
# and named, with KEEP=1 in the environment); a stand-in the script started
# in the background, its process in $peer or $stub, is stopped then too.
work_folder() {
  work=$(mktemp -d)
  peer= stub=
  trap navhost_cleanup EXIT
  if [ -n "${KEEP:-}" ]; then echo "work: $work"; fi
}
navhost_cleanup() {
  [ -n "${peer:-}" ] && kill "$peer" 2>/dev/null
  [ -n "${stub:-}" ] && kill "$stub" 2>/dev/null
  [ -n "${KEEP:-}" ] || rm -rf "$work"
}

# post URL: standard input sent to URL as a POST's body (a stand-in's
# control page), with Python's own HTTP client; fails when the stand-in
# refuses it or answers with an HTTP error.
post() {
  python3 -c 'import sys, urllib.request
request = urllib.request.Request(sys.argv[1], data=sys.stdin.buffer.read(), method="POST")
urllib.request.urlopen(request, timeout=30).read()' "$1"
}

fail() { echo "FAIL: $*"; exit 1; }

# when_seen FILE PATTERN FLAG: makes the file FLAG once a line of FILE
# matches PATTERN (grep -E), looking every 50 ms for five minutes at most.
# A stand-in answers in real time while navhost runs its frames on the
# virtual clock, as fast as the machine lets it: an input line
# "<frame> wait FLAG" holds the events after it (and an "end", a
# "picture") until the answer has come.
when_seen() {
  ( for _ in $(seq 6000); do
      grep -aqE "$2" "$1" 2>/dev/null && { touch "$3"; exit 0; }
      sleep 0.05
    done ) &
}

# case_wanted NAME: whether the script's case NAME runs: every case when ONLY
# is not in the environment, else the cases it names ("dial incoming"; the
# test list starts each case of a long script on its own that way).
# cases_done, at the script's end, fails when ONLY named a case the script
# does not have: such a run would pass having checked nothing.
cases_run=
case_wanted() {
  [ -z "${ONLY:-}" ] && return 0
  [[ " $ONLY " == *" $1 "* ]] || return 1
  cases_run="$cases_run $1 "
}
cases_done() {
  local c
  for c in ${ONLY:-}; do
    [[ "$cases_run" == *" $c "* ]] || fail "$(basename "$0") has no case \"$c\""
  done
}

# started FILE PID [SECONDS]: waits until the stand-in of process PID has
# written FILE (its device, its port) for as long as it runs, SECONDS at
# most (default 60: on a loaded machine, beside tests that wait, a Python
# stand-in can take more than the ten seconds it takes at most alone);
# false when it did not.
started() {
  local deadline=$((SECONDS + ${3:-60}))
  while [ "$SECONDS" -lt "$deadline" ]; do
    [ -s "$1" ] && return 0
    kill -0 "$2" 2>/dev/null || break
    sleep 0.05
  done
  [ -s "$1" ]
}

# peer_side NAME SCENARIO: a side of the stand-in phone (tools/phonepeer in
# the source folder $src) on a pseudo-terminal, with the scenario text
# SCENARIO; its scenario, log and output in $case/NAME.*, its device in
# $pty, its process added to $peers. For a phone whose sides (hands-free,
# dial-up) each have a terminal of their own; stop_peers ends them all.
peers=
peer_side() {
  printf '%s' "$2" >"$case/$1.json"
  python3 "$src/tools/phonepeer/phonepeer.py" --pty --scenario "$case/$1.json" --log "$case/$1.log" \
      >"$case/$1.out" 2>"$case/$1.stderr" </dev/null &
  local pid=$! how begun=$SECONDS
  peers="$peers $pid"
  started "$case/$1.out" $pid
  pty=$(head -1 "$case/$1.out")
  # Under a heavy load a side once came back running with nothing printed
  # long before the wait's end: it gets the wait once more, and a failure
  # says what was seen, so that the next one can be read.
  if [ -z "$pty" ] && kill -0 "$pid" 2>/dev/null; then
    started "$case/$1.out" $pid
    pty=$(head -1 "$case/$1.out")
  fi
  if [ -z "$pty" ]; then
    if kill -0 "$pid" 2>/dev/null; then how="still running"; else how="exit 0"; wait "$pid" || how="exit $?"; fi
    fail "$1: the stand-in printed no device ($how after $((SECONDS - begun)) s; its output $(wc -c <"$case/$1.out") bytes; $(tail -5 "$case/$1.stderr" | tr '\n' ' '))"
  fi
}
stop_peers() {
  for p in $peers; do kill "$p" 2>/dev/null; done
  peers=
}

# online_stand_in: the online stand-in (tools/servicestub in the source
# folder $src) for the unit of the case folder $case, on a port of its
# choosing, its process in $stub; the unit's data folder $case/data (with
# its SIM card, see sim_card) gets the service key and the stand-in's
# address as its service discovery.
online_stand_in() {
  python3 "$src/tools/servicestub/servicestub.py" --port 0 --port-file "$case/port" --log "$case/stub.log" \
      --service-key K3yOf8Ch --sim "$case/data/SIMCARD/Mobility.sim" >"$case/stub.out" 2>&1 &
  stub=$!
  started "$case/port" $stub
  [ -s "$case/port" ] || fail "the online stand-in did not start ($(cat "$case/stub.out"))"
  printf 'K3yOf8Ch\n' >"$case/data/servicekey.txt"
  printf '127.0.0.1:%s\n/proxy/directory.php\n' "$(cat "$case/port")" >"$case/data/servicediscovery.txt"
}

# legal_warning_accepted FILE [WxH] [FRAME]: every start of the unit shows
# the standard legal warning (switching on clears its acceptance); a tap on
# its Accept button, bottom right, goes past it to the screen the start
# leaves: before frame FRAME (default 0, before the first frame; a later one
# where the start stacks a screen over the warning, such as the route status
# of a route planned at start-up). Puts the tap before the events of the
# input file FILE (made when missing) for a screen of WxH (default 480x272).
legal_warning_accepted() {
  local file=$1 size=${2:-480x272} frame=${3:-0} w h
  w=${size%x*} h=${size#*x}
  { printf '%d down %d %d\n%d up %d %d\n' "$frame" $((w - 20)) $((h - 12)) "$frame" $((w - 20)) $((h - 12))
    [ -f "$file" ] && cat "$file"; } >"$file.accepted"
  mv "$file.accepted" "$file"
}

# stop_navhost PID DATA SRC: ends a navigator started in the background
# (process PID, data folder DATA, source folder SRC) as another program
# would, with StopApplication through the command interface (its features
# need SDK=true), so that it saves and writes its picture; returns its exit
# status, or 124 when it did not end within a minute of the request.
# Scripts whose stand-ins run in real time start the navigator with more
# frames than they need and stop it once their driver is done: how many
# frames a pty's link takes depends on the machine's load, not the script.
stop_navhost() {
  local pid=$1 data=$2 src=$3 i
  if kill -0 "$pid" 2>/dev/null; then
    python3 "$src/tools/sdkclient/sdkclient.py" --dir "$data" --timeout 60 'StopApplication|' >/dev/null 2>&1
    for i in $(seq 1200); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
    if kill -0 "$pid" 2>/dev/null; then
      kill "$pid"
      wait "$pid" 2>/dev/null
      return 124
    fi
  fi
  wait "$pid"
}
