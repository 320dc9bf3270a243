#!/usr/bin/env bash
# The data link through the phone in the desktop host on the demo data, with
# the stand-in phone (tools/phonepeer: its hands-free side on channel 3, its
# dial-up side on channel 4, which takes only the data calls its scenario
# names) and the online stand-in (tools/servicestub). The Bluetooth
# preferences open at the start ([Bluetooth] StartScreen=108); nothing opens
# the set-up wizard but the link.
# - wizard: a unit whose phone has no dial-up settings turns the data
#   connection on: the wizard opens (start mode 1: its introduction first),
#   finds the settings and reports them; once it closed, the link the
#   online services now use dials with the stored settings (the context
#   command and the dial at the stand-in), opens, and the services' requests
#   go over it, the phone hearing that data use begins and ends (the set-up's
#   own checks went over the desktop's network); turning the
#   data connection off again lets the link's users go: the escape and the
#   hang-up at the stand-in; the settings kept after a restart, where
#   turning the data connection on dials at once, without the wizard;
# - use: data through the phone on at the start (a new unit's setting) and
#   no settings: the wizard opens once the driving view shows, in start mode
#   0, and the link dials after it;
# - refused: the phone refuses the data call: the link fails with the
#   phone's answer, shown as "Connection error|NO CARRIER";
# - unsafe: settings kept with a quote in the access point (as a scrambled
#   settings file could hold them): refused before anything is dialled.
# Pictures of each end are kept.
#   navhost_data_link.sh <navhost> <demosettings> <demo data folder> <source folder> <picture folder> [CASE...]
set -u
. "$(dirname "$0")/../../../host/navhost_lib.sh"
navhost=$(realpath "$1") demosettings=$(realpath "$2") data=$(realpath "$3") src=$(realpath "$4") pictures=$5
shift 5
work_folder
mkdir -p "$pictures"

trap 'stop_peers; navhost_cleanup' EXIT

# debug_settings HF_PTY DUN_PTY: the case's debug settings.
debug_settings() {
  printf '[Features]\nBluetooth=true\nHandsfree=true\nDUN=true\n[Bluetooth]\nBusAddress=none\n%b[BluetoothLinks]\n001A2B3C4D5E_3="pty:%s"\n001A2B3C4D5E_4="pty:%s"\n[UserInterface]\nDescribeScreens=true\n' \
      "${start_screen-StartScreen=108\\n}" "$1" "$2" >"$case/DebugSettings.ini"
}

# setup CASE HF_SCENARIO DUN_SCENARIO [demosettings options...]
setup() {
  case=$work/$1
  local hf=$2 dun=$3
  shift 3
  mkdir -p "$case/data"
  demo_data_copy "$data" "$case/data"
  sim_card "$case/data" "DATALINK${RANDOM}"
  peer_side hf "$hf"
  local hf_pty=$pty
  peer_side dun "$dun"
  (cd "$case" && "$demosettings" "$case/data" --phone 00:1A:2B:3C:4D:5E 3 --phone-name "Stand-in phone" \
      --phone-service 0x1103 4 "$@" 388=1 390=0 391=1 41917=1 >"$case/settings.out" 2>&1) \
      || fail "$1: demosettings ($(tail -3 "$case/settings.out"))"
  mkdir -p "$case/data/var/run"
  printf '1' >"$case/data/var/run/bluetooth_enabled"
  online_stand_in
  debug_settings "$hf_pty" "$pty"
}
peers_again() {
  stop_peers
  peer_side hf "$1"
  local hf_pty=$pty
  peer_side dun "$2"
  debug_settings "$hf_pty" "$pty"
}

# run NAME INPUT FRAMES: navhost on the case (model 29: the preferences'
# fourth item is the data connection), the last frame as NAME.png.
run() {
  local name=$1 input=$2 frames=$3
  printf "$input" >"$case/$name.input"
  # The legal warning answered; the preferences the start asks for open
  # after it.
  legal_warning_accepted "$case/$name.input"
  timeout 600 "$navhost" --headless --virtual-time --model 29 --data "$case/data" --workdir "$case" --start 742450,4373900 \
      ${png_at:+--png-at $png_at} --frames "$frames" --input "$case/$name.input" --png "$case/$name.png" \
      >"$case/$name.out" 2>"$case/$name.err" || fail "$name: exit $? ($(tail -5 "$case/$name.err"))"
}
lines() { grep -a '^data link: \|^apn wizard: closed\|^apn wizard: question\|^phone: data use\|^online: ' "$case/$1.err"; }
expect() { lines "$1" | grep -aqF -- "$2" || fail "$1: no \"$2\" in: $(lines "$1" | tail -20)"; }
# The dial-up side's notes, and what it received.
dun_notes() { grep -a '^-- ' "$case/dun.log" | sed 's/^-- //'; }
dun_got() { grep -aqxF -- "<< $1" "$case/dun.log"; }
# The line number in the run's output of the first line holding TEXT (after
# line FROM when given).
at() { lines "$1" | grep -naF -- "$2" | awk -F: -v from="${3:-0}" '$1 > from { print $1; exit }'; }

