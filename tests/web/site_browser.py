#!/usr/bin/python3
"""The built site in a real headless Chromium, at a phone's size, served from
a loopback server: the calculator computes what the desktop program computes
(checked against the native numtext_driver), reports errors as it does, works
from the keyboard, follows the browser language's decimal separator, and
fetches nothing from any other host. Every page, the help pages included,
fits a 360-pixel phone and enforces its content policy; the page can be
installed (manifest) and, once loaded, computes offline.

Usage: site_browser.py --site DIR --url ADDRESS --native-driver PATH
                       [--metainfo FILE] [--screenshots DIR]
"""

import argparse
import functools
import hashlib
import http.server
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import xml.etree.ElementTree as ET
from urllib.parse import urlsplit
from urllib.request import urlopen

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

ARGS = None
FIELDS = ("EditHz", "EditV", "EditBochang")
BUTTONS = {"F": "BtnCalcF", "V": "BtnCalcV", "Wave": "BtnCalceWave"}
PHONE = {"deviceMetrics": {"width": 390, "height": 844, "pixelRatio": 3.0}}
NARROW_PHONE = {"deviceMetrics": {"width": 360, "height": 740, "pixelRatio": 3.0}}


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    """Serves the site; the server says what it does to a request: whether
    it hangs (connects, never answers), which paths fail, and it notes the
    bytes of each body it sends."""

    def log_message(self, *args):
        pass

    def do_GET(self):
        path = urlsplit(self.path).path
        if self.server.hanging.is_set() or path in self.server.hanging_paths:
            self.server.released.wait(300)
            self.close_connection = True
            return
        if path in self.server.failing:
            self.send_error(503)
            return
        super().do_GET()

    def copyfile(self, source, outputfile):
        data = source.read()
        outputfile.write(data)
        self.server.served.append((urlsplit(self.path).path, len(data)))


def start_server(site):
    handler = functools.partial(QuietHandler, directory=site)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    server.hanging, server.released = threading.Event(), threading.Event()
    server.failing, server.hanging_paths, server.served = set(), set(), []
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, "http://127.0.0.1:%d/" % server.server_address[1]


def stop_server(server):
    server.released.set()
    server.shutdown()
    server.server_close()


def start_browser(profile, phone=True, language=None, metrics=PHONE, font_size=None):
    options = webdriver.ChromeOptions()
    options.binary_location = shutil.which("chromium") or "/usr/bin/chromium"
    for flag in ("--headless", "--no-sandbox", "--disable-gpu", "--disable-quic",
                 "--no-first-run", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync",
                 "--disable-dev-shm-usage", "--user-data-dir=" + profile,
                 # Anything but the loopback server fails to resolve.
                 "--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1"):
        options.add_argument(flag)
    if phone:
        options.add_experimental_option("mobileEmulation", metrics)
    else:
        options.add_argument("--window-size=1280,900")
    prefs = {}
    if language:
        prefs["intl.accept_languages"] = language
    if font_size:
        # The browser's own text size setting, as a reader sets it.
        prefs["webkit.webprefs.default_font_size"] = font_size
    if prefs:
        options.add_experimental_option("prefs", prefs)
    # The console, where content policy violations are reported.
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    service = Service(executable_path=shutil.which("chromedriver") or "/usr/bin/chromedriver")
    return webdriver.Chrome(service=service, options=options)


class NativeCore:
    """One click worked out with the native build's conformance driver."""

    def __init__(self, driver):
        self.process = subprocess.Popen([driver], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        text=True, encoding="utf-8")

    def ask(self, request):
        self.process.stdin.write(request + "\n")
        self.process.stdin.flush()
        return self.process.stdout.readline().rstrip("\n")

    def read(self, text, sep):
        answer = self.ask("parse %s %s" % (sep, text))
        if answer.startswith("ok "):
            answer = self.ask("store " + answer[3:])
        return answer

    def click(self, button, hz, v, bochang, sep="."):
        """The three new texts (Hz, m/s, m), or the error box's message."""
        values = {}
        for name, text in (("bochang", bochang), ("hz", hz), ("v", v)):
            answer = self.read(text, sep)
            if not answer.startswith("ok "):
                return answer[len("error "):] + "."
            values[name] = answer[3:]
        if button == "F":
            answer = self.ask("div %s %s" % (values["v"], values["bochang"]))
            target = "hz"
        elif button == "V":
            answer = self.ask("mul %s %s" % (values["hz"], values["bochang"]))
            target = "v"
        else:
            answer = self.ask("div %s %s" % (values["v"], values["hz"]))
            target = "bochang"
        if not answer.startswith("ok "):
            return answer[len("error "):] + "."
        values[target] = answer[3:]
        return tuple(self.ask("format %s %s" % (sep, values[name]))[3:]
                     for name in ("hz", "v", "bochang"))

    def close(self):
        self.process.stdin.close()
        self.process.wait(timeout=30)


class Page:
    def __init__(self, browser, address):
        self.browser = browser
        browser.get(address)
        WebDriverWait(browser, 30).until(
            lambda b: b.execute_script("return document.documentElement.dataset.ready") == "true")

    def set_fields(self, hz, v, bochang):
        # Typed, as a user would; clear() first empties the field.
        for name, text in zip(FIELDS, (hz, v, bochang)):
            field = self.browser.find_element(By.ID, name)
            field.clear()
            if text:
                field.send_keys(text)

    def fields(self):
        return tuple(self.browser.find_element(By.ID, name).get_property("value")
                     for name in FIELDS)

    def click(self, button):
        self.browser.find_element(By.ID, BUTTONS[button]).click()

    def message(self):
        return self.browser.find_element(By.CSS_SELECTOR, "[role=alert]").text


