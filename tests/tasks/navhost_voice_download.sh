#!/usr/bin/env bash
# A voice downloaded through the desktop host on Monaco from the online
# stand-in (tools/servicestub), as a user does it: the main menu's services
# page, "Download voice", the service's page that offers the stand-in's
# voice, the download with its progress (the stand-in sends the pack
# slowly), the page that says it is in; then the voice preferences, where the
# voice chooser offers the new voice. A PNG of each step.
#   navhost_voice_download.sh <navhost> <demo data folder> <source folder> <picture folder>
set -u
. "$(dirname "$0")/../host/navhost_lib.sh"
navhost=$1 data=$2 source=$3 pictures=$4
work_folder
mkdir -p "$pictures" "$work/data" "$work/run"
demo_data_copy "$data" "$work/data"
sim_card "$work/data" NAVHOST91
python3 "$source/tools/servicestub/servicestub.py" --port 0 --port-file "$work/port" --log "$work/stub.log" \
    --service-key K3yOf8Ch --token-key T0kenK3y --prelogin-key Pr3L0gin \
    --sim "$work/data/SIMCARD/Mobility.sim" >"$work/stub.out" 2>&1 &
stub=$!
for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.05; done
[ -s "$work/port" ] || fail "the stand-in did not start ($(cat "$work/stub.out"))"
port=$(cat "$work/port")
printf 'K3yOf8Ch\nT0kenK3y\nPr3L0gin\n' >"$work/data/servicekey.txt"
printf '127.0.0.1:%s\n/proxy/directory.php\n' "$port" >"$work/data/servicediscovery.txt"
printf '127.0.0.1:%s\n/services/directory.php\n' "$port" >"$work/data/ambroskdiscovery.txt"
# The voice the stand-in offers: voice 61 ("Special 1" of the voice
# table, the first number a downloaded voice may take), a copy of the demo's voice pack, sent in pieces a tenth of a second
# apart so that the download takes a few seconds.
voice=$(ls "$work/data/voices/"data*.chk | head -1)
[ -n "$voice" ] || fail "no voice pack in the demo data"
[ -e "$work/data/voices/data61.chk" ] && fail "the demo data has voice 61 already"
size=$(stat -L -c %s "$voice")
kb=$(( (size + 1023) / 1024 + 1 ))
python3 - "$voice" "$port" "$kb" <<'PY' || fail "the stand-in's control"
import json, sys, urllib.request
pack, port, kb = sys.argv[1], sys.argv[2], sys.argv[3]
data = open(pack, 'rb').read()
chunk = max(256, len(data) // 40)
def post(what, value):
    urllib.request.urlopen(urllib.request.Request('http://127.0.0.1:%s/_stub/%s' % (port, what),
                                                  data=json.dumps(value).encode(), method='POST')).read()
post('content', {'vd': {'files': {'61': {'hex': data.hex(), 'name': 'Special 1', 'chunk': chunk, 'pace_ms': 100}}}})
page = ('<s id="SInitVD">'
        '<ms id="offer" tt="Download voice" ca="stop" a="go:get">A new voice for your device: Special 1 (%s KB). Download it now?</ms>'
        '<d id="get" s="SPD_VD" r="VD" ap="gv" gm="voices" am="vda" iid="61" cs="%s" dwt="Special 1" ert="1218" '
        'a="go:done" fa="go:failed" ca="go:stopped"/>'
        '<ms id="done" tt="Download voice" a="stop">Special 1 is on your device and now your voice.</ms>'
        '<ms id="failed" tt="Download voice" a="stop">The voice could not be downloaded.</ms>'
        '<ms id="stopped" tt="Download voice" a="stop">The download was stopped.</ms>'
        '</s>') % (kb, kb)
post('scripts', {'SInitVD': {'text': page, 'check_delta': 0, 'arguments': 2}})
PY
# The main menu opens at the services page, the one whose items are the
# content downloads (the demo unit's own menu lists lead to the online
# services without it).
printf '[MainMenu]\nOpenAt=3\n' >"$work/run/DebugSettings.ini"
# The menu; the privacy statement that the online services ask for first,
# accepted; "Download voice"; the service's offer, taken; the download (the
# frames run on while it comes in); the page that says it is in, closed.
cat >"$work/input" <<'IN'
0 mainmenu
25 down 240 250
26 up 240 250
45 down 88 165
46 up 88 165
1500 down 355 218
1501 up 355 218
IN
# The frames run at the host's pace while the stand-in keeps its own: the
# offer is given 1,500 frames to arrive; the download (four seconds) and
# its outcome's report to the stand-in are waited for, and the page that
# says the voice is in is pictured and closed 500 frames after, however
# many frames the download took. The pictures are the input's, so that they
# move with the wait.
steps="22:privacy 42:services 1490:offer 1530:progress 1800:progress-later 2302:done 2412:after"
for s in $steps; do
  printf '%s picture %s\n' "${s%%:*}" "$pictures/navhost-voice-download-${s#*:}.png" >>"$work/input"
done
printf '1802 wait %s\n2312 down 240 218\n2313 up 240 218\n2413 end\n' "$work/reported" >>"$work/input"
for s in $steps; do rm -f "$pictures/navhost-voice-download-${s#*:}.png"; done
( for _ in $(seq 6000); do
    grep -q '"summary": "dd/vda 61 ' "$work/stub.log" 2>/dev/null && { touch "$work/reported"; break; }
    sleep 0.05
  done ) &
# A download that never ends holds the wait: five minutes at most.
timeout 300 "$navhost" --headless --virtual-time --data "$work/data" --workdir "$work/run" --start 742000,4373500 \
  --frames 100000000 --input "$work/input" --png "$pictures/navhost-voice-download.png" \
  >"$work/out" 2>"$work/err" || fail "exit $? ($(tail -3 "$work/err"))"
over=$(sed -n 's/^navhost: the wait for .* is over at frame \([0-9]*\)$/\1/p' "$work/out")
[ -n "$over" ] || fail "the download's outcome was never reported"
grep -q "navhost: $((2413 + over - 1802)) frames run" "$work/out" || fail "not every frame ran"
for s in $steps; do
  [ -s "$pictures/navhost-voice-download-${s#*:}.png" ] || fail "no picture of ${s#*:}"
done
order=$(grep -a -o 'Adding gadget [A-Za-z_]*' "$work/err" | sed 's/Adding gadget //' | tr '\n' ' ')
for g in CMainMenuGadget CTask_PrivacyMenus CTask_MicroBrowser CDownloadGadget; do
  case " $order " in *" $g "*) ;; *) fail "$g never opened: $order" ;; esac
