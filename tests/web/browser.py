"""Headless Chromium on the page, for the page's tests. Exits with 77 (a skipped test)
and one line when Chromium, its driver or Selenium are not installed."""
import os
import sys

CHROMIUM = "/usr/bin/chromium"
DRIVER = "/usr/bin/chromedriver"
SKIP = 77


def require_browser():
    try:
        import selenium  # noqa: F401
    except ImportError:
        print("skipped: python3-selenium is not installed (scripts/install-deps installs it)")
        sys.exit(SKIP)
    for path in (CHROMIUM, DRIVER):
        if not os.path.exists(path):
            print(f"skipped: {path} is not installed (scripts/install-deps installs it)")
            sys.exit(SKIP)


def open_page(page, downloads=None, scale=1, query=""):
    from selenium import webdriver
    from selenium.webdriver.chrome.options import Options
    from selenium.webdriver.chrome.service import Service
    options = Options()
    options.binary_location = CHROMIUM
    # As root Chromium needs --no-sandbox; the machine has no network to reach.
    for flag in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 "--window-size=1300,800", f"--force-device-scale-factor={scale}"):
        options.add_argument(flag)
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    if downloads:
        options.add_experimental_option("prefs", {"download.default_directory": downloads,
                                                  "download.prompt_for_download": False})
    driver = webdriver.Chrome(service=Service(DRIVER), options=options)
    driver.get("file://" + os.path.abspath(page) + query)  # query: "?name=value", read by the page
    wait_for_text(driver, "Label58", "Ready!")
    return driver


def wait_for_text(driver, element, text, seconds=60):
    from selenium.webdriver.common.by import By
    from selenium.webdriver.support.ui import WebDriverWait
    WebDriverWait(driver, seconds, poll_frequency=0.05).until(
        lambda d: d.find_element(By.ID, element).text == text)


def console_errors(driver):
    return [entry["message"] for entry in driver.get_log("browser") if entry["level"] == "SEVERE"]


def table(driver):
    """The summary table's cells, row by row, as the page shows them."""
    return driver.execute_script(
        "return Array.from(document.querySelectorAll('#StringGrid1 tr'))"
        ".map(r => Array.from(r.cells).map(c => c.textContent));")


def canvas_pixels_differ(driver, canvas, png_bytes):
    """How many pixels of the canvas differ from the PNG, decoded by the browser."""
    import base64
    return driver.execute_async_script("""
        const [id, b64, done] = arguments;
        const bytes = Uint8Array.from(atob(b64), c => c.charCodeAt(0));
        createImageBitmap(new Blob([bytes], {type: 'image/png'})).then(bitmap => {
          const canvas = document.getElementById(id);
          const w = canvas.width, h = canvas.height;
          if (bitmap.width !== w || bitmap.height !== h) { done(-1); return; }
          const plain = document.createElement('canvas');
          plain.width = w; plain.height = h;
          const ctx = plain.getContext('2d');
          ctx.drawImage(bitmap, 0, 0);
          const want = ctx.getImageData(0, 0, w, h).data;
          const got = canvas.getContext('2d').getImageData(0, 0, w, h).data;
          let differ = 0;
          for (let i = 0; i < want.length; i += 4) {
            if (want[i] !== got[i] || want[i + 1] !== got[i + 1] || want[i + 2] !== got[i + 2]) ++differ;
          }
          done(differ);
        }, () => done(-2));
    """, canvas, base64.b64encode(png_bytes).decode())
