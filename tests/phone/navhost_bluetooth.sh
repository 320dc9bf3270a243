#!/usr/bin/env bash
# The Bluetooth switch in the desktop host on the demo map: with Bluetooth
# on in the settings the start runs the control program with "resume" and
# the end runs it with "suspend" (waiting for it), and the state marker
# says so after each; in flight mode, or with Bluetooth off, the control
# program never runs. The control program is a stand-in of the test's own
# that notes its argument and what the marker said when it ran.
#   navhost_bluetooth.sh <navhost> <demosettings> <demo data folder>
set -u
. "$(dirname "$0")/../host/navhost_lib.sh"
navhost=$1 demosettings=$2 data=$3
work_folder

# run NAME WORD=VALUE...: the host on a fresh copy of the demo data whose
# settings have the words given; the control program's notes in
# $work/NAME/control.log, the marker after the run in $work/NAME/marker.
run() {
  local name=$1; shift
  local dir=$work/$name
  mkdir -p "$dir/data" "$dir/run"
  demo_data_copy "$data" "$dir/data"
  printf '#!/bin/sh\nprintf "%%s %%s\\n" "$1" "$(cat "%s" 2>/dev/null || echo none)" >>"%s"\n' \
      "$dir/data/var/run/bluetooth_enabled" "$dir/control.log" >"$dir/control"
  chmod +x "$dir/control"
  printf '[Features]\nBluetooth=true\n[Bluetooth]\nControlProgram="%s"\nBusAddress=none\n' "$dir/control" \
      >"$dir/run/DebugSettings.ini"
  (cd "$dir/run" && "$demosettings" "$dir/data" "$@" >"$dir/run/settings.out" 2>&1) ||
      fail "$name: demosettings ($(tail -3 "$dir/run/settings.out"))"
  : >"$dir/control.log"
  "$navhost" --headless --virtual-time --data "$dir/data" --workdir "$dir/run" --frames 120 \
      >"$dir/run/out" 2>"$dir/run/err" || fail "$name: exit $? ($(tail -5 "$dir/run/err"))"
  cat "$dir/data/var/run/bluetooth_enabled" 2>/dev/null >"$dir/marker" || echo none >"$dir/marker"
}

# Bluetooth on: "resume" while the marker still says nothing, "suspend"
# once it says on; off at the end.
run on 388=1 390=0
[ "$(cat "$work/on/control.log")" = "$(printf 'resume none\nsuspend 1')" ] ||
    fail "Bluetooth on: the control ran as: $(cat "$work/on/control.log")"
[ "$(cat "$work/on/marker")" = 0 ] || fail "Bluetooth on: the marker after the end: $(cat "$work/on/marker")"

# Flight mode, and Bluetooth off: nothing is switched.
for case in "flight 388=1 390=1" "off 388=0 390=0"; do
  set -- $case
  run "$@"
  [ ! -s "$work/$1/control.log" ] || fail "$1: the control ran: $(cat "$work/$1/control.log")"
done
echo "Bluetooth switched on at the start and off at the end; not switched in flight mode or when off"
