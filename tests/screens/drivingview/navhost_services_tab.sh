#!/usr/bin/env bash
# The online services as the desktop host on Monaco shows them, once without
# a service key (no data connection set up) and once logged on to the
# online stand-in (tools/servicestub):
# - the route summary's services tab (the panel form, feature 212): without
#   the services no section at all (no untitled section waiting forever);
#   logged on, the traffic, fuel-price and camera sections, each titled and
#   decided (the weather makes way for them, at most three);
# - the driving view's indicator strip: the no-data-connection sign beside
#   the battery without the services, gone once logged on;
# - the main menu's services page: "Weather" greyed without the services,
#   offered once logged on, and opening its place choice.
# Pictures of the tab and the page are kept.
#   navhost_services_tab.sh <navhost> <demo data folder> <source folder> <picture folder>
set -u
. "$(dirname "$0")/../../host/navhost_lib.sh"
navhost=$1 data=$2 source=$3 pictures=$4
work_folder
mkdir -p "$pictures"

# run NAME INPUT FRAMES [PATTERN...]: navhost on $case's data with the debug
# settings of $case/NAME.ini and the input lines INPUT; the last frame
# kept as $case/NAME.png. With PATTERNs the run's last frame waits until
# its error stream has a line matching each (the stand-in answers in real
# time while the frames run as fast as the machine lets them; when_seen).
run() {
  local name=$1 input=$2 frames=$3 n=0 pattern
  shift 3
  cp "$case/$name.ini" "$case/DebugSettings.ini"
  printf "$input" >"$case/$name.input"
  rm -f "$case/$name.err"
  for pattern in "$@"; do
    n=$((n + 1))
    rm -f "$case/$name.seen$n"
    when_seen "$case/$name.err" "$pattern" "$case/$name.seen$n"
    printf '%d wait %s\n' $((frames - 1)) "$case/$name.seen$n" >>"$case/$name.input"
  done
  printf '%d end\n' "$frames" >>"$case/$name.input"
  legal_warning_accepted "$case/$name.input"
  timeout 300 "$navhost" --headless --virtual-time --data "$case/data" --workdir "$case" --start 742450,4373900 \
      --frames 100000000 --input "$case/$name.input" --png "$case/$name.png" \
      >"$case/$name.out" 2>"$case/$name.err" || fail "$name: exit $? ($(tail -5 "$case/$name.err"))"
}

for label in offline online; do
  case=$work/$label
  mkdir -p "$case/data"
  demo_data_copy "$data" "$case/data"
  sim_card "$case/data" "NAVHOSTS${label^^}"
  if [ "$label" = online ]; then
    python3 "$source/tools/servicestub/servicestub.py" --port 0 --port-file "$case/port" --log "$case/stub.log" \
        --service-key K3yOf8Ch --sim "$case/data/SIMCARD/Mobility.sim" >"$case/stub.out" 2>&1 &
    stub=$!
    for _ in $(seq 100); do [ -s "$case/port" ] && break; sleep 0.05; done
    [ -s "$case/port" ] || fail "the stand-in did not start ($(cat "$case/stub.out"))"
    printf 'K3yOf8Ch\n' >"$case/data/servicekey.txt"
    printf '127.0.0.1:%s\n/proxy/directory.php\n' "$(cat "$case/port")" >"$case/data/servicediscovery.txt"
  fi
  # The route summary with its services tab (the tab strip's right tab).
  printf '[RouteStatus]\nDestination="743050,4374650"\n[UserInterface]\nDescribeScreens=true\n' >"$case/tab.ini"
  settled=('^quoretpanel_WaitingForServices=B=false$')
  if [ "$label" = online ]; then
    settled+=('^quoretpanel_WaitingOnTrafficInfo=B=false$' '^quoretpanel_WaitingOnFuelPriceInfo=B=false$'
              '^quoretpanel_WaitingOnSafetyCamInfo=B=false$')
  fi
  run tab '100 down 430 16\n101 up 430 16\n' 500 "${settled[@]}"
  cp "$case/tab.png" "$pictures/navhost-services-tab-$label.png"
  # The driving view after a restart (whatever route and map lie under the
  # strip: the tab run's route may come back).
  printf '[UserInterface]\nDescribeScreens=true\n' >"$case/strip.ini"
  run strip '' 200
  # The services page: the privacy question the first time (Accept), then
  # the page; the weather item tapped.
  printf '[MainMenu]\nOpenAt=3\n[UserInterface]\nDescribeScreens=true\n' >"$case/menu.ini"
  run menu '150 mainmenu\n200 down 240 252\n201 up 240 252\n260 down 390 165\n261 up 390 165\n' 400
  cp "$case/menu.png" "$pictures/navhost-services-menu-$label.png"
  if [ "$label" = online ]; then
    kill "$stub" 2>/dev/null
    stub=
    grep -q '"path": "/svc/logon/logon"' "$case/stub.log" || fail "no log-on at the stand-in"
  fi
