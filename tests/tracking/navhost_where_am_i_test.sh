#!/usr/bin/env bash
# The desktop host with --gps on a drive that stops on Avenue Princesse
# Grace and loses its fixes while it stands (no fix from 40 s to 110 s of the
# drive, standing from 30 s to 110 s): where-am-I, opened during the stop,
# speaks in the present while the fixes come and in the past once the last
# one is half a minute old. A unit without sensors has nothing to reckon a
# standing car on: reckoned on, it stayed "I am near ..." at the place it
# stood (its speed raised step by step towards the road's) until the road
# could not be told, forty seconds on.
#   navhost_where_am_i_test.sh <navhost> <tracegen> <demo data folder>
set -u
navhost=$1 tracegen=$2 data=$3
. "$(dirname "$0")/../host/navhost_lib.sh"
work_folder
demo_data_copy "$data" "$work/demo-data" || fail "cannot copy $data"
mkdir -p "$work/run"
"$tracegen" "$work/demo-data/Monaco" --from 7.4335,43.7445 --to 7.4375,43.7475 --speed 40 --noise 5 --seed 7 \
    --stand 30+80 --outage 40-110 --out "$work/drive.nmea" >/dev/null || fail "tracegen failed"
printf '[Positioning]\nTraceFixes=true\n[UserInterface]\nDescribeScreens=true\n' > "$work/run/DebugSettings.ini"
# With a GPS source the host asks for no start position and opens on the
# driving view: where-am-I (key E) at about 35 s of the drive, during the
# stop.
printf '700 key 69\n' > "$work/input"
legal_warning_accepted "$work/input"
"$navhost" --headless --virtual-time --data "$work/demo-data" --workdir "$work/run" --frames 1900 \
    --gps "$work/drive.nmea" --input "$work/input" >"$work/out" 2>"$work/err" || fail "exit $? ($(tail -5 "$work/err"))"
# Each description of where-am-I with the second of the drive of the last
# fix before it.
awk '/^CGameEnvironment: fix /{split($3, t, "T"); split(substr(t[2], 1, 8), h, ":"); s = (h[1] - 10) * 3600 + h[2] * 60 + h[3]}
     /^description=S=/{print s "|" substr($0, 15)}' "$work/err" > "$work/said"
[ -s "$work/said" ] || fail "where-am-I described nothing ($(grep -c 'name=S=CWhereAmIGadget' "$work/err") descriptions of the screen)"
present=$(awk -F'|' '$1 >= 30 && $1 < 40 && $2 ~ /^I am .*Avenue Princesse Grace/' "$work/said" | head -1)
[ -n "$present" ] || fail "no present tense during the stop: $(head -3 "$work/said")"
past=$(awk -F'|' '$2 ~ /^I was .*Avenue Princesse Grace.* ago/ {print $1; exit}' "$work/said")
[ -n "$past" ] || fail "never in the past tense: $(tail -3 "$work/said")"
# The fix is half a minute old at 70 s (the last came at 39 s).
[ "$past" -le 72 ] || fail "still in the present tense at $past s, $((past - 39)) s after the last fix: $(awk -F'|' '$1 < '"$past"'' "$work/said" | tail -1)"
echo "during the stop: ${present#*|}; from $past s: $(awk -F'|' '$1 == '"$past"' {print $2; exit}' "$work/said")"
