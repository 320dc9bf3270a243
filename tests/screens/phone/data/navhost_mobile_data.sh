#!/usr/bin/env bash
# The mobile-data set-up wizard in the desktop host on the demo data, with
# the stand-in phone (tools/phonepeer: its hands-free side on channel 3,
# its dial-up side on channel 4, which takes only the data calls its
# scenario names) and the online stand-in (tools/servicestub, which answers
# the set-up type, the byte-block check and the report, and reads the
# report back). The wizard opens from the debug settings ([MobileData]).
# - auto: the phone detected by its name; its network's candidate works at
#   once; the set-up type "auto", the byte-block check and the report (its
#   fields read back by the stand-in), the hands-free check (phone options
#   0); a restart finds the settings kept with the phone;
# - other: a phone the database does not know: the maker list's Other
#   button, the country and the network picked in their lists; each
#   candidate is tried with the five dial-string rows, each naming the
#   access point in the context command, until the network takes one;
# - refused: the phone refuses every data call: every candidate of the
#   matched maker, country and network is tried and the connection-error
#   question says so;
# - abort: from that question to the maker list (forced, the matched maker
#   marked), cancelled, the abort question answered yes: set up later, the
#   phone's dial-up settings cleared (seen after a restart);
# - manual: from that question to the manual entry: an access point with a
#   double quote is refused, an IP address 192.168.1.256 refused and
#   10.0.0.1:80 taken, the automatic DNS; the typed settings work and are
#   reported as typed;
# - offline: the online stand-in is down: the set-up type is tried five
#   times and the candidate fails with its message;
# - broken: a database with broken lines and 10,000 networks: each broken
#   line named, the rest listed;
# - hfsilent: the phone's hands-free side stops answering after its set-up:
#   the phone-class decision's hands-free check fails, both phone options
#   become 1, kept after a restart;
# - consent: the introduction question of start mode 0; without the
#   information-sharing consent the run succeeds with no report sent.
# Pictures of each end are kept.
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
      --phone-service 0x1103 4 "$@" 388=1 389=0 390=0 391=1 41917=${consent:-1} >"$case/settings.out" 2>&1) \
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

# peers_again HF_SCENARIO DUN_SCENARIO: new stand-in sides for the case,
# named in its debug settings.
peers_again() {
  stop_peers
  peer_side hf "$1"
  local hf_pty=$pty
  peer_side dun "$2"
  sed -i -e "s#^001A2B3C4D5E_3=.*#001A2B3C4D5E_3=\"pty:$hf_pty\"#" -e "s#^001A2B3C4D5E_4=.*#001A2B3C4D5E_4=\"pty:$pty\"#" \
      "$case/DebugSettings.ini"
}

# run NAME INPUT FRAMES: navhost on the case, the last frame as NAME.png.
run() {
  local name=$1 input=$2 frames=$3
  printf "$input" >"$case/$name.input"
  legal_warning_accepted "$case/$name.input"
  timeout 600 "$navhost" --headless --virtual-time --data "$case/data" --workdir "$case" --start 742450,4373900 ${png_at:+--png-at $png_at} --frames "$frames" \
      --input "$case/$name.input" --png "$case/$name.png" >"$case/$name.out" 2>"$case/$name.err" \
      || fail "$name: exit $? ($(tail -5 "$case/$name.err"))"
}


# wizard CASE: the wizard's lines of the run.
wizard() { grep -a '^apn wizard: \|^apn database: ' "$case/$1.err"; }
# stub_field KEY: the value of KEY in the report the online stand-in read.
stub_report() {
  python3 - "$case/stub.log" "$1" <<'PY'
import json, sys
for line in open(sys.argv[1]):
    d = json.loads(line)
    if 'apn_report' in d:
        print(d['apn_report'].get(sys.argv[2], '?'))
PY
}
stub_paths() {
  python3 -c '
import json, sys
for line in open(sys.argv[1]):
    d = json.loads(line)
    if d["path"].startswith("/svc/apn/"): print(d["path"], d.get("apn_setup_type", ""), d.get("summary", ""))' "$case/stub.log"
}
expect() { wizard "$1" | grep -aqF -- "$2" || fail "$1: no \"$2\" in: $(wizard "$1" | tail -12)"; }
transcript() { grep -a '^-- data call \(refused \)\?\*\|^-- context' "$case/dun.log"; }