done

PYTHONPATH="$source/tests/support" python3 - "$work" <<'PY' || fail "the services"
import os, re, sys
from png_pixels import read
work = sys.argv[1]

def descriptions(path):
    # Each screen description as a dict, in order.
    out, current = [], None
    # A group's marker ("GADGET_PROPERTIES=T=") runs on into its first line.
    for line in open(path, errors='replace').read().replace('=T=', '=T=\n').splitlines():
        line = line.rstrip('\n')
        if line == 'screen description:':
            current = {'items': []}
        elif line == 'screen description end' and current is not None:
            out.append(current)
            current = None
        elif current is not None and '=' in line:
            key, kind, value = (line.split('=', 2) + ['', ''])[:3]
            current.setdefault(key, value)
            if key == 'text':
                current['items'].append([value, None])
            elif key == 'is_enabled' and current['items'] and current['items'][-1][1] is None:
                current['items'][-1][1] = value
    return out

def last(path, name):
    found = [d for d in descriptions(path) if d.get('name') == name]
    assert found, 'no %s in %s' % (name, path)
    return found[-1]

def plate(p):
    # The strip's plate: a light grey.
    return abs(p[0] - p[1]) < 8 and abs(p[1] - p[2]) < 8 and 180 < p[0] < 230

def strip_icons(path):
    # The indicator strip's light plate at the bottom left: 26 pixels an icon.
    # Each row's run starts at the plate's own first pixel: the map beside it
    # is whatever lies there (a white road or square is as neutral as the
    # plate), and only the plate's colour tells where it begins.
    w, h, pixel = read(path)
    best = 0
    for y in range(100, h - 40):
        x = 0
        while x < 12 and not plate(pixel(x, y)):
            x += 1
        start = x
        while x < w and plate(pixel(x, y)):
            x += 1
        best = max(best, x - start)
    return round((best - 6) / 26)

def battery_shown(path):
    # The driving view's own account of its indicators (the battery's bit).
    views = [d for d in descriptions(path) if d.get('name') == 'CMovingMapGadget']
    assert views, 'no driving view in %s' % path
    icons = views[-1].get('16')
    return icons == '1'

for label in ('offline', 'online'):
    case = os.path.join(work, label)
    tab = last(os.path.join(case, 'tab.err'), 'CPanelsStatusGadget')
    sections = [k for k in ('Traffic', 'FuelPrices', 'SafetyCameras', 'Weather')
                if tab.get('quoretpanel_Has%sSection' % ('TrafficInfo' if k == 'Traffic' else k)) == 'true']
    waiting = tab.get('quoretpanel_WaitingForServices')
    print('%s: services tab sections %s, waiting for services %s' % (label, sections, waiting))
    assert waiting == 'false', 'the tab still waits for the services'
    icons = strip_icons(os.path.join(case, 'strip.png'))
    assert battery_shown(os.path.join(case, 'strip.err')), 'the driving view describes no battery indicator'
    menu = descriptions(os.path.join(case, 'menu.err'))
    page = [d for d in menu if d.get('name') == 'CMainMenuGadget' and d.get('title') == 'Pelmar services']
    assert page, 'the services page was not shown'
    weather = [enabled for text, enabled in page[-1]['items'] if text == 'Weather']
    after = [d.get('name') for d in menu[menu.index(page[-1]) + 1:]]
    print('%s: strip of %d icons; Weather enabled %s; then %s' % (label, icons, weather, after[-1:] or '-'))
    if label == 'offline':
        assert sections == [], 'a section without the services: %s' % sections
        assert icons == 2, 'the battery and the no-data-connection sign'
        assert weather == ['false'], 'weather offered without the services'
    else:
        assert sections == ['Traffic', 'FuelPrices', 'SafetyCameras'], sections
        for key in ('TrafficTitle', 'FuelPriceTitle', 'SafetyCamTitle'):
            assert tab.get('quoretpanel_' + key), 'an untitled section: %s' % key
        for key in ('WaitingOnTrafficInfo', 'WaitingOnFuelPriceInfo', 'WaitingOnSafetyCamInfo'):
            assert tab.get('quoretpanel_' + key) == 'false', 'a section waits on: %s' % key
        assert icons == 1, 'the battery alone once logged on'
        assert weather == ['true'], 'weather greyed once logged on'
        assert 'CLocationSelectorGadget' in after, 'the weather item opened nothing: %s' % after
PY
echo "pictures: $pictures/navhost-services-tab-online.png $pictures/navhost-services-menu-online.png"
