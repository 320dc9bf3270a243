#!/usr/bin/env bash
# voicelist on the demo data's voices folder: the generated packs with
# their info files as the voice manager reads them, FindVoiceForLanguage
# for German and for traditional Chinese (no Mandarin pack: none), and the
# list a Canadian French user is offered (the Canadian voice, then the
# French one, then the others by language).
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
expect '203 504 2072(French (Canada)) AC0000 0 "Français (Canada)" 0 data504.vif'
expect 'FindVoiceForLanguage(2042) = 199'
expect 'FindVoiceForLanguage(2070) = -1'
list=$(echo "$out" | sed -n '/^voice list for 2072/,$p' | tail -n +2 | cut -d' ' -f2 | tr '\n' ' ')
[ "$list" = "203 200 37 199 201 202 " ] || fail "the Canadian French list: $list"
# Bad calls.
"$voicelist" >/dev/null 2>&1 && fail "no folder accepted"
"$voicelist" "$data" --find >/dev/null 2>&1 && fail "--find without a language accepted"
"$voicelist" "$data/nothing-here" >/dev/null 2>&1 && fail "a missing folder accepted"
echo "voicelist: the generated voices, their languages and the Canadian French order"