class PhonePage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.profile = tempfile.mkdtemp(prefix="belvano-chromium-")
        cls.browser = start_browser(cls.profile)
        cls.page = Page(cls.browser, SERVER_ADDRESS)
        cls.native = NativeCore(ARGS.native_driver)

    @classmethod
    def tearDownClass(cls):
        cls.native.close()
        cls.browser.quit()
        shutil.rmtree(cls.profile, ignore_errors=True)

    def test_phone_viewport(self):
        self.assertEqual(self.browser.execute_script("return [innerWidth, devicePixelRatio]"),
                         [390, 3])
        # The calculator fits the width: nothing scrolls sideways.
        self.assertLessEqual(
            self.browser.execute_script("return document.documentElement.scrollWidth"), 390)
        self.assertEqual(self.browser.execute_script("return navigator.language")[:2], "en")
        # A fresh page starts as the window does: every field 1, and 1 again after a click.
        page = Page(self.browser, SERVER_ADDRESS)
        self.assertEqual(page.fields(), ("1", "1", "1"))
        page.click("F")
        self.assertEqual(page.fields(), ("1", "1", "1"))
        self.assertEqual(page.message(), "")

    def test_captions(self):
        labels = [self.browser.find_element(By.CSS_SELECTOR, "label[for=%s]" % f).text
                  for f in FIELDS]
        self.assertEqual(labels, ["频率(Hz)", "速度V(m/s)", "波长wave(m)"])
        buttons = [self.browser.find_element(By.ID, b).text for b in BUTTONS.values()]
        self.assertEqual(buttons, ["计算频率f", "计算速度V", "计算波长Wave"])

    def test_frequency_of_sound(self):
        self.page.set_fields("7", "340", "0.5")
        self.page.click("F")
        self.assertEqual(self.page.fields(), ("680", "340", "0.5"))
        self.assertEqual(self.page.message(), "")

    def test_same_digits_as_native(self):
        cases = [
            ("Wave", "3", "1", "1"),
            ("Wave", "3", "2", "1"),
            ("F", "1", "1", "3"),
            ("F", "1", "-1", "3"),
            ("V", "0.333333333333333", "1", "3"),
            ("V", "1/3", "1", "3"),  # not a number: the native message
            ("V", "1e-200", "1", "1e-200"),
            ("Wave", " 2.50 ", "1e3", "-0"),
            ("F", "1", "299792458", "0.000000000001"),
            ("V", "1.7976931348623157e308", "1", "1.0000000000000002"),
            ("F", "1", "1e-320", "1e300"),
            ("Wave", "1", "+.5", "5."),
        ]
        for button, hz, v, bochang in cases:
            with self.subTest(button=button, fields=(hz, v, bochang)):
                want = self.native.click(button, hz, v, bochang)
                self.page.set_fields(hz, v, bochang)
                self.page.click(button)
                if isinstance(want, tuple):
                    self.assertEqual(self.page.fields(), want)
                    self.assertEqual(self.page.message(), "")
                else:
                    self.assertEqual(self.page.message(), want)
                    self.assertEqual(self.page.fields(), (hz, v, bochang))
        # The classic one, spelled out.
        self.page.set_fields("3", "1", "1")
        self.page.click("Wave")
        self.assertEqual(self.page.fields(), ("3", "1", "0.333333333333333"))

    def test_errors_leave_fields_as_typed(self):
        cases = [
            ("F", "5", "1", "0", "Floating point division by zero."),
            ("Wave", "0", "0", "1", "Invalid floating point operation."),
            ("V", "1e200", "1", "1e200", "Floating point overflow."),
            ("F", "1", "1", "1e999", "Floating point overflow."),
            ("F", "1,5", "1", "1", "'1,5' is not a valid floating point value."),
            ("F", "", "340", "0.5", "'' is not a valid floating point value."),
            ("V", "1", "x", "y", "'y' is not a valid floating point value."),
            ("Wave", "五", "1", "1", "'五' is not a valid floating point value."),
            ("F", "1", "1", "2.5!", "'2.5!' is not a valid floating point value."),
        ]
        for button, hz, v, bochang, message in cases:
            with self.subTest(message=message):
                self.page.set_fields(hz, v, bochang)
                self.page.click(button)
                self.assertEqual(self.page.message(), message)
                self.assertEqual(self.page.fields(), (hz, v, bochang))
        # A good click afterwards clears the alert.
        self.page.set_fields("1", "340", "0.5")
        self.page.click("F")
        self.assertEqual(self.page.message(), "")
        self.assertEqual(self.page.fields(), ("680", "340", "0.5"))

    def test_error_marks_its_field(self):
        # The field at fault is marked and takes the focus; the English
        # message is read as English. A good click clears the mark.
        cases = [
            ("F", ("1", "x", "y"), "EditBochang"),
            ("V", ("", "1", "1"), "EditHz"),
            ("F", ("1", "1", "0"), "EditBochang"),
            ("Wave", ("0", "0", "1"), "EditHz"),
            ("V", ("1e200", "1", "1e200"), None),
        ]
        for button, texts, at_fault in cases:
            with self.subTest(button=button, fields=texts):
                self.page.set_fields(*texts)
                self.page.click(button)
                marked = self.browser.execute_script(
                    "return [...document.querySelectorAll('[aria-invalid=true]')].map(e => e.id)")
                self.assertEqual(marked, [at_fault] if at_fault else [])
                if at_fault:
                    self.assertEqual(self.browser.execute_script(
                        "return document.activeElement.id"), at_fault)
                self.assertEqual(self.browser.execute_script(
                    "return document.getElementById('message').lang"), "en")
        self.page.set_fields("1", "340", "0.5")
        self.page.click("F")
        self.assertEqual(self.browser.execute_script(
            "return document.querySelectorAll('[aria-invalid]').length"), 0)
        # Enter in a field goes on to the next one, and never computes.
        self.browser.find_element(By.ID, "EditHz").click()
        self.page.set_fields("7", "340", "0.5")
        self.browser.find_element(By.ID, "EditHz").click()
        order = []
        for _ in range(3):
            ActionChains(self.browser).send_keys(Keys.ENTER).perform()
            order.append(self.browser.execute_script("return document.activeElement.id"))
        self.assertEqual(order, ["EditV", "EditBochang", "BtnCalcF"])
        self.assertEqual(self.page.fields(), ("7", "340", "0.5"))
        self.assertEqual(self.browser.execute_script(
            "return [...document.querySelectorAll('input')].map(e => e.enterKeyHint)"),
            ["next"] * 3)

    def test_overlong_text_refused(self):
        # As the desktop program: a field holds 32767 characters; a paste that
        # would make it longer is refused whole, with a word, never cut.
        self.page.set_fields("1", "340", "0.5")
        field = self.browser.find_element(By.ID, "EditHz")
        field.clear()
        field.click()
        self.browser.execute_cdp_cmd("Input.insertText", {"text": "1" * 32767})
        self.assertEqual(len(self.page.fields()[0]), 32767)
        self.assertEqual(self.page.message(), "")
        self.browser.execute_cdp_cmd("Input.insertText", {"text": "2"})
        self.assertEqual(self.page.fields()[0], "1" * 32767)
        message = self.page.message()
        self.assertIn("每栏最多32767个字符。", message)
        self.assertIn("The text is too long:", message)
        self.assertIn("a field holds at most 32767 characters.", message)
        # A result written by a click is what a refused paste leaves.
        self.page.set_fields("1", "340", "0.5")
        self.page.click("F")
        field.click()
        self.browser.execute_cdp_cmd("Input.insertText", {"text": "5" * 40000})
        self.assertEqual(self.page.fields(), ("680", "340", "0.5"))
        self.page.set_fields("1", "340", "0.5")
        self.page.click("F")
        self.assertEqual(self.page.fields(), ("680", "340", "0.5"))

    def test_paste_ends_at_line_break(self):
        # As in the desktop program: a paste into a field ends at its first
        # line break, the text before it kept.
        field = self.browser.find_element(By.ID, "EditV")
        for pasted in ["340\n", "340\r\n", "340\n0.5", "340\r\n0.5"]:
            with self.subTest(pasted=pasted):
                self.page.set_fields("", "", "0.5")
                field.click()
                self.browser.execute_script(
                    "arguments[0].focus();"
                    "const data = new DataTransfer();"
                    "data.setData('text/plain', arguments[1]);"
                    "arguments[0].dispatchEvent(new ClipboardEvent('paste',"
                    " {clipboardData: data, bubbles: true, cancelable: true}));",
                    field, pasted)
                self.assertEqual(self.page.fields(), ("", "340", "0.5"))

    def test_keyboard(self):
        self.page.set_fields("1", "340", "0.5")
        self.browser.find_element(By.ID, "EditHz").click()
        order = []
        for _ in range(5):
            ActionChains(self.browser).send_keys(Keys.TAB).perform()
            order.append(self.browser.execute_script("return document.activeElement.id"))
        self.assertEqual(order, ["EditV", "EditBochang", "BtnCalcF", "BtnCalcV", "BtnCalceWave"])
        # Back to the first button, then Enter on it.
        for _ in range(2):
            ActionChains(self.browser).key_down(Keys.SHIFT).send_keys(Keys.TAB).key_up(
                Keys.SHIFT).perform()
        self.assertEqual(self.browser.execute_script("return document.activeElement.id"),
                         "BtnCalcF")
        ActionChains(self.browser).send_keys(Keys.ENTER).perform()
        self.assertEqual(self.page.fields(), ("680", "340", "0.5"))
        ActionChains(self.browser).send_keys(Keys.TAB, Keys.TAB, Keys.ENTER).perform()
        self.assertEqual(self.browser.execute_script("return document.activeElement.id"),
                         "BtnCalceWave")
        self.assertEqual(self.page.fields(), ("680", "340", "0.5"))

    def test_nothing_from_another_host(self):
        origin = SERVER_ADDRESS.rstrip("/")
        names = self.browser.execute_script(
            "return performance.getEntriesByType('resource').map(e => e.name)")
        self.assertTrue(any(n.endswith("/belvano-core.wasm") for n in names), names)
        self.assertEqual([n for n in names if not n.startswith(origin + "/")], [])
        # Nor does the markup load anything from one (the canonical link only names the address).
        foreign = self.browser.execute_script("""
            return [...document.querySelectorAll('[src],[href]:not([rel=canonical])')]
                .map(e => e.src || e.href)
                .filter(u => !u.startsWith(location.origin + '/'));""")
        self.assertEqual(foreign, [])

    def test_links_resolve(self):
        # Screenshot, icons and help pages: every link of the home page is on the site.
        links = self.browser.execute_script("""
            return [...document.querySelectorAll('a[href], img[src]')]
                .map(e => e.href || e.src).filter(u => u.startsWith(location.origin + '/'));""")
        self.assertTrue(any(u.endswith("/screenshots/main-window.png") for u in links), links)
        for link in links:
            with self.subTest(link=link), urlopen(link) as reply:
                self.assertEqual(reply.status, 200)
                reply.read()  # whole, or the server reports a broken pipe for a big file
        help_pages = os.path.join(ARGS.site, "help")
        if os.path.isdir(help_pages):
            linked = {u.rsplit("/", 1)[1] for u in links if "/help/" in u}
            self.assertEqual(linked, {f for f in os.listdir(help_pages) if f.endswith(".html")})

    def test_home_address_and_metadata_files(self):
        canonical = self.browser.find_element(By.CSS_SELECTOR, "link[rel=canonical]")
        self.assertEqual(canonical.get_attribute("href"), ARGS.url)
        if not ARGS.metainfo:
            self.skipTest("no metainfo given")
        tree = ET.parse(ARGS.metainfo)
        self.assertEqual(tree.find("url[@type='homepage']").text, ARGS.url)
        shot = tree.find("screenshots/screenshot/image").text
        base = ARGS.url.rstrip("/") + "/"
        self.assertTrue(shot.startswith(base), shot)
        # The same path on the local copy of the site.
        with urlopen(SERVER_ADDRESS + shot[len(base):]) as reply:
            self.assertEqual(reply.status, 200)
            header = reply.read(24)
        self.assertEqual(header[:8], b"\x89PNG\r\n\x1a\n")
        # The size the metadata states is the picture's own.
        image = tree.find("screenshots/screenshot/image")
        self.assertEqual((int(image.get("width")), int(image.get("height"))),
                         (int.from_bytes(header[16:20], "big"), int.from_bytes(header[20:24], "big")))

    def test_click_time(self):
        # A click's whole work (fields in, core, fields out) beside plain
        # JavaScript doing the division on the same fields, in the same run.
        times = self.browser.execute_script("""
            const [hz, v, b] = ['EditHz', 'EditV', 'EditBochang'].map(id => document.getElementById(id));
            const button = document.getElementById('BtnCalcF');
            hz.value = '1'; v.value = '340'; b.value = '0.5';
            const n = 2000;
            for (let i = 0; i < 100; ++i) button.click();
            let t0 = performance.now();
            for (let i = 0; i < n; ++i) button.click();
            const core = (performance.now() - t0) / n;
            t0 = performance.now();
            for (let i = 0; i < n; ++i) {
                const bv = Number(b.value), hv = Number(hz.value), vv = Number(v.value);
                b.value = String(bv); hz.value = String(vv / bv); v.value = String(vv);
            }
            const plain = (performance.now() - t0) / n;
            return [core, plain, hz.value];""")
        core_ms, plain_ms, result = times
        print("\nclick: %.4f ms through the core, %.4f ms plain JavaScript division (%s)"
              % (core_ms, plain_ms, result), file=sys.stderr)
        self.assertEqual(self.page.fields(), ("680", "340", "0.5"))
        # Loose on purpose: the budget is 1 ms; a loaded machine must not fail it.
        self.assertLess(core_ms, 20)

    def test_zz_screenshot(self):
        if not ARGS.screenshots:
            self.skipTest("no screenshot folder given")
        self.browser.get(SERVER_ADDRESS)
        WebDriverWait(self.browser, 30).until(
            lambda b: b.execute_script("return document.documentElement.dataset.ready") == "true")
        self.page.set_fields("1", "340", "0.5")
        self.page.click("F")
        self.browser.execute_script("document.activeElement.blur()")
        os.makedirs(ARGS.screenshots, exist_ok=True)
        self.assertTrue(self.browser.save_screenshot(os.path.join(ARGS.screenshots,
                                                                  "web-phone.png")))