cases=${*:-wizard use refused unsafe}
for c in $cases; do
  case $c in
  wizard)
    setup wizard '{}' '{"data": {"apn": ["internet"], "dial": ["*99#"]}}' 389=0
    # The data item (4); yes to the introduction; Continue on the thanks;
    # later the data item again (off).
    png_at=300,1900 run wizard '150 key 52\n300 key 89\n1900 key 13\n3400 key 52\n' 3800
    expect wizard 'switched on'
    expect wizard 'no dial-up settings: the set-up wizard opened in start mode 1'
    expect wizard 'question 10000: Set up the data connection of your phone'
    expect wizard 'question 10020: The connection through %s works'
    expect wizard 'apn wizard: closed with 0'
    expect wizard 'set-up restart: access point "internet", dial *99#'
    expect wizard 'dialling *99# (access point "internet")'
    expect wizard 'state opening -> opened'
    expect wizard 'phone: data use begins'
    expect wizard 'phone: data use ends'
    expect wizard 'the last user let go: hanging up'
    expect wizard 'hung up (OK)'
    expect wizard 'switched off'
    # The order: the wizard closed before the link dialled; data use
    # began once the link was open; the hang-up after the data use.
    closed=$(at wizard 'apn wizard: closed') opened=$(at wizard 'state opening -> opened')
    [ "$closed" -lt "$(at wizard 'dialling *99#')" ] || fail "wizard: dialled before the wizard closed"
    begins=$(at wizard 'phone: data use begins' "$opened")
    [ -n "$begins" ] || fail "wizard: no data use over the open link"
    ends=$(at wizard 'phone: data use ends' "$begins")
    [ -n "$ends" ] && [ "$ends" -lt "$(at wizard 'hanging up')" ] || fail "wizard: hung up before the data use ended"
    # At the stand-in: the wizard's probe call, then the link's call with
    # the stored settings, its escape and its hang-up.
    [ "$(dun_notes | grep -c '^data call \*99# apn internet')" = 2 ] || fail "wizard: not two data calls: $(dun_notes)"
    dun_got 'AT+CGDCONT=1,"IP","internet"' || fail "wizard: no context command at the stand-in"
    dun_got 'ATD*99#' || fail "wizard: no dial at the stand-in"
    dun_notes | grep -q '^data call escaped' || fail "wizard: no escape at the stand-in: $(dun_notes)"
    dun_notes | grep -q '^hang-up' || fail "wizard: no hang-up at the stand-in: $(dun_notes)"
    grep -q '"path": "/svc/apn/apn_log"' "$case/stub.log" || fail "wizard: no report at the online stand-in"
    cp "$case/wizard-300.png" "$pictures/navhost-data-link-wizard.png"
    cp "$case/wizard-1900.png" "$pictures/navhost-data-link-thanks.png"
    cp "$case/wizard.png" "$pictures/navhost-data-link-off.png"
    # After a restart the data connection turned on again: the settings
    # were kept, so no wizard: the link dials with them.
    peers_again '{}' '{"data": {"apn": ["internet"], "dial": ["*99#"]}}'
    run wizard-restart '150 key 52\n' 1200
    expect wizard-restart 'state opening -> opened'
    ! lines wizard-restart | grep -aq 'set-up wizard opened' || fail "wizard-restart: the wizard opened again"
    dun_got 'ATD*99#' || fail "wizard-restart: no dial at the stand-in"
    ;;
  use)
    # Data through the phone on (as a new unit has it) but no settings: the
    # online services' first use of the link opens the wizard once the
    # driving view shows, in start mode 0 (its introduction, and the
    # phone's permission before the thanks); then the link dials.
    start_screen= setup use '{}' '{"data": {"apn": ["internet"], "dial": ["*99#"]}}' 389=1
    start_screen= png_at=2700 run use '700 key 89\n2800 key 13\n3200 key 13\n' 4000
    expect use 'state unconnected -> set-up'
    expect use 'no dial-up settings: the set-up wizard opened in start mode 0'
    expect use 'question 10000: Set up the data connection of your phone'
    expect use 'question 10200: Allow %s to connect'
    expect use 'apn wizard: closed with 0'
    expect use 'dialling *99# (access point "internet")'
    expect use 'state opening -> opened'
    [ "$(lines use | grep -c 'set-up wizard opened')" = 1 ] || fail "use: the wizard opened more than once"
    cp "$case/use-2700.png" "$pictures/navhost-data-link-use-permission.png"
    cp "$case/use.png" "$pictures/navhost-data-link-use.png"
    ;;
  refused)
    setup refused '{}' '{"state": {"refuse_data": true}}' --phone-dun internet '*99#' 389=1
    png_at=60 run refused '' 800
    expect refused 'dialling *99# (access point "internet")'
    expect refused 'failed: the phone refused the data call (NO CARRIER)'
    expect refused 'flash "Connection error|NO CARRIER"'
    dun_notes | grep -q '^data call refused \*99# apn internet' || fail "refused: the stand-in did not refuse: $(dun_notes)"
    ! lines refused | grep -aq 'phone: data use begins' || fail "refused: data use without a call"
    grep -aqx 'flash_msg=S=Connection error|NO CARRIER' "$case/refused.err" || fail "refused: the screen showed no failure"
    cp "$case/refused-60.png" "$pictures/navhost-data-link-refused.png"
    ;;
  unsafe)
    setup unsafe '{}' '{"data": {}}' --phone-dun 'inter"net' '*99#' 389=1
    run unsafe '' 600
    expect unsafe 'failed: the stored access point or dial string holds a double quote'
    ! dun_got 'ATD*99#' || fail "unsafe: the settings were dialled"
    ! grep -aq 'CGDCONT' "$case/dun.log" || fail "unsafe: a context command reached the phone"
    ;;
  *) fail "no case $c" ;;
  esac
  stop_peers
  kill "$stub" 2>/dev/null
done
echo "the data link through the phone: $cases"
