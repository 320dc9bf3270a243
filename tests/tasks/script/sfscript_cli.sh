#!/bin/bash
# sfscript from the command line: the tree and status 0 for a script that
# parses ("no elements" for an empty one), "Script error N TEXT" and status 1
# for one that does not (here the same text with and without the restricted
# tag set), 2 without a file, for a folder and for an unknown option.
set -u
tool="$1"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
printf '<s id="a"><ms id="m" tt="T" a="stop">Hello</ms><sdk id="k" c="x|"/></s>' > "$dir/a.sfs"
out=$("$tool" "$dir/a.sfs"); rc=$?
[ $rc -eq 0 ] || fail "status $rc for a script that parses"
[ "$(printf '%s\n' "$out" | head -3)" = $'s id="a"\n  ms id="m" tt=#14815 text="Hello" a="stop"\n  sdk id="k" c="x|"' ] || fail "tree: $out"
out=$("$tool" "$dir/a.sfs" --restricted); rc=$?
[ $rc -eq 1 ] || fail "status $rc for a refused script"
[ "$out" = "Script error 7 Bad Token --> sdk" ] || fail "error: $out"
"$tool" >/dev/null 2>&1; [ $? -eq 2 ] || fail "no file"
"$tool" "$dir/none.sfs" >/dev/null 2>&1; [ $? -eq 2 ] || fail "missing file"
# A folder is no script (it opens as a stream that reads nothing).
err=$("$tool" "$dir" 2>&1 >/dev/null); rc=$?
[ $rc -eq 2 ] && [ "$err" = "sfscript: cannot read $dir (a folder)" ] || fail "a folder: status $rc, $err"
# An empty script parses to nothing, as the navigator runs it, and says so.
for text in '' $' \t\r\n '; do
  printf '%s' "$text" > "$dir/empty.sfs"
  out=$("$tool" "$dir/empty.sfs"); rc=$?
  [ $rc -eq 0 ] && [ "$out" = "no elements" ] || fail "an empty script ${#text} bytes long: status $rc, $out"
done
err=$("$tool" --bogus 2>&1); rc=$?
[ $rc -eq 2 ] && [ "${err%%$'\n'*}" = "sfscript: unknown option --bogus" ] || fail "--bogus: status $rc, $err"
echo "sfscript: ok"