def site_pages():
    """The home page and the help pages, as the site serves them."""
    pages = [""]
    help_pages = os.path.join(ARGS.site, "help")
    if os.path.isdir(help_pages):
        pages += ["help/" + name for name in sorted(os.listdir(help_pages))
                  if name.endswith(".html")]
    return pages


def load(browser, address):
    browser.get(address)
    WebDriverWait(browser, 30).until(
        lambda b: b.execute_script("return document.readyState") == "complete")


def publish_release(site, name):
    """A new release of the site: its page and its script say name, and the
    worker is named after it, as the build names it after the site's files."""
    def edit(path, change):
        with open(os.path.join(site, path), encoding="utf-8") as f:
            text = f.read()
        changed = change(text)
        if changed == text:
            raise AssertionError("nothing to change in " + path)
        with open(os.path.join(site, path), "w", encoding="utf-8") as f:
            f.write(changed)
    edit("index.html", lambda t: t.replace("<html ", '<html data-page="%s" ' % name, 1))
    edit("app.js", lambda t: t + "document.documentElement.dataset.script = '%s';\n" % name)

    def rehash(match):
        path = os.path.join(site, "index.html" if match[1] == "./" else match[1])
        with open(path, "rb") as f:
            return "'%s': '%s'" % (match[1], hashlib.sha256(f.read()).hexdigest())
    edit("sw.js", lambda t: re.sub(r"'([^']+)': '[0-9a-f]{64}'", rehash, re.sub(
        r"const RELEASE = '[^']*'", "const RELEASE = '%s'" % name, t)))


