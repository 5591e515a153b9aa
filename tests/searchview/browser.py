"""Headless Chromium driven over the DevTools protocol on a pipe, with the standard library only.

Chromium reads commands from its fd 3 and writes answers and events to its fd 4, each a JSON
object ended by a NUL byte. A Browser opens one page target and talks to it in flat sessions.
"""

import argparse
import base64
import json
import os
import select
import shutil
import subprocess
import tempfile
import time
import zlib

SKIP = 77  # the exit code ctest is told means "skipped"

# Every deadline of the browser tests is multiplied by HJ_TEST_TIME_SCALE (1 unless set): a
# loaded or slow machine gives them longer. The tests wait for states, never for a time, so a
# deadline only bounds how long a test that fails takes to say so.
def _time_scale():
    try:
        value = float(os.environ.get("HJ_TEST_TIME_SCALE", ""))
    except ValueError:
        return 1.0
    return value if value > 0 else 1.0


TIME_SCALE = _time_scale()


def seconds(limit):
    """A deadline of `limit` seconds on an idle machine, scaled."""
    return limit * TIME_SCALE

# The failed checks of the test that runs, each told as it fails; the test ends 1 when any did.
failures = []


def check(condition, text):
    """Keeps `text` among the failures, and says it, when `condition` is false; gives it back."""
    if not condition:
        failures.append(text)
        print("FAIL", text)
    return condition


# A script expression: the block panel's values table as {name: text}, a number as its exact
# value (the shortest text that reads back as the engine's double), which its element holds
# beside the reading form it shows.
VALUES = """Object.fromEntries(Array.from(document.querySelectorAll('#values tr'), (tr) => {
    const cell = tr.cells[1], only = cell.childNodes.length === 1 && cell.querySelector('.num');
    return [tr.cells[0].textContent, only ? only.dataset.exact : cell.textContent]; }))"""


def find_chromium():
    for name in ("chromium", "chromium-browser", "google-chrome"):
        path = shutil.which(name)
        if path:
            return path
    return None


def arguments(configure=None):
    """A browser test's arguments: --binary, --shots (a folder for screenshots) and what
    `configure(parser)` adds; None, said on the way, where Chromium is not installed, so that the
    test ends with SKIP."""
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True)
    parser.add_argument("--shots")
    if configure:
        configure(parser)
    args = parser.parse_args()
    if find_chromium() is None:
        print("chromium is not installed: skipped")
        return None
    return args


def luminance(colour):
    """The relative luminance of a #rrggbb colour, as contrast ratios are defined with it."""
    channels = [int(colour[i:i + 2], 16) / 255 for i in (1, 3, 5)]
    linear = [c / 12.92 if c <= 0.03928 else ((c + 0.055) / 1.055) ** 2.4 for c in channels]
    return 0.2126 * linear[0] + 0.7152 * linear[1] + 0.0722 * linear[2]


def contrast(a, b):
    """The contrast ratio of two #rrggbb colours, from 1 to 21."""
    la, lb = sorted((luminance(a), luminance(b)), reverse=True)
    return (la + 0.05) / (lb + 0.05)


class BrowserError(Exception):
    pass


