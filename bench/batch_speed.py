#!/usr/bin/python3
"""Whole batch-tool processes, side by side: polycryst-batch on 1 and 2 threads against
batch_reference (the plain growth step on one thread), on the workloads the fast step
is held to. The best of five runs of each; ratios against the reference.

    batch_speed.py BUILD_DIR
"""
import os
import subprocess
import sys
import time

build = sys.argv[1] if len(sys.argv) > 1 else "build/release"
tool = os.path.join(build, "src/batch/polycryst-batch")
reference = os.path.join(build, "bench/batch_reference")

# (name, arguments, goal: the fast tool on 2 threads at least this many times faster)
WORKLOADS = [
    ("spherulites N = 2500, 2000 x 2000", ["--field", "2000", "spherulite:2500"], 8),
    ("cylindrites N = 2500, h = 180, 2000 x 2000", ["--field", "2000", "cylindrite:2500:180"], 8),
    ("spherulites N = 25, 1000 x 1000", ["spherulite:25"], 4),
]


def best_of(command, times=5):
    best = float("inf")
    for _ in range(times):
        start = time.perf_counter()
        subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
        best = min(best, time.perf_counter() - start)
    return best


def main():
    print("| workload | plain step, 1 thread | fast, 1 thread | fast, 2 threads | 1 thread vs plain"
          " | 2 threads vs plain | goal |")
    print("|---|---:|---:|---:|---:|---:|---:|")
    met = True
    for name, args, goal in WORKLOADS:
        plain = best_of([reference, *args])
        one = best_of([tool, "--threads", "1", *args])
        two = best_of([tool, "--threads", "2", *args])
        ratio = plain / two
        met = met and ratio >= goal
        print(f"| {name} | {plain:.3f} s | {one:.3f} s | {two:.3f} s | {plain / one:.1f} x | {ratio:.1f} x"
              f" | {goal} x {'met' if ratio >= goal else 'NOT met'} |")
    return 0 if met else 1


if __name__ == "__main__":
    sys.exit(main())
