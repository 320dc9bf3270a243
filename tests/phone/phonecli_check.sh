#!/usr/bin/env bash
# phonecli as a user runs it: the stand-in phone started by phonecli, a
# connection, an incoming call answered, a dial, the phone state; every
# line checked in its printed output (a second dial while the first is
# unanswered is refused), and a failed wait gives a failed exit.
#   phonecli_check.sh <phonecli> <source folder>
set -u
phonecli=$1 src=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

printf '%s\n' status connect "wait message set ready" "dial 06-12-34" "wait dial 061234" "dial 0799" hangup "run 300" \
    "peer ring +4930123456" "wait ring tone on" answer "wait call state: active" state books quit |
    timeout 120 "$phonecli" --data "$work" --stand-in "$src/tools/phonepeer/phonepeer.py" --peer-log "$work/peer.log" \
    >"$work/out" 2>&1 || fail "phonecli: exit $? ($(tail -5 "$work/out"))"
for line in "status link 1" "overlay 8 shows screen 100" "sound play prompt -132" "phone: answer (calls 1)" \
            "state 2 calls 1 link 1 hands-free 1" "phone: dial 061234" "flash StrLineBusy 1502" \
            'book Callers 2 "" +4930123456'; do
  grep -qF -- "$line" "$work/out" || fail "no \"$line\" in: $(cat "$work/out")"
done
grep -q '^<< ATA$' "$work/peer.log" || fail "the stand-in was not answered"
grep -q '^<< ATD061234;$' "$work/peer.log" || fail "the stand-in was not dialled"

# The README's recipe as printed: no --peer-log, in a unit folder not made
# yet. The stand-in must live through the call (its log goes to the unit's
# folder, never to the closed pipe) and phonecli must exit 0.
printf '%s\n' connect "wait message set ready" "peer ring +4930123456" "wait ring tone on" answer \
    "wait call state: active" state |
    timeout 120 "$phonecli" --data "$work/fresh" --stand-in "$src/tools/phonepeer/phonepeer.py" \
    >"$work/out3" 2>&1 || fail "phonecli without --peer-log: exit $? ($(tail -5 "$work/out3"))"
grep -qF "state 2 calls 1 link 1 hands-free 1" "$work/out3" || fail "no answered call without --peer-log: $(cat "$work/out3")"
grep -q "Traceback" "$work/out3" && fail "the stand-in failed without --peer-log: $(cat "$work/out3")"
grep -q '^<< ATA$' "$work/fresh/phonepeer.log" || fail "the stand-in's own log has no answer"

# A wait that times out fails the run.
printf '%s\n' connect "wait-ms 300 no such event" |
    timeout 60 "$phonecli" --data "$work" --stand-in "$src/tools/phonepeer/phonepeer.py" >"$work/out2" 2>&1 &&
    fail "a timed-out wait did not fail phonecli"
grep -q "timeout waiting for: no such event" "$work/out2" || fail "no time-out line: $(cat "$work/out2")"
echo "phonecli connected, answered, dialled and refused a second dial on the stand-in phone, with and without a peer log"
