#!/usr/bin/python3
"""The README's lab (7 lines x 20 repeats = 140 runs, seed 1), side by side in one run:
  - polycryst-batch --lab on every core and on one, as whole processes;
  - the desktop window's Lab page, offscreen (window_bench --lab), from Start until the
    lab has ended; goal: within 1.2 times the batch tool on every core;
  - the page's Lab page in headless Chromium, in web workers and in slices (?workers=0),
    from Start until its status says done; goal: with workers, within 3 times the native
    batch tool on the same number of cores;
  - the batch tool under node on one thread, for the record.
The median of RUNS runs of each, taken in turn.

    bench/lab_speed.py [RUNS]      (after make build; the page's rows after make web)
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
NATIVE = os.path.join(ROOT, "build/release/src/batch/polycryst-batch")
WINDOW = os.path.join(ROOT, "build/release/bench/window_bench")
WASM = os.path.join(ROOT, "build/web/src/batch/polycryst-batch.js")
PAGE = os.path.join(ROOT, "build/web/polycryst.html")
NODE = "/usr/bin/node"
LAB = "".join(f"spherulite:{n}\n" for n in (25, 50, 100, 200, 400)) + "cylindrite:100:10\ncylindrite:100:40\n"
CORES = os.cpu_count()

# Clicks Start on the Lab page (its start-up lines are the README's lab) and answers with
# the seconds until the status says the lab is done.
PAGE_LAB = """
  const done = arguments[0];
  const el = id => document.getElementById(id);
  el('TabSheet4Tab').click();
  const status = el('LabStatus');
  const start = performance.now();
  const observer = new MutationObserver(() => {
    if (!/, done$/.test(status.textContent)) return;
    observer.disconnect();
    done((performance.now() - start) / 1000);
  });
  observer.observe(status, {childList: true, characterData: true, subtree: true});
  el('LabStart').click();
"""


def seconds(command, env=None):
    start = time.monotonic()
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
    return time.monotonic() - start


def window_seconds():
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    out = subprocess.run([WINDOW, "--lab"], check=True, capture_output=True, text=True, env=env).stdout
    return float(out.split()[-1])


def page_seconds(query):
    sys.path.insert(0, os.path.join(ROOT, "tests/web"))
    import browser
    browser.require_browser()
    driver = browser.open_page(PAGE + query)
    try:
        driver.set_script_timeout(600)
        return driver.execute_async_script(PAGE_LAB)
    finally:
        driver.quit()


def main(runs):
    with tempfile.NamedTemporaryFile("w", suffix=".lab") as lab:
        lab.write(LAB)
        lab.flush()
        batch = [NATIVE, "--lab", lab.name, "--repeat", "20", "--seed", "1", "--stats", "/dev/null"]
        rows = {"batch": lambda: seconds([*batch, "--threads", str(CORES)]),
                "batch1": lambda: seconds([*batch, "--threads", "1"]),
                "window": window_seconds}
        if os.path.exists(PAGE) and os.path.exists(WASM):
            rows["node1"] = lambda: seconds([NODE, "--no-experimental-fetch", WASM, *batch[1:], "--threads", "1"])
            rows["workers"] = lambda: page_seconds("")
            rows["slices"] = lambda: page_seconds("?workers=0")
        times = {name: [] for name in rows}
        for _ in range(runs):
            for name, measure in rows.items():
                times[name].append(measure())
    t = {name: statistics.median(values) for name, values in times.items()}
    base = t["batch"]
    print(f"The README's lab, 140 runs; {CORES} cores; median of {runs}")
    print("| how | seconds | vs batch tool, same cores | goal |")
    print("|---|---:|---:|---:|")
    print(f"| polycryst-batch --lab, {CORES} threads | {base:.2f} | 1.00 x | |")
    print(f"| polycryst-batch --lab, 1 thread | {t['batch1']:.2f} | {t['batch1'] / base:.2f} x | |")
    met = t["window"] <= 1.2 * base
    print(f"| the window's Lab page | {t['window']:.2f} | {t['window'] / base:.2f} x |"
          f" 1.2 x {'met' if met else 'NOT met'} |")
    if "workers" in t:
        print(f"| polycryst-batch under node, 1 thread | {t['node1']:.2f} | {t['node1'] / base:.2f} x | |")
        page_met = t["workers"] <= 3 * base
        met = met and page_met
        print(f"| the page's Lab page, Chromium, web workers | {t['workers']:.2f} | {t['workers'] / base:.2f} x |"
              f" 3 x {'met' if page_met else 'NOT met'} |")
        print(f"| the page's Lab page, Chromium, slices (?workers=0) | {t['slices']:.2f} | {t['slices'] / base:.2f} x | |")
    return 0 if met else 1


if __name__ == "__main__":
    sys.exit(main(int(sys.argv[1]) if len(sys.argv) > 1 else 3))