def release_shown(browser):
    """The release the page and the script in the browser came from."""
    return browser.execute_script(
        "const d = document.documentElement.dataset; return [d.page || '', d.script || ''];")


def kept(browser):
    """The worker's caches: name -> the addresses each keeps."""
    return browser.execute_async_script("""
        const done = arguments[arguments.length - 1];
        (async () => {
            const all = {};
            for (const name of await caches.keys())
                all[name] = (await (await caches.open(name)).keys()).map(r => r.url);
            return all;
        })().then(done, () => done(null));""")


def policy_messages(browser):
    return [entry["message"] for entry in browser.get_log("browser")
            if "Content Security Policy" in entry["message"]]


class EveryPage(unittest.TestCase):
    """Each page at 360 pixels, the narrowest common phone."""

    @classmethod
    def setUpClass(cls):
        cls.profile = tempfile.mkdtemp(prefix="belvano-chromium-")
        cls.browser = start_browser(cls.profile, metrics=NARROW_PHONE)

    @classmethod
    def tearDownClass(cls):
        cls.browser.quit()
        shutil.rmtree(cls.profile, ignore_errors=True)

    def test_fits_phone_width(self):
        pages = site_pages()
        self.assertGreater(len(pages), 1, "no help pages on the site")
        for page in pages:
            with self.subTest(page=page):
                load(self.browser, SERVER_ADDRESS + page)
                viewport = self.browser.execute_script(
                    "const m = document.querySelector('meta[name=viewport]');"
                    "return m && m.content")
                self.assertIn("width=device-width", viewport or "")
                self.assertNotIn("@BELVANO", self.browser.page_source)
                width, scroll = self.browser.execute_script(
                    "return [innerWidth, document.documentElement.scrollWidth]")
                self.assertEqual(width, 360)
                # Whatever sticks out names itself.
                wide = self.browser.execute_script("""
                    return [...document.body.querySelectorAll('*')]
                        .filter(e => e.getBoundingClientRect().right > innerWidth + 0.5
                                     && !e.closest('.wide, pre'))
                        .map(e => e.tagName + ' ' + e.textContent.slice(0, 40));""")
                self.assertEqual(wide, [])
                self.assertLessEqual(scroll, width)
                # Links that stand alone are tall enough for a finger.
                small = self.browser.execute_script("""
                    return [...document.querySelectorAll(
                            '.help a, .contents a, .nav a, .home a, .downloads li > a')]
                        .filter(a => a.getBoundingClientRect().height < 44)
                        .map(a => a.textContent);""")
                self.assertEqual(small, [])
                if page:
                    # A help page: its text in <main>, a way back to the
                    # calculator, a description, the icon and a theme colour.
                    head = self.browser.execute_script("""
                        const q = (s) => document.querySelector(s);
                        return [!!q('main h1'), q('.home a') && q('.home a').href,
                                !!(q('meta[name=description]') || {}).content,
                                q('link[rel=icon]') && q('link[rel=icon]').href,
                                !!q('meta[name=theme-color]')];""")
                    self.assertEqual(head[:3], [True, SERVER_ADDRESS, True])
                    self.assertTrue(head[4])
                    with urlopen(head[3]) as reply:
                        self.assertEqual(reply.status, 200)
        if ARGS.screenshots:
            # The worked examples, whose table scrolls inside itself.
            load(self.browser, SERVER_ADDRESS + "help/formula.html")
            self.browser.execute_script(
                "document.querySelector('h2 + p + p + .wide').previousElementSibling"
                ".previousElementSibling.previousElementSibling.scrollIntoView()")
            os.makedirs(ARGS.screenshots, exist_ok=True)
            self.assertTrue(self.browser.save_screenshot(
                os.path.join(ARGS.screenshots, "help-phone.png")))

    def test_same_text_size_in_both_languages(self):
        load(self.browser, SERVER_ADDRESS + "help/index.html")
        sizes = self.browser.execute_script("""
            return ['zh-CN', 'en'].map(l => getComputedStyle(
                document.querySelector('p[lang="' + l + '"]')).fontSize);""")
        self.assertEqual(sizes[0], sizes[1])
        # The examples' results are bold, and the tables have borders.
        load(self.browser, SERVER_ADDRESS + "help/formula.html")
        weight, border = self.browser.execute_script("""
            const cell = document.querySelector('td.result');
            return [getComputedStyle(cell.querySelector('b') || cell).fontWeight,
                    getComputedStyle(cell).borderTopStyle];""")
        self.assertGreaterEqual(int(weight), 700)
        self.assertEqual(border, "solid")

    def test_content_policy_in_force(self):
        for page in site_pages():
            with self.subTest(page=page):
                self.browser.get_log("browser")
                load(self.browser, SERVER_ADDRESS + page)
                policy = self.browser.execute_script("""
                    const m = document.querySelector('meta[http-equiv="Content-Security-Policy"]');
                    return m && m.content;""") or ""
                self.assertIn("default-src 'self'", policy)
                self.assertNotIn("unsafe-inline", policy)
                self.assertNotIn("'unsafe-eval'", policy)
                # The page's own work breaks no rule of it.
                self.assertEqual(policy_messages(self.browser), [])
                # An injected inline script and an inline style are refused, and reported.
                ran, styled, reported = self.browser.execute_async_script("""
                    const done = arguments[arguments.length - 1];
                    let reported = 0;
                    document.addEventListener('securitypolicyviolation', () => { ++reported; });
                    const script = document.createElement('script');
                    script.textContent = 'window.inlineRan = true;';
                    document.body.appendChild(script);
                    const box = document.createElement('div');
                    box.setAttribute('style', 'width: 1234px');
                    document.body.appendChild(box);
                    setTimeout(() => done([window.inlineRan === true,
                                           box.getBoundingClientRect().width === 1234,
                                           reported]), 300);""")
                self.assertFalse(ran)
                self.assertFalse(styled)
                self.assertGreaterEqual(reported, 2)
                self.assertTrue(policy_messages(self.browser))


