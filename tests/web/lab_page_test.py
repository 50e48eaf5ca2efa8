#!/usr/bin/python3
"""The page's Lab page, opened from disk in headless Chromium: its runs go to web
workers (or to slices of the timer's ticks with ?workers=0, or where the browser gives
no workers), and either way the files it saves are the batch tool's; Stop ends a lab at
once while the window goes on.

    lab_page_test.py PAGE NODE BATCH_JS
    lab_page_test.py PAGE NODE BATCH_JS measure   the README's lab timed both ways
"""
import os
import re
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser  # noqa: E402

PAGE, NODE, BATCH = sys.argv[1], sys.argv[2], os.path.abspath(sys.argv[3])

# Four lines in the small field, one of each kind and two of spherulites, the seeds across their
# wrap, a fit range of its own.
LAB = "spherulite:30 field=500\ncylindrite:20:10 field=500\nspherulite:60 field=500\nsporadic:20 field=500\n"
REPEATS, SEED, FIT_FROM, FIT_LIMIT = "3", "4294967295", "0.03", "0.98"

# Browsers that give no workers, as a script that replaces the page's Worker.
NO_WORKERS = {
    "refused": "window.Worker = function() { throw new Error('no workers here'); };",
    "silent": "window.Worker = function() { this.postMessage = function() {}; this.terminate = function() {}; };",
    "failing": """window.Worker = function() {
                    const w = this;
                    w.terminate = function() {};
                    w.postMessage = function() {
                      setTimeout(function() { w.onerror({preventDefault: function() {}}); }, 0);
                    };
                  };""",
}

# Records, in the page's time, when the status and the progress bar were last set and
# the longest the page went without setting them, without moving the bar (its value
# changed) or without running a timer of its own.
WATCH = """
  const watch = window.pcWatch = {set: 0, longestUnset: 0, idle: performance.now(), longestIdle: 0,
                                   moved: 0, longestStill: 0};
  const mark = function() {
    const now = performance.now();
    if (watch.set) watch.longestUnset = Math.max(watch.longestUnset, now - watch.set);
    watch.set = now;
  };
  const bar = document.getElementById('LabProgress');
  let value = bar.value;
  const moved = function() {
    const now = performance.now();
    if (bar.value === value) return;
    value = bar.value;
    if (watch.moved) watch.longestStill = Math.max(watch.longestStill, now - watch.moved);
    watch.moved = now;
  };
  new MutationObserver(mark).observe(document.getElementById('LabStatus'),
                                     {childList: true, characterData: true, subtree: true});
  new MutationObserver(function() { mark(); moved(); }).observe(bar, {attributes: true});
  setInterval(function() {
    const now = performance.now();
    watch.longestIdle = Math.max(watch.longestIdle, now - watch.idle);
    watch.idle = now;
  }, 10);
"""


def batch_files(workdir):
    """The statistics and the runs the batch tool writes for LAB."""
    lab = os.path.join(workdir, "lab.txt")
    with open(lab, "w") as f:
        f.write(LAB)
    subprocess.run([NODE, "--no-experimental-fetch", BATCH, "--lab", lab, "--seed", SEED, "--repeat", REPEATS,
                    "--fit-from", FIT_FROM, "--fit-limit", FIT_LIMIT, "--stats", "stats.csv", "--runs", "runs.csv"],
                   cwd=workdir, check=True, timeout=600, capture_output=True)
    files = []
    for name in ("stats.csv", "runs.csv"):
        with open(os.path.join(workdir, name), "rb") as f:
            files.append(f.read())
    return files


