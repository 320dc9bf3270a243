#!/usr/bin/env bash
# The mobile-data set-up in the desktop host on the demo data, with the
# stand-in phone (tools/phonepeer: its hands-free side on one channel, its
# dial-up side on another) and the online stand-in (tools/servicestub).
#   navhost_mobile_data.sh <navhost> <demosettings> <demo data folder> <source folder> <picture folder> [CASE...]
set -u
. "$(dirname "$0")/../../../host/navhost_lib.sh"
navhost=$(realpath "$1") demosettings=$(realpath "$2") data=$(realpath "$3") src=$(realpath "$4") pictures=$5
shift 5
work_folder
mkdir -p "$pictures"

# peer NAME SCENARIO: a stand-in phone side on a pseudo-terminal; its
# device in $pty, its process added to $peers.
peers=
peer_side() {
  printf '%s' "$2" >"$case/$1.json"
  python3 "$src/tools/phonepeer/phonepeer.py" --pty --scenario "$case/$1.json" --log "$case/$1.log" \
      >"$case/$1.out" </dev/null &
  peers="$peers $!"
  for _ in $(seq 100); do [ -s "$case/$1.out" ] && break; sleep 0.1; done
  pty=$(head -1 "$case/$1.out")
  [ -n "$pty" ] || fail "$1: the stand-in printed no device"
}
stop_peers() {
  for p in $peers; do kill "$p" 2>/dev/null; done
  peers=
}
trap 'stop_peers; navhost_cleanup' EXIT

# setup CASE NAME HF_SCENARIO DUN_SCENARIO [demosettings options...]: a case
# folder with the demo data, a phone of that Bluetooth name paired (hands-free
# on channel 3, dial-up on channel 4), the two stand-in sides and the online
# stand-in.
setup() {
  case=$work/$1
  local name=$2 hf=$3 dun=$4
  shift 4
  mkdir -p "$case/data"
  demo_data_copy "$data" "$case/data"
  sim_card "$case/data" "MOBDATA${RANDOM}"
  peer_side hf "$hf"
  local hf_pty=$pty
  peer_side dun "$dun"
  local dun_pty=$pty
  (cd "$case" && "$demosettings" "$case/data" --phone 00:1A:2B:3C:4D:5E 3 --phone-name "$name" \
      --phone-service 0x1103 4 "$@" 388=1 390=0 391=1 41917=1 >"$case/settings.out" 2>&1) \
      || fail "$1: demosettings ($(tail -3 "$case/settings.out"))"
  mkdir -p "$case/data/var/run"
  printf '1' >"$case/data/var/run/bluetooth_enabled"
  python3 "$src/tools/servicestub/servicestub.py" --port 0 --port-file "$case/port" --log "$case/stub.log" \
      --service-key K3yOf8Ch --sim "$case/data/SIMCARD/Mobility.sim" >"$case/stub.out" 2>&1 &
  stub=$!
  for _ in $(seq 100); do [ -s "$case/port" ] && break; sleep 0.05; done
  [ -s "$case/port" ] || fail "the online stand-in did not start ($(cat "$case/stub.out"))"
  printf 'K3yOf8Ch\n' >"$case/data/servicekey.txt"
  printf '127.0.0.1:%s\n/proxy/directory.php\n' "$(cat "$case/port")" >"$case/data/servicediscovery.txt"
  printf '[Features]\nBluetooth=true\nHandsfree=true\nDUN=true\n[Bluetooth]\nBusAddress=none\n[BluetoothLinks]\n001A2B3C4D5E_3="pty:%s"\n001A2B3C4D5E_4="pty:%s"\n[UserInterface]\nDescribeScreens=true\n[MobileData]\nOpen=wizard\nStartMode=%s\n' \
      "$hf_pty" "$dun_pty" "${start_mode:-2}" >"$case/DebugSettings.ini"
}

# run NAME INPUT FRAMES: navhost on the case, the last frame as NAME.png.
run() {
  local name=$1 input=$2 frames=$3
  printf "$input" >"$case/$name.input"
  legal_warning_accepted "$case/$name.input"
  timeout 600 "$navhost" --headless --virtual-time --data "$case/data" --workdir "$case" --start 742450,4373900 --frames "$frames" \
      --input "$case/$name.input" --png "$case/$name.png" >"$case/$name.out" 2>"$case/$name.err" \
      || fail "$name: exit $? ($(tail -5 "$case/$name.err"))"
}

setup auto "Stand-in phone" '{}' '{"data": {"apn": ["internet"]}}'
run auto '' 1500
echo "work: $work"