class Browser:
    def __init__(self, width=1300, height=1000, timeout=60):
        binary = find_chromium()
        if binary is None:
            raise FileNotFoundError("chromium")
        self.timeout = seconds(timeout)
        self.profile = tempfile.mkdtemp(prefix="hj-chromium-")
        args = [binary, "--headless", "--disable-gpu", "--no-first-run",
                "--disable-background-networking", "--disable-component-update",
                "--disable-sync", "--disable-extensions", "--mute-audio",
                "--disable-dev-shm-usage",
                "--user-data-dir=" + self.profile, "--remote-debugging-pipe",
                "--window-size=%d,%d" % (width, height)]
        if os.geteuid() == 0:
            args.append("--no-sandbox")  # chromium's sandbox refuses to run as root
        to_child_r, self._to_child = os.pipe()
        self._from_child, from_child_w = os.pipe()
        # In the child the pipe ends become fds 3 and 4, by way of fds above both.
        def setup():
            reading, writing = os.dup(to_child_r), os.dup(from_child_w)
            os.dup2(reading, 3)
            os.dup2(writing, 4)
        self.process = subprocess.Popen(args, preexec_fn=setup, close_fds=False,
                                        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        os.close(to_child_r)
        os.close(from_child_w)
        self._buffer = b""
        self._next_id = 0
        self.events = []
        target = self.call("Target.createTarget", {"url": "about:blank"})["targetId"]
        self.session = self.call("Target.attachToTarget",
                                 {"targetId": target, "flatten": True})["sessionId"]
        for domain in ("Page", "Runtime", "Log", "Network"):
            self.page(domain + ".enable")
        self.page("Emulation.setDeviceMetricsOverride",
                  {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": False})

    def close(self):
        try:
            self.call("Browser.close", timeout=seconds(10))
        except (BrowserError, OSError):
            pass
        try:
            self.process.wait(timeout=seconds(10))
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        os.close(self._to_child)
        os.close(self._from_child)
        shutil.rmtree(self.profile, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    # ---- the protocol --------------------------------------------------------------------
    def _send(self, message):
        data = json.dumps(message).encode() + b"\0"
        while data:
            written = os.write(self._to_child, data)
            data = data[written:]

    def _receive(self, deadline):
        while b"\0" not in self._buffer:
            left = deadline - time.monotonic()
            if left <= 0:
                raise BrowserError("no answer from chromium in time")
            ready, _, _ = select.select([self._from_child], [], [], left)
            if ready:
                chunk = os.read(self._from_child, 1 << 20)
                if not chunk:
                    raise BrowserError("chromium closed its pipe")
                self._buffer += chunk
        message, self._buffer = self._buffer.split(b"\0", 1)
        return json.loads(message)

    def call(self, method, params=None, session=None, timeout=None):
        self._next_id += 1
        message = {"id": self._next_id, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        self._send(message)
        deadline = time.monotonic() + (timeout or self.timeout)
        while True:
            answer = self._receive(deadline)
            if answer.get("id") == self._next_id:
                if "error" in answer:
                    raise BrowserError("%s: %s" % (method, answer["error"]))
                return answer.get("result", {})
            if "method" in answer:
                self.events.append(answer)

    def page(self, method, params=None, timeout=None):
        return self.call(method, params, self.session, timeout)

    def wait_for_event(self, method, timeout=None):
        deadline = time.monotonic() + (timeout or self.timeout)
        while True:
            for i, event in enumerate(self.events):
                if event["method"] == method:
                    return self.events.pop(i)
            self.events.append(self._receive(deadline))

    # ---- what the tests do ---------------------------------------------------------------
    def open(self, url, ready=True):
        """Loads url afresh (also when only its fragment differs) and waits for its load event,
        and on the program's page until its engine has run the search and the page shows it, or
        has said why it cannot (not with `ready` false: a page whose scripts were refused)."""
        self.page("Page.navigate", {"url": "about:blank"})
        self.wait_for_event("Page.loadEventFired")
        self.events = []
        self.page("Page.navigate", {"url": url})
        self.wait_for_event("Page.loadEventFired")
        if not ready:
            return
        self.evaluate("typeof hjPage === 'object' ? hjPage.whenReady() : null",
                      max(self.timeout, seconds(300)))

    def evaluate(self, expression, timeout=None):
        result = self.page("Runtime.evaluate", {"expression": expression, "returnByValue": True,
                                                "awaitPromise": True}, timeout)
        if "exceptionDetails" in result:
            raise BrowserError("script error: %s" % json.dumps(result["exceptionDetails"]))
        return result["result"].get("value")

    def wait_for(self, expression, what):
        """Evaluates `expression` at each animation frame until it is true, and gives back its
        last value; fails the test, saying `what` was awaited, when the deadline passes first."""
        deadline = time.monotonic() + self.timeout
        while True:
            value = self.evaluate("new Promise((done) => requestAnimationFrame(() => done(%s)))"
                                  % expression)
            if value or time.monotonic() > deadline:
                check(value, "%s: not by the deadline (%r)" % (what, value))
                return value

    def drain(self):
        """Takes the events that have arrived so far."""
        while True:
            ready, _, _ = select.select([self._from_child], [], [], 0)
            if not ready and b"\0" not in self._buffer:
                break
            self.events.append(self._receive(time.monotonic() + self.timeout))

    def script_errors(self):
        """Uncaught exceptions and console errors seen since the page was opened."""
        self.drain()
        errors = []
        for event in self.events:
            if event["method"] == "Runtime.exceptionThrown":
                errors.append(json.dumps(event["params"]["exceptionDetails"]))
            elif (event["method"] == "Runtime.consoleAPICalled"
                  and event["params"]["type"] in ("error", "assert")):
                errors.append(json.dumps(event["params"]["args"]))
            elif (event["method"] == "Log.entryAdded"
                  and event["params"]["entry"]["level"] == "error"):
                errors.append(event["params"]["entry"]["text"])
        return errors

    def requests(self):
        """The URLs the page asked for since it was opened."""
        self.drain()
        return [e["params"]["request"]["url"] for e in self.events
                if e["method"] == "Network.requestWillBeSent"]

    def key(self, key, code, key_code, shift=False):
        modifiers = 8 if shift else 0
        for kind in ("rawKeyDown", "keyUp"):
            self.page("Input.dispatchKeyEvent",
                      {"type": kind, "key": key, "code": code, "windowsVirtualKeyCode": key_code,
                       "modifiers": modifiers})

    def mouse(self, kind, x, y, **extra):
        self.page("Input.dispatchMouseEvent", {"type": kind, "x": x, "y": y, **extra})

    def pixels(self, x, y, width, height):
        """The rendered RGB pixels of a part of the page, as rows of (r, g, b)."""
        data = self.page("Page.captureScreenshot", {
            "format": "png", "clip": {"x": x, "y": y, "width": width, "height": height,
                                      "scale": 1}})["data"]
        return decode_png(base64.b64decode(data))

    def screenshot(self, path):
        data = self.page("Page.captureScreenshot", {"format": "png"})["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))


def decode_png(data):
    """The pixels of an 8-bit RGB or RGBA PNG without interlacing, as rows of (r, g, b)."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    pos, idat = 8, b""
    while pos < len(data):
        length = int.from_bytes(data[pos:pos + 4], "big")
        kind, body = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height = int.from_bytes(body[:4], "big"), int.from_bytes(body[4:8], "big")
            depth, colour, interlace = body[8], body[9], body[12]
            assert depth == 8 and colour in (2, 6) and interlace == 0, "unsupported PNG"
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    channels = 4 if colour == 6 else 3
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for r in range(height):
        kind = raw[r * (stride + 1)]
        line = bytearray(raw[r * (stride + 1) + 1:(r + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[i:i + 3]) for i in range(0, stride, channels)])
        previous = line
    return rows