cases=${*:-auto other refused abort manual offline broken hfsilent consent}
for c in $cases; do
  case $c in
  auto)
    setup auto "Stand-in phone" '{}' '{"data": {"apn": ["internet"], "dial": ["*99#"]}}'
    run auto '' 1500
    expect auto 'look-up 4'
    expect auto 'candidate 0: access point "internet", dial *99#'
    expect auto 'set-up type accepted'
    expect auto 'byte-block check passed'
    expect auto 'report done'
    expect auto 'hands-free check passed, phone options 0'
    expect auto 'question 10020: The connection through %s works'
    [ "$(transcript)" = "$(printf -- '-- context 1,"IP","internet"\n-- data call *99# apn internet')" ] \
        || fail "auto: the dial-up transcript: $(transcript)"
    stub_paths | grep -q '^/svc/apn/apn_log auto ' || fail "auto: no set-up type auto: $(stub_paths)"
    stub_paths | grep -q '^/svc/apn/test_bin ' || fail "auto: no byte-block check: $(stub_paths)"
    [ "$(stub_report apn)|$(stub_report provider)|$(stub_report country)|$(stub_report maker)|$(stub_report model)" = \
      "internet|Monaco Telecom|Monaco|Examplephone|Model One" ] || fail "auto: the report read back: $(stub_report apn) $(stub_report provider) $(stub_report country) $(stub_report maker) $(stub_report model)"
    [ "$(stub_report init)" = 'AT+CGDCONT=1,"IP","internet"' ] || fail "auto: the report's context command: $(stub_report init)"
    [ "$(stub_report dial)|$(stub_report user)|$(stub_report flag1)" = '*99#||0' ] || fail "auto: the report's dial string and credentials"
    cp "$case/auto.png" "$pictures/navhost-mobile-data-auto.png"
    # The settings are kept with the phone: a restart's wizard finds them.
    run restart '' 300
    expect restart 'the phone'"'"'s settings: access point "internet", dial *99#, valid 1, options 0 0'
    ;;
  other)
    setup other "Lumen X" '{}' '{"data": {"apn": ["internet"], "dial": ["*99***5#"]}}'
    # The maker list's Other button; Monaco, the third country; its one network.
    png_at=1250 run other '700 down 80 252\n701 up 80 252\n900 down 200 105\n901 up 200 105\n1100 down 200 35\n1101 up 200 35\n' 2400
    expect other 'list 0 of 4 rows, row -1 suggested'
    expect other 'list 1 of 5 rows'
    expect other 'list 2 of 1 rows'
    rows=$(transcript | head -10)
    [ "$rows" = "$(printf -- '-- context 1,"IP","webmc"\n-- data call refused *99# apn webmc\n-- context 1,"IP","webmc"\n-- data call refused *99***1# apn webmc\n-- context 1,"IP","webmc"\n-- data call refused *99*1*1*1# apn webmc\n-- context 5,"IP","webmc"\n-- data call refused *99***5# apn webmc\n-- context 5,"IP","webmc"\n-- data call refused *99***5# apn webmc')" ] \
        || fail "other: the five dial-string rows of the first candidate: $rows"
    grep -aq '^<< atz+cgdcont=5,"IP","webmc"$' "$case/dun.log" || fail "other: the fifth row's reset context command"
    transcript | grep -q -- '-- data call \*99\*\*\*5# apn internet' || fail "other: the second candidate's fourth row did not get through"
    stub_paths | grep -q '^/svc/apn/apn_log semiprobing ' || fail "other: no set-up type semiprobing: $(stub_paths)"
    expect other 'question 10020'
    cp "$case/other.png" "$pictures/navhost-mobile-data-other.png"
    cp "$case/other-1250.png" "$pictures/navhost-mobile-data-other-probing.png"
    ;;
  refused)
    setup refused "Stand-in phone" '{}' '{"state": {"refuse_data": true}}' --phone-model Examplephone "Model One"
    run refused '' 1500
    expect refused 'candidate 0: access point "internet", dial *99#'
    expect refused 'candidate 0: access point "webmc", dial *99***1#'
    expect refused 'candidate 1: access point "internet", dial *99#'
    expect refused 'no candidate worked'
    expect refused 'question 10070: Connection error|Is your phone model listed?'
    [ "$(transcript | grep -c 'data call refused')" = 3 ] || fail "refused: not three refused calls: $(transcript)"
    [ -z "$(stub_paths)" ] || fail "refused: online checks without a data call: $(stub_paths)"
    cp "$case/refused.png" "$pictures/navhost-mobile-data-refused.png"
    ;;
  manual)
    setup manual "Stand-in phone" '{}' '{"data": {"apn": ["webmc"], "dial": ["*99#"]}}' --phone-model Examplephone "Model One"
    # The connection error: manual settings (Y); the access point w" (refused),
    # then webmc; user and password empty; the IP question: manual (Y);
    # 192.168.1.256 (refused), then 10.0.0.1:80; the DNS: automatic (N); the
    # dial string and the log-in script as they are.
    typed() { local t=$1 f=$2 i; for ((i = 0; i < ${#t}; i++)); do printf '%d char %d\n' $((f + i)) "'${t:i:1}"; done; }
    {
      printf '1200 key 89\n'
      typed 'w"' 1300; printf '1310 key 13\n'
      printf '1400 key 8\n1401 key 8\n1402 key 8\n'
      typed 'webmc' 1410; printf '1420 key 13\n'
      printf '1500 key 13\n1600 key 13\n1700 key 89\n'
      typed '192.168.1.256' 1800; printf '1820 key 13\n'
      for i in $(seq 0 15); do printf '%d key 8\n' $((1900 + i)); done
      typed '10.0.0.1:80' 1920; printf '1940 key 13\n'
      printf '2000 key 78\n2100 key 13\n2200 key 13\n'
    } >"$case/manual.keys"
    png_at=1350,1850 run manual "$(sed 's/$/\\n/' "$case/manual.keys" | tr -d '\n')" 3400
    cp "$case/manual-1350.png" "$pictures/navhost-mobile-data-manual-apn.png"
    cp "$case/manual-1850.png" "$pictures/navhost-mobile-data-manual-ip.png"
    expect manual 'question 10070'
    expect manual 'the access point "w"" is refused: a double quote or a control character'
    expect manual 'the address "192.168.1.256" is not valid'
    expect manual 'probing in mode 2'
    expect manual 'the settings work (access point "webmc")'
    transcript | grep -q -- '-- data call \*99# apn webmc' || fail "manual: the typed settings were not dialled: $(transcript)"
    ! grep -aq 'w"' "$case/dun.log" || fail "manual: the refused access point reached the phone"
    stub_paths | grep -q '^/svc/apn/apn_log manual ' || fail "manual: no set-up type manual: $(stub_paths)"
    [ "$(stub_report apn)|$(stub_report ip)|$(stub_report dns1)" = 'webmc|10.0.0.1:80|' ] \
        || fail "manual: the report read back: $(stub_report apn) $(stub_report ip) $(stub_report dns1)"
    cp "$case/manual.png" "$pictures/navhost-mobile-data-manual.png"
    ;;
  offline)
    setup offline "Stand-in phone" '{}' '{"data": {"apn": ["internet"]}}'
    kill "$stub" 2>/dev/null
    run offline '' 1500
    expect offline 'data call up'
    expect offline 'the online service did not answer the set-up type'
    [ "$(wizard offline | grep -c 'online request APN_LOG')" -ge 5 ] || fail "offline: not five tries"
    cp "$case/offline.png" "$pictures/navhost-mobile-data-offline.png"
    ;;
  broken)
    setup broken "Lumen X" '{}' '{}'
    {
      printf 'maker|1|Lumenfone\ncountry|1|Monaco\nnetwork|one|1|Bad id\nsettings|5|*|web"x|*99#||||||0\n'
      printf 'settings|5|*|internet|ATH;*99#||||||0\nsettings|5|*|in\rternet|*99#||||||0\nbogus|1\n'
      for i in $(seq 10000); do printf 'network|%d|1|Network %05d\n' "$i" "$i"; done
    } >"$case/data/apn/apndb.txt"
    # The maker, then the country: the network list of 10,000 rows.
    run broken '700 down 200 35\n701 up 200 35\n900 down 200 35\n901 up 200 35\n' 1100
    expect broken 'line 3: the id "one" is no number (left out)'
    expect broken 'line 4: the access point name holds a double quote or a control character (left out)'
    expect broken 'line 5: the dial string may hold only digits, *, # and + (left out)'
    expect broken 'line 7: unknown entry "bogus" (left out)'
    expect broken '10002 entries: 1 makers, 1 countries, 10000 networks, 0 settings'
    expect broken 'list 2 of 10000 rows'
    cp "$case/broken.png" "$pictures/navhost-mobile-data-broken.png"
    ;;
  hfsilent)
    # The phone's hands-free side goes quiet once its set-up has ended: the
    # phone-class decision's hands-free set-up fails, and both phone
    # options become 1 (the phone is not used for calls and data at once).
    setup hfsilent "Stand-in phone" '{"after": [{"command": "AT+CNMI=2", "delay": 0, "do": ["silent on"]}]}' \
        '{"data": {"apn": ["internet"], "dial": ["*99#"]}}'
    # Continue on the success message keeps the decided options.
    run hfsilent '4500 key 13\n' 4700
    expect hfsilent 'report done'
    expect hfsilent 'hands-free check failed, phone options 1'
    expect hfsilent 'question 10020'
    expect hfsilent 'closed with 0'
    peers_again '{}' '{}'
    run hfsilent-restart '' 300
    expect hfsilent-restart 'the phone'"'"'s settings: access point "internet", dial *99#, valid 1, options 1 1'
    ;;
  consent)
    # Start mode 0: the introduction question first (yes); without the
    # information-sharing consent no report is sent and the run succeeds.
    start_mode=0 consent=0 setup consent "Stand-in phone" '{}' '{"data": {"apn": ["internet"], "dial": ["*99#"]}}'
    run consent '700 key 89\n1900 key 13\n' 2200
    expect consent 'question 10000: Set up the data connection of your phone'
    expect consent 'no consent, no report'
    # Start mode 0 asks the phone's permission first, then thanks.
    expect consent 'question 10200: Allow %s to connect'
    expect consent 'question 10020'
    stub_paths | grep -q '^/svc/apn/test_bin ' || fail "consent: no byte-block check: $(stub_paths)"
    [ "$(stub_paths | grep -c '^/svc/apn/apn_log')" = 1 ] || fail "consent: a report without consent: $(stub_paths)"
    ;;
  abort)
    # After the refusals: the list (No), the maker list forced open with the
    # matched maker marked; Cancel there, then yes to the abort question:
    # set up later, the phone's dial-up settings cleared.
    setup abort "Stand-in phone" '{}' '{"state": {"refuse_data": true}}' --phone-model Examplephone "Model One"
    run abort '1500 key 78\n1700 down 420 252\n1701 up 420 252\n1900 key 89\n2100 key 13\n' 2300
    expect abort 'question 10070'
    expect abort 'list 0 of 4 rows, row 0 suggested'
    expect abort 'question 10015: No connection. Try again?'
    expect abort 'question 10017: Set up later'
    expect abort 'closed with 0'
    peers_again '{}' '{}'
    run abort-restart '' 300
    expect abort-restart 'the phone'"'"'s settings: access point "", dial , valid 0, options 0 0'
    ;;
  *) fail "no case $c" ;;
  esac
  stop_peers
  kill "$stub" 2>/dev/null
done
echo "the mobile-data set-up: $cases"