class Installable(unittest.TestCase):
    def test_manifest(self):
        with urlopen(SERVER_ADDRESS) as reply:
            home = reply.read().decode("utf-8")
        self.assertIn('<link rel="manifest" href="manifest.webmanifest">', home)
        with urlopen(SERVER_ADDRESS + "manifest.webmanifest") as reply:
            manifest = json.load(reply)
        self.assertIn("Belvano", manifest["name"])
        self.assertEqual(manifest["display"], "standalone")
        self.assertEqual(manifest["start_url"], "./")
        icons = [icon["src"] for icon in manifest["icons"]]
        self.assertIn("icons/belvano.svg", icons)
        for icon in icons:
            with self.subTest(icon=icon), urlopen(SERVER_ADDRESS + icon) as reply:
                self.assertEqual(reply.status, 200)

    def test_offline_reload(self):
        # A server of its own, stopped half-way, and the browser told it is offline.
        server, address = start_server(ARGS.site)
        profile = tempfile.mkdtemp(prefix="belvano-chromium-")
        browser = start_browser(profile)
        try:
            Page(browser, address)
            WebDriverWait(browser, 60).until(
                lambda b: b.execute_script("return !!navigator.serviceWorker.controller"))
            help_pages = [p for p in site_pages() if p]
            cached = browser.execute_async_script("""
                const [pages, done] = [arguments[0], arguments[arguments.length - 1]];
                Promise.all(pages.map(p => caches.match(p).then(r => !!r))).then(done);""",
                ["belvano-core.wasm", "belvano-core.js", "app.js", "style.css"] + help_pages)
            self.assertTrue(all(cached), cached)
            browser.set_network_conditions(offline=True, latency=0, download_throughput=0,
                                           upload_throughput=0)
            server.shutdown()
            server.server_close()
            page = Page(browser, address)
            page.set_fields("1", "340", "0.5")
            page.click("F")
            self.assertEqual(page.fields(), ("680", "340", "0.5"))
            self.assertEqual(page.message(), "")
            for help_page in help_pages:
                with self.subTest(page=help_page):
                    load(browser, address + help_page)
                    self.assertTrue(browser.find_element(By.TAG_NAME, "h1").text)
        finally:
            browser.quit()
            shutil.rmtree(profile, ignore_errors=True)
            server.server_close()

    def test_new_release_after_visit_with_query(self):
        # A copy of the site to publish a release on: after a visit with a
        # query, the next plain visit shows the new page with the new script,
        # online and offline; one copy is kept of each page, and none of the
        # older release.
        root = tempfile.mkdtemp(prefix="belvano-release-")
        site = os.path.join(root, "site")
        shutil.copytree(ARGS.site, site)
        server, address = start_server(site)
        profile = tempfile.mkdtemp(prefix="belvano-chromium-")
        browser = start_browser(profile)
        try:
            for query in ("?utm_source=mail", "?utm_source=chat&x=1", ""):
                Page(browser, address + query)
                WebDriverWait(browser, 60).until(
                    lambda b: b.execute_script("return !!navigator.serviceWorker.controller"))
            old_cache = kept(browser)
            self.assertEqual(len(old_cache), 1, old_cache)
            old_name = next(iter(old_cache))

            publish_release(site, "second")
            for attempt in range(2):
                with self.subTest(visit=attempt):
                    Page(browser, address)
                    self.assertEqual(release_shown(browser), ["second", "second"])
            # The new worker takes over and drops the older release's copies.
            # The browser looks for a new worker on navigation, in the
            # background; asking again while waiting spares a busy machine a
            # check it may have put off.
            def taken_over(b):
                b.execute_script("navigator.serviceWorker.getRegistration()"
                                 ".then(r => r && r.update()).catch(() => {});")
                caches_now = kept(b)
                return list(caches_now) not in ([], [old_name]) and len(caches_now) == 1

            WebDriverWait(browser, 120, poll_frequency=1).until(taken_over)
            for visit in ("?utm_source=mail", "?utm_source=other"):
                Page(browser, address + visit)
            cache = kept(browser)
            self.assertEqual(len(cache), 1, cache)
            entries = next(iter(cache.values()))
            self.assertEqual([e for e in entries if "?" in e or "#" in e], [])
            self.assertEqual(len(entries), len(set(entries)))
            self.assertIn(address, entries)

            browser.set_network_conditions(offline=True, latency=0, download_throughput=0,
                                           upload_throughput=0)
            server.shutdown()
            server.server_close()
            for visit in ("", "?utm_source=mail"):
                with self.subTest(offline=visit):
                    Page(browser, address + visit)
                    self.assertEqual(release_shown(browser), ["second", "second"])
        finally:
            browser.quit()
            shutil.rmtree(profile, ignore_errors=True)
            server.server_close()
            shutil.rmtree(root, ignore_errors=True)