done
# The stand-in was asked for the service's page, the voice through the data
# download and told that it arrived.
grep -q '"summary": "dd/SInitVD ' "$work/stub.log" || fail "the service's page was not asked for"
grep -q '"summary": "dd/gv 61 voices  (download)"' "$work/stub.log" || fail "the voice was not downloaded"
grep -q '"summary": "dd/vda 61 voices 0"' "$work/stub.log" ||
  fail "the outcome was not reported ($(grep -o '"summary": "[^"]*"' "$work/stub.log" | tail -3 | tr '\n' ' '))"
# Installed whole under its voice number, nothing partial left.
cmp -s "$voice" "$work/data/voices/data61.chk" || fail "voice 61 is not the pack the stand-in sent"
ls "$work/data/microbrowser/download/" 2>/dev/null | grep -q '\.part$' && fail "a part file was left"
# The bar on the download's dialog: below the wheel, partly filled (grey up
# to the value, yellow after it).
PYTHONPATH="$source/tests/support" python3 - "$pictures/navhost-voice-download-progress.png" \
    "$pictures/navhost-voice-download-progress-later.png" <<'PY' || fail "the download's progress bar"
import sys
from png_pixels import read
for path in sys.argv[1:]:
    w, h, pixel = read(path)
    row = [pixel(x, 215) for x in range(80, 400)]
    yellow = sum(1 for r, g, b in row if r > 200 and g > 200 and b < 80)
    grey = sum(1 for r, g, b in row if abs(r - g) < 20 and abs(g - b) < 20 and 90 < r < 200)
    print('%s: %d grey, %d yellow' % (path, grey, yellow))
    assert yellow > 20, 'no bar'
PY
# A second start on the same folder: the main menu at the voice
# preferences, "Voice": the voice chooser offers the new voice, as the one
# in use.
printf '[MainMenu]\nOpenAt=32\n' >"$work/run/DebugSettings.ini"
cat >"$work/input2" <<'IN'
0 mainmenu
20 down 125 70
21 up 125 70
IN
"$navhost" --headless --virtual-time --data "$work/data" --workdir "$work/run" --start 742000,4373500 \
  --frames 100 --input "$work/input2" --png "$pictures/navhost-voice-download-chooser.png" \
  --png-at 18,60 >"$work/out2" 2>"$work/err2" || fail "second start: exit $? ($(tail -3 "$work/err2"))"
mv "$pictures/navhost-voice-download-chooser-18.png" "$pictures/navhost-voice-download-voice-preferences.png"
mv "$pictures/navhost-voice-download-chooser-60.png" "$pictures/navhost-voice-download-chooser-opened.png"
grep -aq 'Adding gadget CBrowseVoice' "$work/err2" || fail "the voice chooser did not open"
echo "pictures in $pictures/navhost-voice-download-*.png"
