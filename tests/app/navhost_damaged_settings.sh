#!/usr/bin/env bash
# A damaged global settings file ("newsettings.dat") in the desktop host,
# on fresh copies of the demo data:
# - damaged where it starts (nothing of it can be read): the set-up wizard
#   comes back, but the user is told why ("The file cannot be read:
#   newsettings.dat") and its language list stands on the language the unit
#   had (the device-information file's "UserLanguage=" line), not on the
#   top of the list; the damaged file is kept as "newsettings.dat.bak";
# - damaged further on: what was read before the damage stays (the set-up
#   state among it: no wizard, the driving view), and the user is told.
# Pictures of both starts are kept.
#   navhost_damaged_settings.sh <navhost> <demo data folder> <picture folder>
set -u
. "$(dirname "$0")/../host/navhost_lib.sh"
navhost=$1 data=$2 pictures=$3
work_folder
mkdir -p "$pictures"

for damage in start middle; do
  case=$work/$damage
  mkdir -p "$case/data"
  demo_data_copy "$data" "$case/data"
  grep -aq '^UserLanguage=English (UK)' "$case/data/pxvanta.bif" || fail "the demo data's device information names no language"
  python3 - "$case/data/newsettings.dat" "$damage" <<'PY' || fail "cannot damage the settings"
import sys
path, damage = sys.argv[1], sys.argv[2]
data = bytearray(open(path, 'rb').read())
# The stream's header, or bytes well into the global blocks.
for i in range(0, 8) if damage == 'start' else range(len(data) // 2, len(data) // 2 + 16):
    data[i] ^= 0xFF
open(path, 'wb').write(data)
PY
  cp "$case/data/newsettings.dat" "$case/damaged.dat"
  printf '[UserInterface]\nDescribeScreens=true\n' >"$case/DebugSettings.ini"
  # A unit still set up shows the legal warning first; one that starts its
  # set-up again does not.
  : >"$case/start.input"
  [ "$damage" = start ] || legal_warning_accepted "$case/start.input"
  "$navhost" --headless --virtual-time --data "$case/data" --workdir "$case" --start 742450,4373900 \
      --frames 80 --input "$case/start.input" --png "$case/start.png" --png-at 20,60 >"$case/out" 2>"$case/err" ||
      fail "$damage: exit $?"
  # The set-up shows the message at once; the driving view after its welcome.
  [ "$damage" = start ] && shot=20 || shot=60
  cp "$case/start-$shot.png" "$pictures/navhost-damaged-settings-$damage.png"
  cmp -s "$case/damaged.dat" "$case/data/newsettings.dat.bak" || fail "$damage: the damaged file was not kept"
done

PYTHONPATH="$(dirname "$0")/../support" python3 - "$work" <<'PY' || fail "the starts"
import os, sys
work = sys.argv[1]

def screens(path):
    out, current = [], None
    # A group's marker ("GADGET_PROPERTIES=T=") runs on into its first line.
    for line in open(path, errors='replace').read().replace('=T=', '=T=\n').splitlines():
        line = line.rstrip('\n')
        if line == 'screen description:':
            current = {}
        elif line == 'screen description end' and current is not None:
            out.append(current)
            current = None
        elif current is not None and '=' in line:
            key, _, rest = line.partition('=')
            current.setdefault(key, rest.partition('=')[2])
    return out

message = 'The file cannot be read: newsettings.dat'
start = screens(os.path.join(work, 'start', 'err'))
print('damaged at the start: %s' % [(s.get('name'), s.get('text'), s.get('flash_msg')) for s in start][:2])
language = [s for s in start if s.get('name') == 'CSetLanGadget']
assert language, 'the set-up does not come back'
assert language[0].get('flash_msg') == message, 'no word why: %s' % language[0].get('flash_msg')
# The list's row shown: the language the unit had (a row's text, then its
# item number).
import re
rows = re.findall(r'^id=S=SPOT_\d+\n(?:(?!id=S=).*\n)*?text=S=(.*)\n(?:(?!id=S=).*\n)*?Item=I=(\d+)$',
                  open(os.path.join(work, 'start', 'err'), errors='replace').read().replace('=T=', '=T=\n'), re.M)
print('the language list shows %s' % rows[:1])
assert rows and rows[0][0] == 'English (UK)', 'the list stands on %s' % rows[:1]
# The start's legal warning comes first (the tap on Accept goes past it).
middle = [s for s in screens(os.path.join(work, 'middle', 'err')) if s.get('name') != 'CLegalWarning']
print('damaged further on: %s' % [(s.get('name'), s.get('flash_msg')) for s in middle][:2])
assert middle and all(s.get('name') == 'CMovingMapGadget' for s in middle), 'the set-up state was lost'
assert any(s.get('flash_msg') == message for s in middle), 'no word why'
PY
echo "pictures: $pictures/navhost-damaged-settings-start.png $pictures/navhost-damaged-settings-middle.png"