class LabPage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with tempfile.TemporaryDirectory() as work:
            cls.expected = batch_files(work)

    driver = None

    def open(self, query=""):
        from selenium.webdriver.common.by import By
        self.By = By
        self.downloads = tempfile.mkdtemp(prefix="polycryst-downloads-")
        self.driver = browser.open_page(PAGE, downloads=self.downloads, query=query)
        self.el("TabSheet4Tab").click()

    def close(self):
        """Ends the browser; fails on anything SEVERE in the console."""
        if self.driver is None:
            return
        errors = browser.console_errors(self.driver)
        self.driver.quit()
        self.driver = None
        self.assertEqual(errors, [], "console errors")

    def tearDown(self):
        self.close()

    def el(self, name):
        return self.driver.find_element(self.By.ID, name)

    def type(self, name, text):
        self.driver.execute_script("const e = document.getElementById(arguments[0]); e.value = arguments[1];"
                                   "e.dispatchEvent(new Event('input', {bubbles: true}));", name, text)

    def workers(self):
        return self.driver.execute_script("return document.getElementById('polycryst').dataset.labWorkers")

    def completed(self):
        """The runs done, as the status line says."""
        match = re.match(r"run (\d+) of ", self.el("LabStatus").text)
        return int(match.group(1)) if match else 0

    def wait_for_end(self, seconds=300):
        deadline = time.time() + seconds
        while not self.el("LabStart").is_enabled() and time.time() < deadline:
            time.sleep(0.05)
        self.assertTrue(self.el("LabStart").is_enabled(), "the lab did not end")

    def save(self, button, name):
        """Clicks a save button; the bytes of the file the browser saved."""
        self.el(button).click()
        saved = os.path.join(self.downloads, name)
        deadline = time.time() + 10
        while not os.path.exists(saved) and time.time() < deadline:
            time.sleep(0.05)
        time.sleep(0.2)  # the browser renames the file into place when it is complete
        with open(saved, "rb") as f:
            return f.read()

    def cut_cells(self):
        """The table's cells whose text is wider than the cell shows."""
        return self.driver.execute_script(
            "return Array.from(document.querySelectorAll('#LabTable th, #LabTable td'))"
            ".filter(c => c.scrollWidth > c.clientWidth).map(c => c.textContent);")

    def choose_rows(self):
        """A click on a row, then the arrow keys: each row chosen shows its line's field."""
        from selenium.webdriver.common.keys import Keys
        rows = self.driver.find_elements(self.By.CSS_SELECTOR, "#LabTable tr")
        label = self.el("LabPictureLabel")
        self.assertEqual(label.text, "The first repeat of spherulite:30")
        self.assertEqual(rows[1].get_attribute("aria-selected"), "true")
        rows[2].click()
        self.assertEqual(rows[2].get_attribute("aria-selected"), "true")
        self.assertEqual(label.text, "The first repeat of cylindrite:20:10")
        self.el("LabTable").send_keys(Keys.ARROW_DOWN)
        self.assertEqual(label.text, "The first repeat of spherulite:60")
        self.el("LabTable").send_keys(Keys.ARROW_UP, Keys.ARROW_UP, Keys.ARROW_UP)
        self.assertEqual(label.text, "The first repeat of spherulite:30")
        rows[0].click()  # the heading is never chosen
        self.assertEqual(rows[1].get_attribute("aria-selected"), "true")
        self.assertEqual(rows[0].get_attribute("aria-selected"), None)

    def test_the_lab_saves_what_the_batch_tool_writes(self):
        # (query, script run before the start, the workers the lab should say it runs on)
        cases = [("", None, "all"), ("?workers=3", None, "3"), ("?workers=0", None, "0")]
        cases += [("", script, "0") for script in NO_WORKERS.values()]
        reports = []
        for query, script, workers in cases:
            with self.subTest(query=query, script=script):
                self.open(query)
                try:
                    self.run_small_lab(script, workers)
                    if not query and not script:
                        self.choose_rows()
                    # The report holds the plots of the first repeats' series and their field pictures.
                    reports.append(self.save("LabSaveReport", "polycryst-lab-report.html"))
                    self.assertEqual(reports[-1], reports[0])
                finally:
                    self.close()

    def run_small_lab(self, script, workers):
        for name, text in (("LabRuns", LAB), ("LabRepeats", REPEATS), ("LabSeed", SEED), ("LabFitFrom", FIT_FROM),
                           ("LabFitLimit", FIT_LIMIT)):
            self.type(name, text)
        if script:
            self.driver.execute_script(script)
        self.driver.execute_script(WATCH)
        self.el("LabStart").click()
        self.wait_for_end()
        if workers == "all":
            workers = str(min(12, self.driver.execute_script("return navigator.hardwareConcurrency")))
        self.assertEqual(self.workers(), workers)
        self.assertIn("run 12 of 12", self.el("LabStatus").text)
        self.assertEqual(self.cut_cells(), [], "a cell's text is wider than the cell")
        self.assertEqual(self.save("LabSaveStats", "polycryst-lab-stats.csv"), self.expected[0])
        self.assertEqual(self.save("LabSaveRuns", "polycryst-lab-runs.csv"), self.expected[1])
        # The page's own timing, with a worker per core: more workers than cores would
        # take the page's thread's time, as the test asks them to.
        if workers == str(self.driver.execute_script("return navigator.hardwareConcurrency")):
            watch = self.driver.execute_script("return window.pcWatch")
            self.assertLess(watch["longestUnset"], 200, watch)
            self.assertLess(watch["longestIdle"], 200, watch)

    def test_stop_ends_a_long_lab_at_once(self):
        self.open()
        self.type("LabRuns", "spherulite:25 field=2000\n")
        self.type("LabRepeats", "1000")
        self.driver.execute_script(WATCH)
        self.el("LabStart").click()
        self.assertNotEqual(self.workers(), "0")
        deadline = time.time() + 120
        while self.completed() < 3 and time.time() < deadline:
            time.sleep(0.05)
        self.assertFalse(self.el("LabStart").is_enabled(), "the lab ended before its Stop")
        # Stopped from the page itself, timed in the page's clock until the Start button is back.
        took = self.driver.execute_async_script("""
            const done = arguments[0];
            const start = document.getElementById('LabStart');
            const t0 = performance.now();
            new MutationObserver(function() { if (!start.disabled) done(performance.now() - t0); })
                .observe(start, {attributes: true});
            document.getElementById('LabStop').click();
        """)
        self.assertLess(took, 200)
        status = self.el("LabStatus").text
        self.assertTrue(status.endswith(", stopped"), status)
        watch = self.driver.execute_script("return window.pcWatch")
        self.assertLess(watch["longestUnset"], 200, watch)
        self.assertLess(watch["longestIdle"], 200, watch)
        self.assertLess(watch["longestStill"], 200, watch)  # within each long run too
        done = self.completed()
        self.assertGreaterEqual(done, 3)
        rows = self.driver.execute_script(
            "return Array.from(document.querySelectorAll('#LabTable tr')).map(r => r.cells[3].textContent)")
        self.assertEqual(rows, ["Repeats", f"{done} (partial)"])
        self.assertEqual(self.cut_cells(), [], "a cell's text is wider than the cell")
        runs = self.save("LabSaveRuns", "polycryst-lab-runs.csv").decode().splitlines()
        self.assertEqual(len(runs), 1 + done)


def measure():
    """The README's lab (the page's own start-up lab) with workers and in slices."""
    for query in ("", "?workers=1", "?workers=0"):
        driver = browser.open_page(PAGE, query=query)
        driver.find_element("id", "TabSheet4Tab").click()
        driver.execute_script(WATCH)
        start = time.time()
        driver.find_element("id", "LabStart").click()
        while not driver.find_element("id", "LabStart").is_enabled():
            time.sleep(0.05)
        took = time.time() - start
        status = driver.find_element("id", "LabStatus").text
        workers = driver.execute_script("return document.getElementById('polycryst').dataset.labWorkers")
        watch = driver.execute_script("return window.pcWatch")
        print(f"{query or 'workers'}: {took:.1f} s, {workers} workers, {status}; the longest the page went "
              f"without a timer {watch['longestIdle']:.0f} ms, without setting the status {watch['longestUnset']:.0f} ms")
        driver.quit()


if __name__ == "__main__":
    browser.require_browser()
    if sys.argv[4:] == ["measure"]:
        measure()
    else:
        unittest.main(argv=[sys.argv[0]], verbosity=2)
