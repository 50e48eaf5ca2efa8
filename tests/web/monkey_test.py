#!/usr/bin/python3
"""Random actions on the page for a bounded time, the window's rules checked after each:
clicks on enabled controls, typing, Enter, page changes, time for the timer to run, and
every dialog answered with random text or Cancel. A failure prints the seed and the
actions that led to it.

    monkey_test.py PAGE NODE BATCH_JS GOLDEN_DIR [SECONDS] [SEED]
"""
import os
import random
import re
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser  # noqa: E402

STATUS_WORDS = {"Ready!", "Started!", "Halted!", "resumed!", "Finished!"}
# Locked while the timer runs.
LOCKED = ["Button1", "Button5", "BitBtn2", "Edit1", "Edit2"] + \
         [f"RadioButton{i}" for i in (1, 2, 11, 12, 13, 14, 15)] + [f"RadioButton{i}" for i in range(3, 11)]
CLICKABLE = ["Button1", "Button3", "Button4", "Button5", "Button7", "BitBtn2", "Button2"] + \
            [f"Button{i}" for i in range(8, 14)] + [f"RadioButton{i}" for i in range(1, 16)] + \
            [f"CheckBox{i}" for i in range(1, 9)]
TEXTS = ["", "1", "7", "25", "60", "180", "181", "2501", "0", "-3", "abc", " 12 ", "0.95", "0,99", "1e3", "nan"]
FIGURES = re.compile(r"^time = *\d+ +count =\d+ +X = *\d+\.\d{4}%$")

STATE = """
  const el = id => document.getElementById(id);
  const state = {status: el('Label58').textContent, figures: el('Label59').textContent, enabled: {}};
  for (const id of arguments[0]) { const e = el(id); state.enabled[id] = e ? !e.disabled : null; }
  return state;
"""


def check(state):
    if state["status"] not in STATUS_WORDS:
        return f"status label {state['status']!r}"
    if not FIGURES.match(state["figures"]):
        return f"status figures {state['figures']!r}"
    running = state["status"] in ("Started!", "resumed!")
    if running:
        for name in LOCKED:
            if state["enabled"].get(name):
                return f"{name} is enabled during a run"
    if state["status"] == "Halted!" and not state["enabled"].get("Button7"):
        return "Quit is disabled while halted"
    return None


def answer_dialogs(driver, rng, log):
    from selenium.common.exceptions import NoAlertPresentException
    for _ in range(5):
        try:
            alert = driver.switch_to.alert
        except NoAlertPresentException:
            return
        if "Which number?" in alert.text and rng.random() < 0.8:
            text = rng.choice(["1", "2", "3", "8", "9", "0", "abc", ""])
            alert.send_keys(text)
            log.append(f"answer {text!r}")
            alert.accept()
        elif rng.random() < 0.8:
            log.append("OK")
            alert.accept()
        else:
            log.append("Cancel")
            alert.dismiss()


def main():
    page = sys.argv[1]
    seconds = float(sys.argv[5]) if len(sys.argv) > 5 else 40
    seed = int(sys.argv[6]) if len(sys.argv) > 6 else int(time.time())
    rng = random.Random(seed)
    from selenium.webdriver.common.by import By
    from selenium.webdriver.common.keys import Keys
    driver = browser.open_page(page)
    log = []
    failure = None
    actions = 0
    try:
        end = time.time() + seconds
        while time.time() < end and failure is None:
            kind = rng.random()
            if kind < 0.45:
                name = rng.choice(CLICKABLE)
                e = driver.find_element(By.ID, name)
                if e.is_displayed() and e.is_enabled():
                    log.append(f"click {name}")
                    e.click()
            elif kind < 0.6:
                name = rng.choice(["Edit1", "Edit2", "Edit3"])
                e = driver.find_element(By.ID, name)
                if e.is_displayed() and e.is_enabled():
                    text = rng.choice(TEXTS)
                    log.append(f"type {text!r} into {name}")
                    e.send_keys(Keys.CONTROL, "a")
                    e.send_keys(Keys.DELETE)
                    e.send_keys(text)
            elif kind < 0.7:
                log.append("Enter")
                driver.switch_to.active_element.send_keys(Keys.ENTER)
            elif kind < 0.8:
                tab = rng.choice(["TabSheet1Tab", "TabSheet2Tab", "TabSheet3Tab"])
                log.append(f"page {tab}")
                driver.find_element(By.ID, tab).click()
            else:
                wait = rng.choice([0.05, 0.2, 0.5])
                log.append(f"wait {wait}")
                time.sleep(wait)
            answer_dialogs(driver, rng, log)
            actions += 1
            failure = check(driver.execute_script(STATE, LOCKED + ["Button7"]))
            errors = browser.console_errors(driver)
            if errors:
                failure = "console errors: " + "; ".join(errors)
    finally:
        driver.quit()
    if failure:
        print(f"seed {seed}: {failure}\nafter: " + " | ".join(log[-25:]))
        return 1
    print(f"seed {seed}: {actions} actions, the rules held")
    return 0


if __name__ == "__main__":
    browser.require_browser()
    sys.exit(main())
