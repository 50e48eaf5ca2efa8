#!/usr/bin/python3
"""The web build's figures, side by side in one run:
  - the batch tool under node against the native one, both on one thread, as whole
    processes (median of RUNS runs each, taken in turn);
  - the page in headless Chromium: ticks per second of the default run, and steps per
    second of N = 2500 spherulites at 2000 x 2000.

    bench/web_bench.py [RUNS]      (after make build and make web)
"""
import os
import statistics
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
NATIVE = os.path.join(ROOT, "build/release/src/batch/polycryst-batch")
WASM = os.path.join(ROOT, "build/web/src/batch/polycryst-batch.js")
PAGE = os.path.join(ROOT, "build/web/polycryst.html")
NODE = "/usr/bin/node"

WORKLOADS = [
    ("spherulites N = 25, 1000 x 1000", ["spherulite:25"]),
    ("spherulites N = 2500, 2000 x 2000", ["--field", "2000", "spherulite:2500"]),
    ("spherulites N = 1, 2000 x 2000", ["--field", "2000", "spherulite:1"]),
    ("cylindrites N = 2500, h = 180, 2000 x 2000", ["--field", "2000", "cylindrite:2500:180"]),
]


def seconds(command):
    start = time.monotonic()
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
    return time.monotonic() - start


def batch_figures(runs):
    print("| batch workload (whole process, 1 thread) | native | node | node / native |")
    print("|---|---:|---:|---:|")
    for name, args in WORKLOADS:
        native, wasm = [], []
        for _ in range(runs):
            native.append(seconds([NATIVE, "--threads", "1", *args]))
            wasm.append(seconds([NODE, "--no-experimental-fetch", WASM, "--threads", "1", *args]))
        n, w = statistics.median(native), statistics.median(wasm)
        print(f"| {name} | {n:.2f} s | {w:.2f} s | {w / n:.2f} x |")


RUN = """
  const [nuclei, field, done] = arguments;
  const el = id => document.getElementById(id);
  const edit = el('Edit1');
  edit.value = nuclei;
  edit.dispatchEvent(new Event('input'));
  el(field).click();
  const label = el('Label58');
  const start = performance.now();
  const observer = new MutationObserver(() => {
    if (label.textContent !== 'Finished!') return;
    observer.disconnect();
    const steps = parseInt(el('Label59').textContent.match(/time = *(\\d+)/)[1], 10);
    done([steps, (performance.now() - start) / 1000]);
  });
  observer.observe(label, {childList: true, characterData: true, subtree: true});
  el('Button1').click();
"""


def page_figures(runs):
    sys.path.insert(0, os.path.join(ROOT, "tests/web"))
    import browser
    browser.require_browser()
    print("| the page, headless Chromium | steps | Start to Finished | steps (ticks) per second |")
    print("|---|---:|---:|---:|")
    for name, nuclei, field in (("spherulites N = 25, 1000 x 1000 (the default run)", "25", "RadioButton14"),
                                ("spherulites N = 2500, 2000 x 2000", "2500", "RadioButton15")):
        rates = []
        for _ in range(runs):
            driver = browser.open_page(PAGE)
            driver.set_script_timeout(300)
            steps, elapsed = driver.execute_async_script(RUN, nuclei, field)
            driver.quit()
            rates.append((steps / elapsed, steps, elapsed))
        rates.sort()
        low, mid, high = rates[0], rates[len(rates) // 2], rates[-1]
        print(f"| {name} | {mid[1]} | {mid[2]:.2f} s | {low[0]:.0f} - {high[0]:.0f} (median {mid[0]:.0f}) |")


if __name__ == "__main__":
    runs = int(sys.argv[1]) if len(sys.argv) > 1 else 3
    for path in (NATIVE, WASM, PAGE):
        if not os.path.exists(path):
            sys.exit(f"web_bench: {path} is missing; run make build and make web first")
    print(f"{os.cpu_count()} cores; {subprocess.run(['uname', '-m'], capture_output=True, text=True).stdout.strip()}")
    batch_figures(runs)
    print()
    page_figures(runs)