class Reflow(unittest.TestCase):
    """The calculator on a 360-pixel phone zoomed to 150 and 200 %, and with
    the browser's text at 32 pixels: each button under its field, no control
    on another or outside the box, every field as wide as 15 digits in its
    own text, which is never smaller than the reader's."""

    CHECK = """
        const controls = [...document.querySelectorAll('.calculator label, .calculator input,'
                                                        + ' .calculator button')];
        const box = document.querySelector('.calculator').getBoundingClientRect();
        const rects = controls.map(c => c.getBoundingClientRect());
        const problems = [];
        const name = (i) => controls[i].tagName + '#' + (controls[i].id || controls[i].htmlFor);
        for (let i = 0; i < rects.length; ++i) {
            const r = rects[i];
            if (r.left < box.left - 0.5 || r.right > box.right + 0.5 || r.right > innerWidth)
                problems.push(name(i) + ' outside the box');
            for (let j = i + 1; j < rects.length; ++j) {
                const o = rects[j];
                const w = Math.min(r.right, o.right) - Math.max(r.left, o.left);
                const h = Math.min(r.bottom, o.bottom) - Math.max(r.top, o.top);
                if (w > 0.5 && h > 0.5)
                    problems.push(name(i) + ' on ' + name(j));
            }
        }
        const canvas = document.createElement('canvas').getContext('2d');
        const root = parseFloat(getComputedStyle(document.documentElement).fontSize);
        ['EditHz', 'EditV', 'EditBochang'].forEach((id, i) => {
            const field = document.getElementById(id);
            const style = getComputedStyle(field);
            canvas.font = style.font;
            const digits = canvas.measureText('0'.repeat(15)).width;
            const room = field.clientWidth - parseFloat(style.paddingLeft)
                - parseFloat(style.paddingRight);
            if (room < digits)
                problems.push(id + ': ' + room.toFixed(1) + ' px for 15 digits of '
                              + digits.toFixed(1));
            if (parseFloat(style.fontSize) < root)
                problems.push(id + ': text smaller than the reader sets');
            const button = document.querySelectorAll('.calculator button')[i];
            if (button.getBoundingClientRect().top < field.getBoundingClientRect().bottom)
                problems.push(button.id + ' not under ' + id);
        });
        if (document.documentElement.scrollWidth > innerWidth)
            problems.push('the page scrolls sideways');
        return [root, innerWidth, problems];"""

    def check(self, browser, zoom, text):
        page = Page(browser, SERVER_ADDRESS)
        page.set_fields("1", "340", "0.5")
        page.click("F")
        self.assertEqual(page.fields(), ("680", "340", "0.5"))
        root, width, problems = browser.execute_script(self.CHECK)
        self.assertEqual((root, width), (text, round(360 / zoom)))
        self.assertEqual(problems, [])

    def zoomed(self, zoom, scheme="light", font_size=None):
        """A browser zoomed to zoom: fewer, larger CSS pixels on the same screen."""
        profile = tempfile.mkdtemp(prefix="belvano-chromium-")
        self.addCleanup(shutil.rmtree, profile, ignore_errors=True)
        browser = start_browser(profile, font_size=font_size, metrics={"deviceMetrics": {
            "width": round(360 / zoom), "height": round(740 / zoom), "pixelRatio": 3 * zoom}})
        self.addCleanup(browser.quit)
        browser.execute_cdp_cmd("Emulation.setEmulatedMedia", {
            "features": [{"name": "prefers-color-scheme", "value": scheme}]})
        return browser

    def test_zoom_and_large_text(self):
        for zoom, text in ((1, 16), (1.5, 16), (2, 16), (1, 32)):
            with self.subTest(zoom=zoom, text=text):
                self.check(self.zoomed(zoom, font_size=text), zoom, text)

    def test_field_borders(self):
        # A field's edge stands out 3:1 from the box and from the field, light and dark.
        for scheme in ("light", "dark"):
            with self.subTest(scheme=scheme):
                browser = self.zoomed(1, scheme)
                Page(browser, SERVER_ADDRESS)
                ratios = browser.execute_script("""
                    const lum = (c) => {
                        const [r, g, b] = c.match(/[\\d.]+/g).slice(0, 3).map(Number).map(v => {
                            v /= 255;
                            return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4; });
                        return 0.2126 * r + 0.7152 * g + 0.0722 * b; };
                    const ratio = (a, b) => { const [x, y] = [lum(a), lum(b)].sort((p, q) => q - p);
                                              return (x + 0.05) / (y + 0.05); };
                    const field = getComputedStyle(document.getElementById('EditHz'));
                    const box = getComputedStyle(document.querySelector('.calculator'));
                    return [ratio(field.borderTopColor, box.backgroundColor),
                            ratio(field.borderTopColor, field.backgroundColor)];""")
                self.assertGreaterEqual(min(ratios), 3, ratios)

    def test_zz_screenshots(self):
        if not ARGS.screenshots:
            self.skipTest("no screenshot folder given")
        os.makedirs(ARGS.screenshots, exist_ok=True)
        for zoom, scheme, name in ((2, "light", "web-phone-200.png"),
                                   (2, "dark", "web-phone-200-dark.png"),
                                   (1, "dark", "web-phone-dark.png")):
            browser = self.zoomed(zoom, scheme)
            self.check(browser, zoom, 16)
            browser.execute_script("document.activeElement.blur(); scrollTo(0, 0)")
            self.assertTrue(browser.save_screenshot(os.path.join(ARGS.screenshots, name)))


