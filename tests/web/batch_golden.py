#!/usr/bin/python3
"""The batch tool built for wasm, run under node, against the reference batches: the
table byte for byte, the series' x, rate and time exactly and the smoothed rate to
1e-12 relative. The pictures are left to the page's test (this build writes no PNG).

    batch_golden.py NODE BATCH_JS GOLDEN_DIR
"""
import os
import subprocess
import sys
import tempfile


def compare_series(actual, expected):
    a, e = actual.splitlines(), expected.splitlines()
    if len(a) != len(e):
        return f"{len(a)} series lines, expected {len(e)}"
    for i, (la, le) in enumerate(zip(a, e)):
        ca, ce = la.split(","), le.split(",")
        if ca[:5] != ce[:5]:
            return f"series line {i + 1}: {la!r}, expected {le!r}"
        if i > 0:
            sa, se = float(ca[5]), float(ce[5])
            if abs(sa - se) > 1e-12 * abs(se):
                return f"series line {i + 1}: smoothed rate {sa!r}, expected {se!r}"
    return None


def main():
    node, batch, golden = sys.argv[1], sys.argv[2], sys.argv[3]
    failures = 0
    for name in sorted(os.listdir(golden)):
        ref = os.path.join(golden, name)
        if not os.path.isdir(ref):
            continue
        words = open(os.path.join(ref, "command.txt")).read().split()[1:]
        if "--image" in words:
            i = words.index("--image")
            del words[i:i + 2]
        with tempfile.TemporaryDirectory() as work:
            run = subprocess.run([node, "--no-experimental-fetch", batch, "--threads", "1", *words], cwd=work,
                                 capture_output=True, text=True, timeout=600)
            problems = []
            if run.returncode != 0:
                problems.append(f"exit status {run.returncode}: {run.stderr.strip()}")
            if run.stdout != open(os.path.join(ref, "summary.tsv")).read():
                problems.append("the table differs:\n" + run.stdout)
            series = os.path.join(work, "series.csv")
            if not os.path.exists(series):
                problems.append("no series written")
            else:
                why = compare_series(open(series).read(), open(os.path.join(ref, "series.csv")).read())
                if why:
                    problems.append(why)
        print(f"{name}: {'FAILED' if problems else 'same as the reference'}")
        for p in problems:
            print("  " + p)
        failures += bool(problems)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
