#!/usr/bin/env bash
# voicelist on the demo data's voices folder: the generated packs with
# their info files as the voice manager reads them, FindVoiceForLanguage
# for German and for traditional Chinese (no Mandarin pack: none), and the
# list a Canadian French user is offered (the Canadian voice, then the
# French one, then the others by language); then a fixture folder with
# Mandarin voices and a voice with an info file, and the table's records.
#   voicelist_demo.sh <voicelist> <demo data folder>
set -u
voicelist=$1 data=$2
fail() { echo "FAIL: $*"; exit 1; }
out=$("$voicelist" "$data" --find 2042 --find 2070 --list 2072) || fail "voicelist exit $?"
echo "$out"
expect() { echo "$out" | grep -qxF -- "$1" || fail "no line: $1"; }
expect '37 4 2041(English (UK)) A50003 2 "English 2" 0 -'
expect '199 500 2042(German) A50005 2 "Deutsch" 0 data500.vif'
expect '200 501 2044(French) A80002 2 "Français" 0 data501.vif'
expect '201 502 2046(Italian) A80005 2 "Italiano" 0 data502.vif'
expect '202 503 2045(Spanish) A80009 2 "Español" 0 data503.vif'
expect '203 504 2072(French (Canada)) AA0002 0 "Français (Canada)" 0 data504.vif'
expect 'FindVoiceForLanguage(2042) = 199'
expect 'FindVoiceForLanguage(2070) = -1'
list=$(echo "$out" | sed -n '/^voice list for 2072/,$p' | tail -n +2 | cut -d' ' -f2 | tr '\n' ' ')
[ "$list" = "203 200 37 199 201 202 " ] || fail "the Canadian French list: $list"
# A fixture folder: voice 5, two Mandarin voices (59 and 117, both with the
# flag of traditional Chinese) and the special voice 61 with an info file
# whose gender line is 5 (2) and whose language line is not a number (the
# table's -1 stays). The table's values, as the voice table lists them:
# index 0 is voice 163 (2064, A90007, gender 2), 11 is 59 (2083, AC0005, 0),
# 12 is 117 (2083, AC0005, 2), 36 is voice 5 (2041, A50003, 0).
fixture=$(mktemp -d)
trap 'rm -rf "$fixture"' EXIT
mkdir -p "$fixture/voices"
for n in 05 59 117 61; do cp "$data/voices/data04.chk" "$fixture/voices/data$n.chk" || fail "copy"; done
printf 'x\ny\n  Lonely  \n5\nx\n' > "$fixture/voices/data61.vif"
out=$("$voicelist" "$fixture" --find 2070 --find 2069 --info 399 --info 0 --info 143) || fail "voicelist exit $?"
echo "$out"
expect '11 59 2083(StrMandarin) AC0005 0 "Mandarin E" 0 -'
expect '12 117 2083(StrMandarin) AC0005 2 "Mandarin G" 0 -'
expect '36 5 2041(StrLanguage00) A50003 0 "English 1" 0 -'
expect '143 61 -1() AC0000 2 "Lonely" 0 data61.vif'
expect 'FindVoiceForLanguage(2070) = 11'
expect 'FindVoiceForLanguage(2069) = -1'
info0=$(echo "$out" | sed -n 's/^GetVoiceInfo(0) = //p')
[ "$(echo "$info0" | cut -d' ' -f1-4)" = "163 2064 A90007 2" ] || fail "entry 0: $info0"
expect "GetVoiceInfo(399) = $info0"
expect 'GetVoiceInfo(143) = 61 -1 AC0000 2 "Lonely"'
# Bad calls.
"$voicelist" >/dev/null 2>&1 && fail "no folder accepted"
"$voicelist" "$data" --find >/dev/null 2>&1 && fail "--find without a language accepted"
"$voicelist" "$data" --info x >/dev/null 2>&1 && fail "--info without an index accepted"
"$voicelist" "$data/nothing-here" >/dev/null 2>&1 && fail "a missing folder accepted"
echo "voicelist: the generated voices, their languages and the Canadian French order; the Mandarin voice by flag, entry 0 for index 399"