def site_files(site):
    """Each file of the site the worker keeps, by its address path."""
    files = {}
    for folder, _, names in os.walk(site):
        for name in names:
            path = os.path.relpath(os.path.join(folder, name), site).replace(os.sep, "/")
            if not path.startswith("downloads/"):
                files["/" + path] = os.path.getsize(os.path.join(folder, name))
    return files


def installed(browser):
    """True once a worker controls the page and has kept the help pages too."""
    return browser.execute_async_script("""
        const done = arguments[arguments.length - 1];
        (async () => {
            if (!navigator.serviceWorker.controller) return false;
            const reg = await navigator.serviceWorker.getRegistration();
            if (!reg || !reg.active || reg.installing || reg.waiting) return false;
            return !!(await caches.match('help/index.html'));
        })().then(done, () => done(false));""")


class WeakSignal(unittest.TestCase):
    """The installed page on a bad connection, and what a first visit costs."""

    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="belvano-release-")
        self.site = os.path.join(self.root, "site")
        shutil.copytree(ARGS.site, self.site)
        self.server, self.address = start_server(self.site)
        self.profile = tempfile.mkdtemp(prefix="belvano-chromium-")
        self.browser = start_browser(self.profile)
        self.addCleanup(shutil.rmtree, self.root, ignore_errors=True)
        self.addCleanup(shutil.rmtree, self.profile, ignore_errors=True)
        self.addCleanup(stop_server, self.server)
        self.addCleanup(self.browser.quit)

    def first_visit(self):
        Page(self.browser, self.address)
        WebDriverWait(self.browser, 60, poll_frequency=0.5).until(installed)

    def test_first_visit_downloads_each_file_once(self):
        self.first_visit()
        served = list(self.server.served)
        total = sum(size for _, size in served)
        files = site_files(self.site)
        paths = [path for path, _ in served]
        print("\nfirst visit: %d bytes in %d replies; the site's files: %d bytes in %d"
              % (total, len(served), sum(files.values()), len(files)), file=sys.stderr)
        self.assertEqual(sorted(set(p for p in paths if paths.count(p) > 1)), [])
        # The home page once, under either of its names.
        self.assertLessEqual(paths.count("/") + paths.count("/index.html"), 1, paths)
        # Nothing but what the page loads itself, its worker and the help pages.
        loaded = self.browser.execute_script(
            "return performance.getEntriesByType('resource').map(e => new URL(e.name).pathname)")
        allowed = set(loaded) | {"/", "/sw.js"} | {p for p in files if p.startswith("/help/")}
        self.assertEqual(sorted(set(paths) - allowed), [])

    def test_waits_for_the_core_and_says_so(self):
        # The core held back: the buttons wait, busy, with a word; the core
        # was asked for with the page, before its script ran.
        self.server.hanging_paths = {"/belvano-core.wasm"}
        self.browser.get(self.address)
        busy, status, disabled = self.browser.execute_script("""
            return [document.getElementById('keys').getAttribute('aria-busy'),
                    document.getElementById('status').textContent,
                    document.getElementById('BtnCalcF').disabled];""")
        self.assertEqual((busy, disabled), ("true", True))
        self.assertIn("Loading the calculator", status)
        self.server.hanging_paths = set()
        self.server.released.set()
        self.browser.refresh()
        Page(self.browser, self.address)
        busy, status = self.browser.execute_script("""
            return [document.getElementById('keys').getAttribute('aria-busy'),
                    document.getElementById('status').textContent];""")
        self.assertEqual((busy, status), (None, ""))
        preload = self.browser.execute_script(
            "return [...document.querySelectorAll('link[rel=preload]')].map(l => l.href)")
        self.assertEqual(preload, [self.address + "belvano-core.wasm"])

    def test_hanging_server(self):
        self.first_visit()
        self.server.hanging.set()
        started = time.monotonic()
        page = Page(self.browser, self.address)
        page.set_fields("1", "340", "0.5")
        page.click("F")
        ready = time.monotonic() - started
        print("\nready in %.2f s from a server that never answers" % ready, file=sys.stderr)
        self.assertEqual(page.fields(), ("680", "340", "0.5"))
        self.assertEqual(self.browser.execute_script(
            "return getComputedStyle(document.getElementById('BtnCalcF')).minHeight"), "44px")
        self.assertLess(ready, 15)
        load(self.browser, self.address + "help/index.html")
        self.assertTrue(self.browser.find_element(By.TAG_NAME, "h1").text)

    def test_release_whose_script_fails_then_offline(self):
        self.first_visit()
        first = kept(self.browser)
        self.assertEqual(len(first), 1, first)
        publish_release(self.site, "second")
        self.server.failing.add("/app.js")
        self.browser.get(self.address)
        # The new worker tries, and fails, to keep the second release.
        self.browser.execute_async_script("""
            const done = arguments[arguments.length - 1];
            navigator.serviceWorker.getRegistration().then(r => r.update())
                .then(() => done(), () => done());""")
        time.sleep(3)
        self.assertEqual(list(kept(self.browser)), list(first))
        self.browser.set_network_conditions(offline=True, latency=0, download_throughput=0,
                                            upload_throughput=0)
        stop_server(self.server)
        for visit in ("", "?utm_source=mail"):
            with self.subTest(offline=visit):
                page = Page(self.browser, self.address + visit)
                self.assertEqual(release_shown(self.browser), ["", ""])
                page.set_fields("1", "340", "0.5")
                page.click("F")
                self.assertEqual(page.fields(), ("680", "340", "0.5"))
        self.assertEqual(list(kept(self.browser)), list(first))


