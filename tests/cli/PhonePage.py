#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Opens the phone page in headless Chromium (through chromedriver's WebDriver
# API) as a phone user would, for HttpListenerTest: a 390x844 touch screen,
# taps, a maker chosen, the page reloaded. What the service is to do next it
# asks for on standard output, a line at a time, and reads the service's
# answer on standard input. Exits 0 when everything was seen; says on
# standard error what was not.
#   PhonePage.py URL SCREENSHOT_FOLDER
import base64
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import urllib.request

URL, SHOTS = sys.argv[1], sys.argv[2]


def fail(message):
    print("PhonePage.py: " + message, file=sys.stderr)
    sys.exit(1)


def ask(line):
    """What the service does next, and its answer."""
    print(line, flush=True)
    answer = sys.stdin.readline()
    if not answer:
        fail("the test went away after " + line)
    return answer.strip()


class Driver:
    def __init__(self):
        with socket.socket() as s:
            s.bind(("127.0.0.1", 0))
            self.port = s.getsockname()[1]
        self.process = subprocess.Popen(
            ["/usr/bin/chromedriver", "--port=%d" % self.port, "--allowed-ips=127.0.0.1"],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        # Started when it says so.
        for line in self.process.stdout:
            if "started successfully" in line:
                break
        else:
            fail("chromedriver did not start")
        threading.Thread(target=lambda: [None for _ in self.process.stdout], daemon=True).start()
        self.base = "http://127.0.0.1:%d" % self.port
        self.profile = tempfile.mkdtemp(prefix="zecon-phone-")
        args = ["--headless=new", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                "--disable-component-update", "--disable-sync", "--user-data-dir=" + self.profile,
                "--lang=ja"]
        if os.geteuid() == 0:
            args.append("--no-sandbox")
        caps = {"capabilities": {"alwaysMatch": {"goog:chromeOptions": {
            "binary": "/usr/bin/chromium", "args": args,
            "mobileEmulation": {
                "deviceMetrics": {"width": 390, "height": 844, "pixelRatio": 2, "touch": True, "mobile": True},
                "userAgent": "Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) "
                             "Chrome/120.0 Mobile Safari/537.36"}}}}}
        self.session = self.call("POST", "/session", caps)["sessionId"]
        # A wait is on an event of the page; this only bounds a page that hangs.
        self.call("POST", self.path("/timeouts"), {"script": 90000, "pageLoad": 90000, "implicit": 0})

    def path(self, tail):
        return "/session/" + self.session + tail

    def call(self, method, path, body=None):
        data = json.dumps(body).encode() if body is not None else None
        request = urllib.request.Request(self.base + path, data=data, method=method,
                                         headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(request) as answer:
                return json.loads(answer.read())["value"]
        except urllib.error.HTTPError as e:
            fail("%s %s: %s" % (method, path, e.read().decode(errors="replace")[:2000]))

    def run(self, script, *args):
        return self.call("POST", self.path("/execute/sync"), {"script": script, "args": list(args)})

    def wait(self, condition, what):
        """Waits, on the page's own changes, until `condition` (an expression) holds."""
        script = """
            const done = arguments[arguments.length - 1];
            const holds = () => { try { return !!(%s); } catch (e) { return false; } };
            if (holds()) { done(true); return; }
            const watch = new MutationObserver(() => { if (holds()) { watch.disconnect(); done(true); } });
            watch.observe(document.documentElement,
                          {subtree: true, childList: true, attributes: true, characterData: true});
        """ % condition
        request = {"script": script, "args": []}
        data = json.dumps(request).encode()
        r = urllib.request.Request(self.base + self.path("/execute/async"), data=data, method="POST",
                                   headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(r) as answer:
                json.loads(answer.read())
        except urllib.error.HTTPError:
            status = self.run("return document.getElementById('status').textContent")
            fail("never saw " + what + "; the status line says: " + repr(status))

    def find(self, css):
        return self.call("POST", self.path("/element"), {"using": "css selector", "value": css})

    def id_of(self, element):
        return list(element.values())[0]

    def tap(self, css):
        element = self.find(css)
        self.call("POST", self.path("/actions"), {"actions": [{
            "type": "pointer", "id": "finger", "parameters": {"pointerType": "touch"},
            "actions": [
                {"type": "pointerMove", "duration": 0, "origin": element,
                 "x": 0, "y": 0},
                {"type": "pointerDown", "button": 0}, {"type": "pointerUp", "button": 0}]}]})
        self.call("DELETE", self.path("/actions"))

    def screenshot(self, name):
        png = base64.b64decode(self.call("GET", self.path("/screenshot")))
        with open(os.path.join(SHOTS, name), "wb") as f:
            f.write(png)

    def whole_page(self, name):
        """The whole page, below the screen's fold too."""
        size = self.cdp("Page.getLayoutMetrics", {})["cssContentSize"]
        shot = self.cdp("Page.captureScreenshot", {
            "captureBeyondViewport": True,
            "clip": {"x": 0, "y": 0, "width": size["width"], "height": size["height"], "scale": 1}})
        with open(os.path.join(SHOTS, name), "wb") as f:
            f.write(base64.b64decode(shot["data"]))

    def cdp(self, command, params):
        return self.call("POST", self.path("/goog/cdp/execute"), {"cmd": command, "params": params})

    def close(self):
        try:
            self.call("DELETE", self.path(""))
        finally:
            self.process.terminate()
            self.process.wait()
            shutil.rmtree(self.profile, ignore_errors=True)


STATUS = "document.getElementById('status').textContent"
TV_POWER = 'button[aria-label="電源 (ＴＶ)"]'

# Nothing wider than the screen, and no caption wider than its button.
CLIPPED = """
    const out = [];
    if (document.documentElement.scrollWidth > innerWidth) out.push('page ' + document.documentElement.scrollWidth);
    for (const b of document.querySelectorAll('button, select'))
      if (b.scrollWidth > b.clientWidth + 1 || b.scrollHeight > b.clientHeight + 1)
        out.push(b.getAttribute('aria-label') || b.textContent);
    for (const b of document.querySelectorAll('button'))
      if (!b.getAttribute('aria-label') && !b.textContent.trim()) out.push('a button without a name');
    return out;
"""


def check_fits(driver, where):
    clipped = driver.run(CLIPPED)
    if clipped:
        fail(where + ": clipped or unnamed: " + ", ".join(clipped))


def main():
    driver = Driver()
    try:
        driver.call("POST", driver.path("/url"), {"url": URL})
        driver.wait("document.documentElement.dataset.live === '1'", "the events connected")
        # Every panel named for a screen reader, each button by its caption and panel.
        for label in ["電源 (ＴＶ)", "大 (ＴＶ)", "MUTE (ＴＶ)", "１ (ＴＶ)", "チャンネル＋ (ＴＶ)",
                      "電源 (ＶＴＲ)", "再生 (ＶＴＲ)", "照明 (ユーザ)"]:
            driver.find('button[aria-label="%s"]' % label)
        check_fits(driver, "portrait")

        # A tap on 電源: waiting while the service has it, then sent.
        driver.tap(TV_POWER)
        driver.wait(STATUS + " === '電源 (ＴＶ): 送信を待っています'", "the press waiting")
        if ask("end-press") != "Panasonic TV2 1":
            fail("the first press was not Panasonic's 電源")
        driver.wait(STATUS + " === '電源 (ＴＶ): 送信しました'", "the press sent")
        driver.screenshot("portrait.png")
        driver.whole_page("portrait-whole.png")

        # Another maker, chosen as a phone's list is, and kept for the next visit.
        option = driver.find('section select option[value="SONY"]')
        driver.call("POST", driver.path("/element/%s/click" % driver.id_of(option)), {})
        driver.wait("document.querySelector('section select').value === 'SONY'", "SONY chosen")
        driver.call("POST", driver.path("/refresh"), {})
        driver.wait("document.documentElement.dataset.live === '1'", "the events connected again")
        if driver.run("return document.querySelector('section select').value") != "SONY":
            fail("the maker chosen was not remembered")
        driver.tap(TV_POWER)
        if ask("end-press") != "SONY TV2 1":
            fail("the second press was not SONY's 電源")
        driver.wait(STATUS + " === '電源 (ＴＶ): 送信しました'", "the second press sent")

        # The registry changed under the open page: the new maker and comment show.
        ask("registry")
        driver.wait("[...document.querySelectorAll('section select option')].some(o => o.value === 'Toshiba')",
                    "the new maker")
        driver.wait("!!document.querySelector('button[aria-label=\"エアコン (ユーザ)\"]')", "the new comment")

        # A press from another front end shows on the status line.
        ask("elsewhere")
        driver.wait(STATUS + " === '再生 (ＶＴＲ): 送信しました'", "the press from elsewhere")

        # Turned on its side.
        driver.cdp("Emulation.setDeviceMetricsOverride", {
            "width": 844, "height": 390, "deviceScaleFactor": 2, "mobile": True,
            "screenOrientation": {"type": "landscapePrimary", "angle": 90}})
        driver.wait("innerWidth === 844", "the landscape screen")
        check_fits(driver, "landscape")
        driver.screenshot("landscape.png")
        driver.whole_page("landscape-whole.png")
    finally:
        driver.close()


main()
