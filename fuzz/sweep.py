#!/usr/bin/env python3
"""Runs the fuzz targets of a build under other seeds than the test command's.

  sweep.py BUILD OUT [--seeds 2-9] [--scale N] [--repeat N] [--jobs 4] [--only REGEX]

Each target runs as its ctest test does (run_target.sh, its kept corpus, its
runs and timeout), with NAV_FUZZ_SEED set and its runs multiplied by SCALE;
a stop's input goes to OUT/seed<N>/, the run's output to
OUT/seed<N>/<target>[.<repeat>].log. The end lists every run that failed
and, with --repeat, each target whose coverage, features or corpus differ
between runs of one seed: its runs are not repeatable. OUT/stats.json keeps
the numbers of every run.
"""
import argparse
import concurrent.futures
import json
import os
import re
import subprocess
import sys
import time


def seeds_of(text):
    seeds = []
    for part in text.split(","):
        if "-" in part:
            first, last = part.split("-")
            seeds.extend(range(int(first), int(last) + 1))
        else:
            seeds.append(int(part))
    return seeds


def fuzz_tests(build, only):
    listing = subprocess.run(["ctest", "-N", "--show-only=json-v1"], cwd=build, check=True,
                             capture_output=True, text=True).stdout
    tests = []
    for test in json.loads(listing)["tests"]:
        if not test["name"].startswith("fuzz_") or (only and not re.search(only, test["name"])):
            continue
        env = {}
        for prop in test.get("properties", []):
            if prop["name"] == "ENVIRONMENT":
                for entry in prop["value"]:
                    key, _, value = entry.partition("=")
                    env[key] = value
        tests.append((test["name"], test["command"], env))
    return tests


def run_one(name, command, env, seed, scale, out, repeat):
    folder = os.path.join(out, f"seed{seed}")
    log_name = os.path.join(folder, name + (f".{repeat}" if repeat else "") + ".log")
    os.makedirs(folder, exist_ok=True)
    # bash run_target.sh ENGINE TARGET RUNS ARTIFACTS [CORPUS...]
    command = list(command)
    command[4] = str(int(command[4]) * scale)
    command[5] = folder
    run_env = dict(os.environ, **env, NAV_FUZZ_SEED=str(seed))
    start = time.monotonic()
    with open(log_name, "w") as log:
        code = subprocess.run(command, env=run_env, stdout=log, stderr=subprocess.STDOUT).returncode
    seconds = time.monotonic() - start
    with open(log_name, errors="replace") as log:
        text = log.read()
    stats = {}
    for key in ("cov", "ft", "corp"):
        found = re.findall(rf"#\d+\s+DONE\s+.*?{key}: (\S+)", text)
        stats[key] = found[-1] if found else None
    found = re.search(r"stat::new_units_added:\s+(\d+)", text)
    stats["new"] = int(found.group(1)) if found else None
    return name, seed, repeat, code, seconds, stats


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("out")
    parser.add_argument("--seeds", default="2-9")
    parser.add_argument("--scale", type=int, default=1)
    parser.add_argument("--repeat", type=int, default=1)
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--only", default="")
    args = parser.parse_args()
    tests = fuzz_tests(args.build, args.only)
    seeds = seeds_of(args.seeds)
    failed = []
    table = {}
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        # The runs of one target under one seed go one after the other: at
        # the same time the second would not get the folder name the first
        # has, and its paths would differ.
        def runs_of(name, command, env, seed):
            return [run_one(name, command, env, seed, args.scale, args.out, repeat if args.repeat > 1 else 0)
                    for repeat in range(args.repeat)]
        jobs = [pool.submit(runs_of, name, command, env, seed) for seed in seeds for name, command, env in tests]
        for job in concurrent.futures.as_completed(jobs):
            for name, seed, repeat, code, seconds, stats in job.result():
                table.setdefault(name, {}).setdefault(str(seed), []).append(stats)
                line = f"{name} seed {seed}{f' run {repeat}' if repeat else ''}: {'ok' if code == 0 else f'FAILED ({code})'} {seconds:.0f}s {stats}"
                print(line, flush=True)
                if code != 0:
                    failed.append(line)
    with open(os.path.join(args.out, "stats.json"), "w") as f:
        json.dump(table, f, indent=1, sort_keys=True)
    total = len(jobs) * args.repeat
    print(f"\n{total - len(failed)}/{total} runs passed")
    for line in sorted(failed):
        print(line)
    unrepeatable = sorted(f"{name} seed {seed}: {runs}" for name, by_seed in table.items()
                          for seed, runs in by_seed.items() if any(run != runs[0] for run in runs))
    if args.repeat > 1:
        print(f"\n{len(unrepeatable)} targets' runs differ under one seed")
        for line in unrepeatable:
            print(line)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