class GermanPage(unittest.TestCase):
    def test_comma(self):
        profile = tempfile.mkdtemp(prefix="belvano-chromium-")
        browser = start_browser(profile, language="de-DE,de")
        try:
            page = Page(browser, SERVER_ADDRESS)
            self.assertEqual(browser.execute_script("return navigator.language"), "de-DE")
            page.set_fields("1", "340", "0,5")
            page.click("F")
            self.assertEqual(page.fields(), ("680", "340", "0,5"))
            page.set_fields("3", "1", "1")
            page.click("Wave")
            self.assertEqual(page.fields(), ("3", "1", "0,333333333333333"))
            page.set_fields("1", "340", "0.5")
            page.click("F")
            self.assertEqual(page.message(), "'0.5' is not a valid floating point value.")
            self.assertEqual(page.fields(), ("1", "340", "0.5"))
        finally:
            browser.quit()
            shutil.rmtree(profile, ignore_errors=True)


class DesktopPage(unittest.TestCase):
    def test_desktop_screenshot(self):
        if not ARGS.screenshots:
            self.skipTest("no screenshot folder given")
        profile = tempfile.mkdtemp(prefix="belvano-chromium-")
        browser = start_browser(profile, phone=False)
        try:
            page = Page(browser, SERVER_ADDRESS)
            page.set_fields("3", "1", "1")
            page.click("Wave")
            self.assertEqual(page.fields(), ("3", "1", "0.333333333333333"))
            os.makedirs(ARGS.screenshots, exist_ok=True)
            self.assertTrue(browser.save_screenshot(os.path.join(ARGS.screenshots,
                                                                 "web-desktop.png")))
        finally:
            browser.quit()
            shutil.rmtree(profile, ignore_errors=True)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--site", required=True)
    parser.add_argument("--url", required=True, help="the address the site was built for")
    parser.add_argument("--native-driver", required=True)
    parser.add_argument("--metainfo")
    parser.add_argument("--screenshots")
    ARGS, rest = parser.parse_known_args()
    if not os.path.isfile(os.path.join(ARGS.site, "index.html")):
        sys.exit("no built site in %s" % ARGS.site)
    server, SERVER_ADDRESS = start_server(ARGS.site)
    try:
        unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
    finally:
        server.shutdown()
