#!/usr/bin/env bash
# Key 'E' in the driving view opens where-am-I, and Back brings the driving
# view back, in the desktop host on the demo map. The driving view opens
# the screen with where-am-I's own record, into which the screen writes its
# result when it closes: the screen manager refuses a record of another
# type ("... not opened" on the standard error stream), so an opening with
# a wrong record shows here as the screen never opening. The pictures are
# left for a person to look at.
#   navhost_where_am_i.sh <navhost> <demo data folder> <picture folder>
set -u
. "$(dirname "$0")/../../host/navhost_lib.sh"
navhost=$1 data=$2 pictures=$3
work_folder
mkdir -p "$pictures" "$work/data" "$work/run"
demo_data_copy "$data" "$work/data"
printf '[UserInterface]\nDescribeScreens=true\n' >"$work/run/DebugSettings.ini"
# Frame 60 'E' (virtual key 69), the picture at 90, Back at 100, the driving
# view again at 130; then 'E' and Back once more, so that the record is
# reused for a second opening.
printf '60 key 69\n100 key 27\n140 key 69\n170 key 27\n' >"$work/input"
legal_warning_accepted "$work/input"
"$navhost" --headless --virtual-time --data "$work/data" --workdir "$work/run" --start 742000,4373500 \
    --frames 200 --input "$work/input" --png "$work/run/shot.png" --png-at 50,90,130,160,199 \
    >"$work/run/out" 2>"$work/run/err" || fail "exit $? ($(tail -5 "$work/run/err"))"
err=$work/run/err
! grep -n 'not opened' "$err" || fail "an opening was refused"
grep -qxF 'Adding gadget CWhereAmIGadget' "$err" || fail "where-am-I was never built"
cp "$work/run/shot-90.png" "$pictures/navhost-where-am-i.png"
python3 - "$err" <<'PY' || fail "the screens described"
import re, sys
# A group's marker ("GADGET_PROPERTIES=T=") runs on into its first line.
text = open(sys.argv[1], encoding='utf-8', errors='replace').read().replace('=T=', '=T=\n')
blocks = re.findall(r'screen description:\n(.*?)screen description end\n', text, re.S)
# Each description names its screen's class (name=S=...); where-am-I and
# the driving view take turns: driving view, where-am-I, driving view,
# where-am-I, driving view.
def which(block):
    if '\nname=S=CWhereAmIGadget\n' in '\n' + block: return 'where-am-I'
    if '\nname=S=CMovingMapGadget\n' in '\n' + block: return 'driving view'
    return None
seen = [w for w in map(which, blocks) if w]
turns = [w for i, w in enumerate(seen) if i == 0 or seen[i - 1] != w]
print('screens shown in turn:', ', '.join(turns))
assert turns[:5] == ['driving view', 'where-am-I', 'driving view', 'where-am-I', 'driving view'], turns
PY
echo "picture: $pictures/navhost-where-am-i.png"
