#!/usr/bin/python3
"""The page, opened from disk, in browsers other than Chromium: the Experiment page's
default run and a small lab on the Lab page, whose table must hold the batch tool's
statistics for the same lab, with no error in the page's console.

    lab_browsers_test.py firefox|webkit PAGE NODE BATCH_JS

firefox: the package firefox-esr. It runs headless and is driven through its own
    Marionette protocol (marionette.py), for Debian has no geckodriver. Uncaught errors
    come from Firefox's output, from the page's loading on.
webkit: the package webkit2gtk-driver (WebKitWebDriver and MiniBrowser) and
    python3-selenium. MiniBrowser has no headless mode: it needs an X display, and where
    DISPLAY is unset the test starts an Xvfb (package xvfb) of its own on a free one.
In both, console.error calls and uncaught errors are collected by a listener that the
test puts into the page once it has loaded.

Exits with 77 (a skipped test) and one line when the browser is not installed.
"""
import csv
import glob
import os
import re
import subprocess
import sys
import tempfile
import time
import unittest
import warnings

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import marionette  # noqa: E402

SKIP = 77
BROWSER, PAGE, NODE, BATCH = sys.argv[1:5]
WEBKIT_DRIVER = "/usr/bin/WebKitWebDriver"
MINIBROWSER_GLOB = "/usr/lib/*/webkit2gtk-4.*/MiniBrowser"
XVFB = "/usr/bin/Xvfb"

LAB_LINES = ["spherulite:25 field=500", "cylindrite:100:10 field=500"]
LAB_REPEATS = 3

# Kept in the page: console.error's arguments and what was thrown or rejected unhandled.
COLLECT_ERRORS = """
    if (window.pcTestErrors) return;
    const errors = window.pcTestErrors = [];
    const original = console.error;
    console.error = function(...args) { errors.push(args.map(String).join(' ')); original.apply(console, args); };
    window.addEventListener('error', e => errors.push('uncaught: ' + e.message));
    window.addEventListener('unhandledrejection', e => errors.push('unhandled rejection: ' + e.reason));
"""

# The batch tool's statistics for each figure of the Lab page's table, by the table's heading.
STATS_OF_HEADING = {"n": "n", "log K": "logk", "t1/2": "thalf", "t*": "tstar", "X*": "xstar",
                    "log K at n": "logk_fixed_n"}


def skip(reason):
    print(f"skipped: {reason} (scripts/install-deps installs it)")
    sys.exit(SKIP)


class FirefoxPage:
    def __init__(self):
        self.firefox = marionette.Firefox(width=1300, height=800)
        self.url = "file://" + os.path.abspath(PAGE)
        self.firefox.navigate(self.url)

    def script(self, body, *args):
        return self.firefox.script(body, *args)

    def click(self, element_id):
        self.firefox.click(element_id)

    def uncaught_errors(self):
        # Firefox writes a page's uncaught errors on its output: "JavaScript error: URL, line N: ...".
        return [line for line in self.firefox.output().splitlines()
                if line.startswith("JavaScript error: " + self.url)]

    def quit(self):
        self.firefox.quit()


class WebKitPage:
    def __init__(self):
        from selenium import webdriver
        from selenium.webdriver.webkitgtk.options import Options
        options = Options()
        options.binary_location = minibrowser()
        options.add_argument("--automation")
        with warnings.catch_warnings():  # Selenium's own calls of what it has deprecated
            warnings.simplefilter("ignore", DeprecationWarning)
            self.driver = webdriver.WebKitGTK(executable_path=WEBKIT_DRIVER, options=options)
        self.driver.set_window_size(1300, 800)
        self.driver.get("file://" + os.path.abspath(PAGE))

    def script(self, body, *args):
        return self.driver.execute_script(body, *args)

    def click(self, element_id):
        from selenium.webdriver.common.by import By
        self.driver.find_element(By.ID, element_id).click()

    def uncaught_errors(self):
        return []  # MiniBrowser under automation keeps its console to itself: the listener's only

    def quit(self):
        self.driver.quit()


def minibrowser():
    found = sorted(glob.glob(MINIBROWSER_GLOB))
    return found[-1] if found else None


