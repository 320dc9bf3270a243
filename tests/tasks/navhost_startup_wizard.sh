#!/usr/bin/env bash
# The start-up wizard through the desktop host on a fresh device: the demo
# data without its settings and device information (a user folder that was
# never set up), typed and tapped as a user would (tests/tasks/data/
# startup-wizard.input): language, greeting, hand, units, clock type and
# clock, voice, home, tour, sharing map corrections (the demo map takes
# them), frequent destinations, privacy, then the driving
# view. The settings, the device information and the per-map settings are
# written, the consent is stored, and a second start on the same folder
# goes straight to the driving view: the device is set up. A PNG of each
# step.
#   navhost_startup_wizard.sh <navhost> <demo data folder> <input folder> <output folder>
set -u
navhost=$1 data=$2 inputs=$3 out=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
mkdir -p "$out" "$work/run"
cp -r "$data" "$work/data" || fail "cannot copy $data"
rm -f "$work/data/newsettings.dat" "$work/data/settings.dat" "$work/data/pxvanta.bif" "$work/data/statdata/allowtrip.dat"
touch "$work/started"
sleep 1
steps="15:language-search 25:language-list 35:language-page 45:language-confirm 68:greeting 90:hand 118:units
  143:clock-type 168:clock 190:voice-list 215:voice 240:home-question 265:home-selector 465:tour-question
  490:corrections-question 515:corrections-again 540:corrections-declined 565:frequent-question 590:privacy
  635:driving-view"
at=""
for s in $steps; do at="$at${at:+,}${s%%:*}"; done
"$navhost" --headless --virtual-time --data "$work/data" --workdir "$work/run" --start 742000,4373500 \
  --frames 636 --input "$inputs/startup-wizard.input" --png "$out/navhost-wizard.png" --png-at "$at" \
  >"$work/out" 2>"$work/err" || fail "exit $? ($(tail -3 "$work/err"))"
grep -q "navhost: 636 frames run" "$work/out" || fail "not every frame ran"
for s in $steps; do
  frame=${s%%:*} name=${s#*:}
  [ -s "$out/navhost-wizard-$frame.png" ] || fail "no picture of $name"
  mv "$out/navhost-wizard-$frame.png" "$out/navhost-wizard-$name.png"
done
# The wizard's screens, in their order.
order=$(grep -a -o 'Adding gadget [A-Za-z_]*' "$work/err" | sed 's/Adding gadget //' | tr '\n' ' ')
expect="CTask_StartupWizard CMenuLanguageHotlist CSetLanGadget CGenericQueryGadget CLeftRightGadget CSetDistanceUnits
  CSetClockType CClockSetter CBrowseVoice CImgChoiceVoice CLocationSelectorGadget CTask_JoinQuillnote CTask_FrequentDestinations
  CTask_PrivacyMenus CHtmlBrowserGadget"
rest=" $order"
for g in $expect; do
  case "$rest" in *" $g "*) rest=" ${rest#* $g }" ;; *) fail "$g missing or out of order in: $order" ;; esac
done
# Saved: the settings, the device information with what was chosen, the
# per-map settings, the consent.
for f in newsettings.dat pxvanta.bif Monaco/mapsettings.cfg statdata/allowtrip.dat; do
  [ -s "$work/data/$f" ] && [ "$work/data/$f" -nt "$work/started" ] || fail "$f was not written"
done
grep -aq '^UserLanguage=English (UK)' "$work/data/pxvanta.bif" || fail "the language is not in the device information"
grep -aq '^CurrentHomeLocation=.*Avenue Albert II 4-6, Monaco' "$work/data/pxvanta.bif" || fail "the home is not in the device information"
[ "$(cat "$work/data/statdata/allowtrip.dat")" = 1 ] || fail "the consent is not stored"
# A second start on the same folder: no wizard, the driving view.
"$navhost" --headless --virtual-time --data "$work/data" --workdir "$work/run" --start 742000,4373500 \
  --frames 40 --png "$out/navhost-wizard-second-start.png" >"$work/out2" 2>"$work/err2" || fail "second start: exit $?"
grep -aq 'Adding gadget CTask_StartupWizard' "$work/err2" && fail "the wizard came again: the device was not marked set up"
grep -aq 'Adding gadget CMovingMapGadget' "$work/err2" || fail "the second start shows no driving view"
echo "pictures in $out/navhost-wizard-*.png"
