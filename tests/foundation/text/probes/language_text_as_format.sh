#!/usr/bin/env bash
# Language texts never reach printf-style formatting: the build's own flags
# refuse a format that is not a literal, in the system's formatter, the
# heap string's and the C library's. A literal format compiles.
# usage: language_text_as_format.sh <c++ compiler> <source dir> <the build's compile options...>
set -u
cxx=$1
src=$2
shift 2
probe="$src/tests/foundation/text/probes/LanguageTextAsFormat.cpp"
flags=(-std=c++20 -fsyntax-only "$@" -I"$src")
if ! out=$("$cxx" "${flags[@]}" -DNAV_PROBE_LITERAL "$probe" 2>&1); then
  echo "a literal format does not compile:"
  echo "$out"
  exit 1
fi
for case in TDES_FORMAT CSTRING_FORMAT SNPRINTF; do
  if out=$("$cxx" "${flags[@]}" -DNAV_PROBE_$case "$probe" 2>&1); then
    echo "$case: a language text compiled as a format"
    exit 1
  fi
  # gcc: "format not a string literal", clang: "format string is not a string literal"
  if ! grep -qE "format (string is )?not a string literal" <<<"$out"; then
    echo "$case was refused for another reason:"
    echo "$out"
    exit 1
  fi
  echo "$case: refused"
done
