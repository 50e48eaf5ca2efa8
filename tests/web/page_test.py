#!/usr/bin/python3
"""The page, opened from disk in headless Chromium, as a student uses it.

    page_test.py PAGE NODE BATCH_JS GOLDEN_DIR
"""
import os
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser  # noqa: E402

PAGE, NODE, BATCH, GOLDEN = sys.argv[1:5]


def batch_table(*runs):
    run = subprocess.run([NODE, "--no-experimental-fetch", BATCH, "--threads", "1", *runs],
                         capture_output=True, text=True, timeout=300, check=True)
    return [line.split("\t") for line in run.stdout.splitlines()]


class Page(unittest.TestCase):
    def setUp(self):
        from selenium.webdriver.common.by import By
        self.By = By
        self.downloads = tempfile.mkdtemp(prefix="polycryst-downloads-")
        self.driver = browser.open_page(PAGE, downloads=self.downloads)

    def tearDown(self):
        errors = browser.console_errors(self.driver)
        self.driver.quit()
        self.assertEqual(errors, [], "console errors")

    def el(self, name):
        return self.driver.find_element(self.By.ID, name)

    def run_to_end(self):
        self.el("Button1").click()
        browser.wait_for_text(self.driver, "Label58", "Finished!", seconds=120)

    def test_default_run_gives_the_reference_picture_and_table(self):
        self.run_to_end()
        png = open(os.path.join(GOLDEN, "default-spherulites", "slot1.png"), "rb").read()
        time.sleep(0.1)  # the picture is drawn in the next animation frame
        self.assertEqual(browser.canvas_pixels_differ(self.driver, "Image1", png), 0)
        self.assertEqual(self.el("Label13").text, "Slot number = 2")

        # A cylindrite run next, then the table against the batch tool's for the same runs.
        self.el("RadioButton12").click()
        self.assertTrue(self.el("Edit2").is_enabled())
        self.run_to_end()
        self.el("TabSheet2Tab").click()
        expected = batch_table("spherulite:25", "cylindrite:25:25")
        deadline = time.time() + 10
        while browser.table(self.driver) != expected and time.time() < deadline:
            time.sleep(0.05)
        self.assertEqual(browser.table(self.driver), expected)

        # The saved files: the table and the series are the batch tool's, the picture the field's.
        self.assertEqual([line.split("\t") for line in self.save("SaveSummary", "polycryst-summary.tsv").decode()
                          .splitlines()], expected)
        with tempfile.TemporaryDirectory() as work:
            subprocess.run([NODE, "--no-experimental-fetch", BATCH, "--threads", "1", "spherulite:25",
                            "cylindrite:25:25", "--series", "series.csv"], cwd=work, check=True, timeout=300,
                           capture_output=True)
            series = open(os.path.join(work, "series.csv"), "rb").read()
        self.assertEqual(self.save("SaveSeries", "polycryst-series.csv"), series)
        self.el("TabSheet1Tab").click()
        picture = self.save("SavePicture", "polycryst-field.png")
        self.assertEqual(browser.canvas_pixels_differ(self.driver, "Image1", picture), 0)

    def save(self, link, name):
        """Clicks a save link; the bytes of the file the browser saved."""
        self.el(link).click()
        saved = os.path.join(self.downloads, name)
        deadline = time.time() + 10
        while not os.path.exists(saved) and time.time() < deadline:
            time.sleep(0.05)
        time.sleep(0.2)  # the browser renames the file into place when it is complete
        return open(saved, "rb").read()

    def test_clear_one_asks_which_slot(self):
        self.run_to_end()
        self.el("Button5").click()  # "Clear one"
        prompt = self.driver.switch_to.alert
        self.assertIn("Which number?", prompt.text)
        prompt.send_keys("abc")
        prompt.accept()
        message = self.driver.switch_to.alert
        self.assertEqual(message.text, "Clear one\n\nInput a proper integer number!")
        message.accept()

        self.el("Button5").click()
        prompt = self.driver.switch_to.alert
        prompt.send_keys("1")
        prompt.accept()
        self.el("TabSheet2Tab").click()
        deadline = time.time() + 5
        while browser.table(self.driver)[1][1:] != [""] * 11 and time.time() < deadline:
            time.sleep(0.05)
        self.assertEqual(browser.table(self.driver)[1], ["1"] + [""] * 11)
        self.assertTrue(self.el("RadioButton3").is_enabled())

    def test_enter_starts_and_an_invalid_number_is_refused(self):
        edit = self.el("Edit1")
        edit.clear()
        edit.send_keys("2501")
        from selenium.webdriver.common.keys import Keys
        edit.send_keys(Keys.ENTER)
        message = self.driver.switch_to.alert
        self.assertEqual(message.text, "Number of nuclei\n\nInput a proper integer number!")
        message.accept()
        self.assertEqual(self.el("Label58").text, "Ready!")
        edit.clear()
        edit.send_keys("25", Keys.ENTER)
        browser.wait_for_text(self.driver, "Label58", "Finished!", seconds=120)

    def test_tab_visits_the_controls_in_the_windows_order(self):
        from selenium.webdriver.common.keys import Keys
        from selenium.webdriver.common.action_chains import ActionChains

        def cycle(count):
            self.driver.execute_script("document.querySelector('.pcw-tab.pcw-current').focus()")
            names = []
            for _ in range(count):
                ActionChains(self.driver).send_keys(Keys.TAB).perform()
                names.append(self.driver.execute_script("return document.activeElement.id"))
            return names

        # A browser stops once at a group of radios, on its checked one; the
        # disabled "Halt/Resume" and height entry are passed by.
        self.assertEqual(cycle(11), ["Edit1", "Button1", "Button4", "RadioButton3", "Button5", "RadioButton1",
                                     "RadioButton11", "BitBtn1", "BitBtn2", "RadioButton14", "Button7"])
        self.el("TabSheet2Tab").click()
        self.assertEqual(cycle(9), ["StringGrid1", "Edit3", "Button2", "Button8", "Button9", "Button10",
                                    "Button11", "Button12", "Button13"])

    def test_exit_ends_the_program_and_says_so(self):
        self.el("BitBtn1").click()
        self.assertEqual(self.el("pcw-ended").text, "polycryst has ended. Reload the page to start it again.")
        self.assertEqual(self.driver.find_elements(self.By.ID, "Button1"), [])


if __name__ == "__main__":
    browser.require_browser()
    unittest.main(argv=[sys.argv[0]], verbosity=2)
