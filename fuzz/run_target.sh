#!/usr/bin/env bash
# Runs a fuzz target briefly for the test command:
#   run_target.sh ENGINE TARGET RUNS ARTIFACTS [CORPUS...]
# ENGINE is "libfuzzer" or "random". Every input of the corpus folders is
# replayed first, then RUNS inputs are made from a fixed seed. libFuzzer
# keeps what it finds in a folder of this run's own (removed at the end),
# never in the corpus folders; the input of a stop is left in ARTIFACTS.
# TMPDIR and the working folder point into that folder too, and the run
# fails when the target left a file in either. NAV_FUZZ_TIMEOUT, when set,
# is the seconds each input may take (60 otherwise); NAV_FUZZ_SEED, when
# set, is the seed of the made inputs (the engine's fixed one otherwise),
# for a sweep under other seeds than the test command's (sweep.py).
set -euo pipefail
engine=$1 target=$2 runs=$3 artifacts=$4
shift 4
name=$(basename "$target")
# The folder is named by the target and the seed, so that the paths a
# target hands its readers (and the bytes the mutator takes from comparing
# them) are the same in every run; a second run of the same target and seed
# at the same time, or a folder a killed run left, gets a random name.
work="${TMPDIR:-/tmp}/nav_fuzz_run.$name.${NAV_FUZZ_SEED:-1}"
if ! mkdir "$work" 2>/dev/null; then work=$(mktemp -d "${TMPDIR:-/tmp}/nav_fuzz_run.XXXXXX"); fi
trap 'rm -rf "$work"' EXIT
mkdir "$work/found" "$work/tmp" "$work/cwd"
export TMPDIR="$work/tmp"
cd "$work/cwd"
# Without address randomisation a seed gives the same inputs run to run: the
# mutator takes compared values as its next bytes, and compared pointers to
# the stack or to the program's own data (and the sanitizers' own checks,
# which hash a vtable's address) would differ in every run. Where the
# system refuses it (a container's filter), the run goes on as it is. The
# found folder is this run's alone, so libFuzzer is not told to read it
# again every second: what it read would depend on how fast the run went.
norandom=()
if setarch "$(uname -m)" -R true 2>/dev/null; then norandom=(setarch "$(uname -m)" -R); fi
if [ "$engine" = libfuzzer ]; then
  "${norandom[@]}" "$target" -runs="$runs" -seed="${NAV_FUZZ_SEED:-1}" -timeout="${NAV_FUZZ_TIMEOUT:-60}" -rss_limit_mb=2560 -print_final_stats=1 -reload=0 \
    -artifact_prefix="$artifacts/$name-" "$work/found" "$@"
else
  "${norandom[@]}" "$target" --runs="$runs" --seed="${NAV_FUZZ_SEED:-12345}" "$@"
fi
left=$(find "$work/tmp" "$work/cwd" -mindepth 1 | head -5)
if [ -n "$left" ]; then
  echo "the target left files behind:" >&2
  echo "$left" >&2
  exit 1
fi