class Display:
    """DISPLAY if set, else an Xvfb of our own on a free display, ended by close()."""

    def __init__(self):
        self.server = None
        self.name = os.environ.get("DISPLAY")
        if self.name:
            return
        read_end, write_end = os.pipe()
        self.server = subprocess.Popen([XVFB, "-displayfd", str(write_end), "-screen", "0", "1400x900x24",
                                        "-nolisten", "tcp"], pass_fds=(write_end,),
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as number:
            self.name = ":" + number.readline().strip()
        if self.name == ":":
            self.close()
            raise RuntimeError("Xvfb gave no display number")
        os.environ["DISPLAY"] = self.name  # the driver hands its environment on to the browser

    def close(self):
        if self.server is not None:
            self.server.terminate()
            self.server.wait()
            self.server = None


def batch(*arguments, cwd=None):
    command = [NODE, "--no-experimental-fetch", os.path.abspath(BATCH), "--threads", "1", *arguments]
    return subprocess.run(command, cwd=cwd, capture_output=True, text=True, timeout=300, check=True).stdout


def lab_statistics():
    """The batch tool's statistics of the test's lab, one dict per line, from --stats."""
    with tempfile.TemporaryDirectory() as work:
        with open(os.path.join(work, "lab.txt"), "w") as lab:
            lab.write("\n".join(LAB_LINES) + "\n")
        batch("--lab", "lab.txt", "--repeat", str(LAB_REPEATS), "--stats", "stats.csv", cwd=work)
        with open(os.path.join(work, "stats.csv")) as stats:
            return list(csv.DictReader(stats))


def cell_number(text):
    """A figure as the page writes it: " .4401", "- 3.4279"; None for a blank cell."""
    text = text.replace(" ", "")
    return float(text) if text else None


class LabInBrowser(unittest.TestCase):
    display = None

    def setUp(self):
        self.page = WebKitPage() if BROWSER == "webkit" else FirefoxPage()
        try:
            self.wait_for(lambda: self.text("Label58") == "Ready!", "the page to be ready")
            self.page.script(COLLECT_ERRORS)
        except BaseException:
            self.page.quit()
            raise

    def tearDown(self):
        time.sleep(0.2)  # what is drawn in the next animation frames may fail too
        try:
            errors = self.page.script("return window.pcTestErrors || []") + self.page.uncaught_errors()
        finally:
            self.page.quit()
        self.assertEqual(errors, [], "console errors")

    def text(self, element_id):
        return self.page.script("const e = document.getElementById(arguments[0]); return e && e.textContent",
                                element_id)

    def wait_for(self, condition, what, seconds=60):
        deadline = time.time() + seconds
        while not condition():
            if time.time() > deadline:
                self.fail(f"waited {seconds} s for {what}")
            time.sleep(0.05)

    def type_into(self, element_id, text):
        # As typing does: the page reads an entry when it reports input.
        self.page.script("const e = document.getElementById(arguments[0]); e.value = arguments[1];"
                         "e.dispatchEvent(new Event('input', {bubbles: true}));", element_id, text)

    def table(self, element_id):
        return self.page.script("return Array.from(document.querySelectorAll('#' + arguments[0] + ' tr'))"
                                ".map(r => Array.from(r.cells).map(c => c.textContent));", element_id)

    def assert_figures_are(self, heading, row, stats):
        """The figures of a row of the Lab page's table against the batch tool's --stats row."""
        for column, name in enumerate(heading):
            if name not in STATS_OF_HEADING:
                continue
            # A figure's mean stands under its name, its sd and se follow unless it is a theory's column.
            parts = ["mean", "sd", "se"] if heading[column + 1:column + 2] == ["sd"] else ["mean"]
            for offset, part in enumerate(parts):
                with self.subTest(line=row[1], figure=name, part=part):
                    got = cell_number(row[column + offset])
                    want = stats[f"{STATS_OF_HEADING[name]}_{part}"]
                    if want == "" or got is None:
                        self.assertEqual(got, float(want) if want else None)
                    else:
                        self.assertAlmostEqual(got, float(want), delta=0.5e-4 + 1e-9)  # the page shows 4 decimals

    def test_default_run_gives_the_batch_tools_table(self):
        self.page.click("Button1")
        self.wait_for(lambda: self.text("Label58") == "Finished!", "the run to finish", seconds=120)
        self.page.click("TabSheet2Tab")
        expected = [line.split("\t") for line in batch("spherulite:25").splitlines()]
        self.wait_for(lambda: self.table("StringGrid1") == expected, f"the summary table {expected}", seconds=10)

    def test_lab_gives_the_batch_tools_statistics(self):
        self.page.click("TabSheet4Tab")
        self.type_into("LabRuns", "\n".join(LAB_LINES))
        self.type_into("LabRepeats", str(LAB_REPEATS))
        self.page.click("LabStart")
        runs = len(LAB_LINES) * LAB_REPEATS
        self.wait_for(lambda: re.fullmatch(rf"run {runs} of {runs}, \d+(\.\d)? s, done", self.text("LabStatus")),
                      "the lab to finish", seconds=120)
        self.assertEqual(self.page.script("const p = document.getElementById('LabProgress'); return [p.value, p.max]"),
                         [runs * 1000, runs * 1000])  # thousandths of a run

        heading, *rows = self.table("LabTable")
        self.assertEqual([row[:4] for row in rows],
                         [[str(i + 1), line.split()[0], "500", str(LAB_REPEATS)] for i, line in enumerate(LAB_LINES)])
        for row, stats in zip(rows, lab_statistics()):
            self.assert_figures_are(heading, row, stats)

        # The plot is drawn: its canvas is not of one colour.
        self.assertTrue(self.page.script("""
            const c = document.getElementById('LabPlot');
            const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
            for (let i = 4; i < d.length; i += 4) {
              if (d[i] !== d[0] || d[i + 1] !== d[1] || d[i + 2] !== d[2]) return true;
            }
            return false;"""), "the lab's plot is blank")


def main():
    if BROWSER == "firefox":
        if not os.path.exists(marionette.FIREFOX):
            skip(f"{marionette.FIREFOX} is not installed")
    elif BROWSER == "webkit":
        try:
            import selenium  # noqa: F401
        except ImportError:
            skip("python3-selenium is not installed")
        if not os.path.exists(WEBKIT_DRIVER) or minibrowser() is None:
            skip(f"{WEBKIT_DRIVER} or MiniBrowser is not installed")
        if not os.environ.get("DISPLAY") and not os.path.exists(XVFB):
            skip(f"DISPLAY is unset and {XVFB} is not installed")
        LabInBrowser.display = Display()
    else:
        sys.exit(f"unknown browser {BROWSER}: firefox or webkit")
    try:
        program = unittest.main(argv=[sys.argv[0]], verbosity=2, exit=False)
    finally:
        if LabInBrowser.display is not None:
            LabInBrowser.display.close()
    sys.exit(not program.result.wasSuccessful())


if __name__ == "__main__":
    main()
