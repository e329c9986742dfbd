#!/usr/bin/env python3
"""Runs a Google Benchmark program ten times over and prints each case's fastest and median time.

On a machine shared with other work the fastest of ten runs is the steadiest figure; the median
shows the spread. Usage: bench/best_of.py BINARY FILTER [LABEL]
"""
import collections
import re
import statistics
import subprocess
import sys


def main():
    binary, pattern = sys.argv[1], sys.argv[2]
    label = sys.argv[3] if len(sys.argv) > 3 else ""
    out = subprocess.run(
        [binary, f"--benchmark_filter={pattern}", "--benchmark_min_time=0.1",
         "--benchmark_repetitions=10"],
        capture_output=True, text=True, check=False).stdout
    times = collections.defaultdict(list)
    units = {}
    for line in out.splitlines():
        m = re.match(r"^(BM_\S+?)\s+([\d.]+) (ns|us|ms)", line)
        if not m or re.search(r"_(mean|median|stddev|cv)$", m.group(1)):
            continue
        times[m.group(1)].append(float(m.group(2)))
        units[m.group(1)] = m.group(3)
    for case, xs in sorted(times.items()):
        print(f"{label} {case}: fastest {min(xs):g} {units[case]}, "
              f"median {statistics.median(xs):g} {units[case]} ({len(xs)} runs)".strip())


if __name__ == "__main__":
    main()
