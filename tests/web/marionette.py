"""Firefox ESR driven through its own remote protocol, Marionette, for Debian has no
geckodriver. A fresh profile asks for any free port and Firefox writes the one it took
into MarionetteActivePort; messages are JSON texts, each after its length and a colon:
[0, id, command, parameters] out, [1, id, error, result] back."""
import json
import os
import shutil
import socket
import subprocess
import tempfile
import time

FIREFOX = "/usr/bin/firefox-esr"
ELEMENT = "element-6066-11e4-a52e-4f735466cecf"

# No first-run pages, updates or reports.
PREFERENCES = {
    "marionette.port": 0,
    "browser.shell.checkDefaultBrowser": False,
    "browser.startup.homepage_override.mstone": "ignore",
    "browser.startup.page": 0,
    "browser.aboutwelcome.enabled": False,
    "datareporting.policy.dataSubmissionEnabled": False,
    "toolkit.telemetry.reportingpolicy.firstRun": False,
    "app.update.disabledForTesting": True,
    "datareporting.healthreport.uploadEnabled": False,
    "app.shield.optoutstudies.enabled": False,
    "app.normandy.enabled": False,
}


class MarionetteError(Exception):
    pass


class Firefox:
    """One headless Firefox with its own profile, ended and removed by quit()."""

    def __init__(self, width=1300, height=800, seconds=60):
        self.profile = tempfile.mkdtemp(prefix="polycryst-firefox-")
        with open(os.path.join(self.profile, "user.js"), "w") as prefs:
            for name, value in PREFERENCES.items():
                prefs.write(f"user_pref({json.dumps(name)}, {json.dumps(value)});\n")
        self.log = open(os.path.join(self.profile, "output.log"), "w+")
        env = dict(os.environ, MOZ_HEADLESS_WIDTH=str(width), MOZ_HEADLESS_HEIGHT=str(height))
        self.process = subprocess.Popen(
            [FIREFOX, "--headless", "--marionette", "--no-remote", "--profile", self.profile],
            stdout=self.log, stderr=subprocess.STDOUT, env=env)
        self.socket = None
        self.last_id = 0
        try:
            self.socket = socket.create_connection(("127.0.0.1", self._port(seconds)), timeout=seconds)
            self.buffer = b""
            self._receive()  # the greeting: the application and the protocol's level
            self.command("WebDriver:NewSession", {"capabilities": {"alwaysMatch": {"acceptInsecureCerts": True}}})
        except BaseException:
            self.quit()
            raise

    def _port(self, seconds):
        active = os.path.join(self.profile, "MarionetteActivePort")
        deadline = time.time() + seconds
        while time.time() < deadline:
            if self.process.poll() is not None:
                raise MarionetteError(f"Firefox ended at start with {self.process.returncode}: {self.output()}")
            try:
                with open(active) as text:
                    port = text.read().strip()
                if port:
                    return int(port)
            except FileNotFoundError:
                pass
            time.sleep(0.1)
        raise MarionetteError(f"Firefox opened no Marionette port in {seconds} s: {self.output()}")

    def _receive(self):
        while b":" not in self.buffer:
            self._read_more()
        length, _, rest = self.buffer.partition(b":")
        size = int(length)
        while len(rest) < size:
            self._read_more()
            length, _, rest = self.buffer.partition(b":")
        self.buffer = rest[size:]
        return json.loads(rest[:size])

    def _read_more(self):
        chunk = self.socket.recv(65536)
        if not chunk:
            raise MarionetteError("Firefox closed the connection")
        self.buffer += chunk

    def command(self, name, parameters=None):
        self.last_id += 1
        body = json.dumps([0, self.last_id, name, parameters or {}]).encode()
        self.socket.sendall(str(len(body)).encode() + b":" + body)
        while True:
            message = self._receive()
            if message[0] == 1 and message[1] == self.last_id:
                break
        error, result = message[2], message[3]
        if error:
            raise MarionetteError(f"{name}: {error.get('error')}: {error.get('message')}")
        return result

    def navigate(self, url):
        self.command("WebDriver:Navigate", {"url": url})

    def script(self, body, *args):
        """Runs a function body in the page, with arguments; its returned value."""
        return self.command("WebDriver:ExecuteScript", {"script": body, "args": list(args)})["value"]

    def click(self, element_id):
        found = self.command("WebDriver:FindElement", {"using": "css selector", "value": "#" + element_id})
        self.command("WebDriver:ElementClick", {"id": found["value"][ELEMENT]})

    def output(self):
        """What Firefox has written on its standard output and error so far."""
        self.log.flush()
        self.log.seek(0)
        text = self.log.read()
        self.log.seek(0, os.SEEK_END)
        return text

    def quit(self):
        if self.socket is not None:
            try:
                self.command("Marionette:Quit", {"flags": ["eForceQuit"]})
            except (OSError, MarionetteError):
                pass
            self.socket.close()
            self.socket = None
        try:
            self.process.wait(timeout=20)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.log.close()
        shutil.rmtree(self.profile, ignore_errors=True)
