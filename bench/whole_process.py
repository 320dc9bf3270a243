#!/usr/bin/env python3
"""Whole-process timings of commands taking turns: wall seconds, CPU seconds
(user + system) and peak memory (the largest resident set) of each run, as
the operating system accounts for the finished child. Prints each command's
medians and the ratio of the first to each other one, pair by pair.

    whole_process.py RUNS 'COMMAND A' 'COMMAND B' ...

Each command is split as a shell splits words and runs with its output
thrown away; a command that fails ends the script."""
import os
import shlex
import statistics
import subprocess
import sys
import time


def run(command):
    with open(os.devnull, "wb") as null:
        start = time.monotonic()
        child = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=null, stderr=null)
        _, status, usage = os.wait4(child.pid, 0)
        wall = time.monotonic() - start
    child.returncode = os.waitstatus_to_exitcode(status)
    if child.returncode != 0:
        sys.exit(f"failed ({child.returncode}): {shlex.join(command)}")
    return wall, usage.ru_utime + usage.ru_stime, usage.ru_maxrss / 1024.0


def main():
    runs = int(sys.argv[1])
    commands = [shlex.split(c) for c in sys.argv[2:]]
    for command in commands:  # a warm-up each, not counted
        run(command)
    results = [[] for _ in commands]
    for _ in range(runs):
        for i, command in enumerate(commands):
            results[i].append(run(command))
    for command, rows in zip(commands, results):
        wall = statistics.median(r[0] for r in rows)
        cpu = statistics.median(r[1] for r in rows)
        peak = statistics.median(r[2] for r in rows)
        print(f"{shlex.join(command)}\n  wall {wall:.3f} s, cpu {cpu:.3f} s, peak {peak:.1f} MiB (medians of {runs})")
    for i in range(1, len(commands)):
        wall = statistics.median(a[0] / b[0] for a, b in zip(results[0], results[i]))
        peak = statistics.median(a[2] / b[2] for a, b in zip(results[0], results[i]))
        print(f"first / command {i + 1}: wall {wall:.2f}, peak memory {peak:.2f} (medians of the pairs)")


if __name__ == "__main__":
    main()
