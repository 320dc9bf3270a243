#!/usr/bin/env bash
# A spoken prompt holds the music in the desktop host: a song of the demo
# library plays (started through the command interface), another program
# has the navigator play a sound file of three seconds as a prompt; the
# music pauses while the prompt plays and resumes after it. The captured
# music has the song's tone, a silence as long as the prompt at least, then
# the tone again; the captured prompt output has the prompt's own tone.
#   navhost_prompt_hold.sh <navhost> <demosettings> <demo data folder> <source folder> <output folder>
set -u
. "$(dirname "$0")/../host/navhost_lib.sh"
navhost=$1 demosettings=$2 data=$3 src=$4 out=$5
work_folder
mkdir -p "$out" "$work/data" "$work/run"
demo_data_copy "$data" "$work/data"
nav=
trap 'kill $nav 2>/dev/null; navhost_cleanup' EXIT

# The prompt: three seconds of 1,000 Hz, so that it is told apart from the
# songs' tones in the prompt capture.
mkdir -p "$work/data/sounds"
python3 - "$work/data/sounds/prompt.wav" <<'EOF'
import math, struct, sys, wave
rate = 22050
with wave.open(sys.argv[1], "wb") as w:
    w.setnchannels(1); w.setsampwidth(2); w.setframerate(rate)
    w.writeframes(b"".join(struct.pack("<h", int(12000 * math.sin(2 * math.pi * 1000 * i / rate)))
                           for i in range(3 * rate)))
EOF
# Music gives way to the voice (audio word 52, bit 2).
(cd "$work/run" && "$demosettings" "$work/data" 52=4 >"$work/settings.out" 2>&1) \
    || fail "demosettings ($(tail -3 "$work/settings.out"))"
printf '[Features]\nMP3=true\nSDK=true\n[MainMenu]\nOpenAt=98\nTestPage=19540_19777\n' >"$work/run/DebugSettings.ini"
printf '5 mainmenu\n' >"$work/input"
legal_warning_accepted "$work/input"

sdk() { python3 "$src/tools/sdkclient/sdkclient.py" --dir "$work/data" --timeout 10 "$1" 2>/dev/null; }
state() { sdk 'Mp3PlayState|' | cut -f2; }
running() { kill -0 "$nav" 2>/dev/null; }
until_state() {  # STATE SECONDS: asked until the clock passes, the navigator gone ends it at once
  local end=$((SECONDS + $2))
  while [ $SECONDS -lt $end ]; do running || return 1; [ "$(state)" = "$1" ] && return 0; sleep 0.1; done
  return 1
}

NAV_AUDIO=sink NAV_AUDIO_CAPTURE="$work/prompt.wav" NAV_AUDIO_MUSIC_CAPTURE="$work/music.wav" "$navhost" --headless \
    --data "$work/data" --workdir "$work/run" --frames 1000000 --input "$work/input" --png "$out/music-prompt.png" \
    >"$work/out" 2>"$work/err" &
nav=$!
drive() {
  local end=$((SECONDS + 120))
  until [ "$(sdk 'LoadMP3list|' | cut -f1)" = 0 ]; do running && [ $SECONDS -lt $end ] || return 2; sleep 0.5; done
  # 100 the library read, 101 read and its lists made
  until [ "$(sdk 'LoadMP3Status|' | cut -f2)" -ge 100 ] 2>/dev/null; do running && [ $SECONDS -lt $end ] || return 2; sleep 0.2; done
  sdk 'PlayAllMP3lists|' >/dev/null
  until_state 1 120 || return 2
  sleep 4
  reply=$(sdk 'PlaySoundFile|prompt.wav|1|')
  [ "${reply%%|*}" = 0 ] || { echo "PlaySoundFile answered: $reply"; return 3; }
  until_state 2 5 || return 4
  until_state 1 30 || return 5
  sleep 3
}
drive
outcome=$?
stop_navhost "$nav" "$work/data" "$src" || fail "navhost: exit $? ($(tail -5 "$work/err"))"
case $outcome in
  0) ;;
  2) fail "no song started" ;;
  3) fail "the prompt was not played" ;;
  4) fail "the music played on while the prompt spoke" ;;
  *) fail "the music did not resume after the prompt" ;;
esac

python3 - "$work/music.wav" "$work/prompt.wav" <<'EOF' || fail "the music was not held for the prompt and resumed"
import math, struct, sys, wave

def mono(path):
    with wave.open(path) as w:
        data = w.readframes(w.getnframes())
        rate, channels = w.getframerate(), w.getnchannels()
    return struct.unpack("<%dh" % (len(data) // 2), data)[::channels], rate

def runs_of(samples, rate):
    tenth = rate // 10
    loud = [max(abs(s) for s in samples[i:i + tenth]) > 1000 for i in range(0, len(samples) - tenth, tenth)]
    runs = []
    for flag in loud:
        if runs and runs[-1][0] == flag:
            runs[-1][1] += 1
        else:
            runs.append([flag, 1])
    return runs

def goertzel(samples, rate, freq):
    k = 2 * math.cos(2 * math.pi * freq / rate)
    s1 = s2 = 0.0
    for x in samples:
        s1, s2 = x + k * s1 - s2, s1
    return s1 * s1 + s2 * s2 - k * s1 * s2

music, rate = mono(sys.argv[1])
runs = runs_of(music, rate)
print("music, loud and quiet stretches (tenths of a second):", " ".join(("T%d" if f else "q%d") % n for f, n in runs))
sound = [n for f, n in runs if f]
gaps = [n for i, (f, n) in enumerate(runs) if not f and 0 < i < len(runs) - 1]
music_ok = len(sound) >= 2 and sound[0] >= 20 and max(gaps or [0]) >= 28 and sum(sound[1:]) >= 10

prompt, prate = mono(sys.argv[2])
loud = [i for i in range(0, len(prompt) - prate // 10, prate // 10) if max(abs(s) for s in prompt[i:i + prate // 10]) > 1000]
heard = len(loud) / 10.0
window = prompt[loud[0]:loud[0] + prate // 2] if loud else []
share = goertzel(window, prate, 1000) / max(1.0, sum(goertzel(window, prate, f) for f in (500, 1000, 1500, 2000)))
print("prompt output: %.1f s loud, 1,000 Hz share %.2f" % (heard, share))
sys.exit(0 if music_ok and 2.8 <= heard <= 3.3 and share > 0.9 else 1)
EOF
echo "the song was held while the prompt played and resumed after it"
