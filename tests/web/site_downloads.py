#!/usr/bin/python3
"""The home page's download list in a real headless Chromium at phone width,
served from a loopback server: every listed file is on the site, and the size
and SHA-256 the page shows are those of the bytes the browser gets (summed in
the page with crypto.subtle) and of the file that was gathered; the Windows
installers and portable zips of both architectures and the Debian package
are all there, in that order; the
commit shown is the checkout's; the list fits a phone; the offline cache
keeps none of the downloads.

Usage: site_downloads.py --site DIR --downloads DIR --source DIR [--screenshot FILE]
"""

import argparse
import hashlib
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

# The checkout's state is under test: importing writes no bytecode into it.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from site_browser import NARROW_PHONE, start_browser, start_server, policy_messages  # noqa: E402

ARGS = None
SERVER_ADDRESS = None

# What each file is, as a user reads it, found by the name the build gives it.
KINDS = [
    (r"^belvano-.+-x64-setup\.exe$", "Windows 64 位安装程序", "Windows 64-bit installer"),
    (r"^belvano-.+-x64-portable\.zip$", "Windows 64 位便携版", "Windows 64-bit portable"),
    (r"^belvano-.+-x86-setup\.exe$", "Windows 32 位安装程序", "Windows 32-bit installer"),
    (r"^belvano-.+-x86-portable\.zip$", "Windows 32 位便携版", "Windows 32-bit portable"),
    (r"^belvano_.+_amd64\.deb$", "Debian / Ubuntu 软件包", "Debian / Ubuntu package"),
]
UNITS = {"kB": 1000, "MB": 1000 ** 2}


def sha256(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def git(*args):
    return subprocess.run(["git", "-C", ARGS.source] + list(args), check=True,
                          capture_output=True, text=True).stdout


class DownloadList(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.profile = tempfile.mkdtemp(prefix="belvano-chromium-")
        cls.browser = start_browser(cls.profile, metrics=NARROW_PHONE)
        cls.browser.get(SERVER_ADDRESS)
        WebDriverWait(cls.browser, 30).until(
            lambda b: b.execute_script("return document.readyState") == "complete")
        cls.items = cls.browser.find_elements(By.CSS_SELECTOR, ".downloads li")
        cls.gathered = sorted(f for f in os.listdir(ARGS.downloads) if f != "COMMIT")

    @classmethod
    def tearDownClass(cls):
        cls.browser.quit()
        shutil.rmtree(cls.profile, ignore_errors=True)

    def listed(self):
        """(name, link, what, size text, sum text) of each listed file."""
        rows = []
        for item in self.items:
            link = item.find_element(By.TAG_NAME, "a")
            rows.append((link.text, link.get_attribute("href"),
                         item.find_element(By.CLASS_NAME, "what").text,
                         item.find_element(By.CLASS_NAME, "size").text,
                         item.find_element(By.CSS_SELECTOR, ".sum code").text))
        return rows

    def test_every_gathered_file_listed_once(self):
        names = [row[0] for row in self.listed()]
        self.assertEqual(sorted(names), self.gathered)
        for pattern, zh, en in KINDS:
            with self.subTest(kind=en):
                rows = [row for row in self.listed() if re.match(pattern, row[0])]
                self.assertEqual(len(rows), 1, names)
                self.assertIn(zh, rows[0][2])
                self.assertIn(en, rows[0][2])
        # Each installer with its portable zip beside it, the package last.
        kinds = [next(i for i, kind in enumerate(KINDS) if re.match(kind[0], name))
                 for name in names]
        self.assertEqual(kinds, sorted(kinds), names)

    def test_sizes_and_sums_are_the_files(self):
        self.assertTrue(self.items, "no download list on the home page")
        for name, link, _, size, shown_sum in self.listed():
            with self.subTest(file=name):
                self.assertEqual(link, SERVER_ADDRESS + "downloads/" + name)
                # The file as the browser gets it, summed by the browser.
                status, length, digest = self.browser.execute_async_script("""
                    const [url, done] = [arguments[0], arguments[arguments.length - 1]];
                    fetch(url, {cache: 'no-store'}).then(async (reply) => {
                        const bytes = await reply.arrayBuffer();
                        const sum = await crypto.subtle.digest('SHA-256', bytes);
                        done([reply.status, bytes.byteLength, [...new Uint8Array(sum)]
                              .map(b => b.toString(16).padStart(2, '0')).join('')]);
                    }, (error) => done([0, 0, String(error)]));""", link)
                self.assertEqual(status, 200)
                self.assertEqual(shown_sum, digest)
                # The file as it was gathered, before the build copied it.
                original = os.path.join(ARGS.downloads, name)
                self.assertEqual(digest, sha256(original))
                self.assertEqual(length, os.path.getsize(original))
                # "517.1 kB（517,093 字节 bytes）": the exact count, and the
                # rounded one within half its last digit.
                found = re.fullmatch(r"(\d+\.\d) (kB|MB)（([\d,]+) 字节 bytes）", size)
                self.assertIsNotNone(found, size)
                self.assertEqual(int(found.group(3).replace(",", "")), length)
                unit = UNITS[found.group(2)]
                self.assertLessEqual(abs(float(found.group(1)) * unit - length), unit / 20)
                self.assertTrue(length < 1000 ** 2 or found.group(2) == "MB", size)

    def test_commit_is_the_checkout(self):
        head = git("rev-parse", "HEAD").strip()
        dirty = git("status", "--porcelain") != ""
        commit = self.browser.find_element(By.CSS_SELECTOR, ".downloads .commit")
        self.assertEqual(commit.find_element(By.TAG_NAME, "code").text, head)
        self.assertEqual("未提交的改动" in commit.text, dirty, commit.text)
        with open(os.path.join(ARGS.downloads, "COMMIT")) as f:
            self.assertEqual(f.read().strip(), head + ("-dirty" if dirty else ""))
        # The lines that rebuild these very files: this commit, the site's
        # address (the programs carry it); none for a tree with changes.
        rebuild = self.browser.execute_script(
            "return [...document.querySelectorAll('.downloads pre.rebuild')].map(e => e.textContent)")
        if dirty:
            self.assertEqual(rebuild, [])
            return
        address = self.browser.find_element(By.CSS_SELECTOR, "link[rel=canonical]").get_attribute("href")
        self.assertEqual(rebuild, ["\n".join([
            f"git checkout {head}",
            "bash scripts/setup.sh test",
            f"bash scripts/release.sh -DBELVANO_WEB_URL={address}",
            "sha256sum build-downloads/*"])])

    def test_fits_phone_width(self):
        self.assertEqual(self.browser.execute_script("return innerWidth"), 360)
        wide = self.browser.execute_script("""
            return [...document.querySelectorAll('.downloads, .downloads *')]
                .filter(e => e.getBoundingClientRect().right > innerWidth + 0.5)
                .map(e => e.tagName + ' ' + e.textContent.slice(0, 40));""")
        self.assertEqual(wide, [])
        self.assertLessEqual(
            self.browser.execute_script("return document.documentElement.scrollWidth"), 360)
        self.assertEqual(policy_messages(self.browser), [])
        if ARGS.screenshot:
            self.browser.execute_script(
                "document.querySelector('.downloads').scrollIntoView()")
            os.makedirs(os.path.dirname(os.path.abspath(ARGS.screenshot)), exist_ok=True)
            self.assertTrue(self.browser.save_screenshot(ARGS.screenshot))

    def test_offline_cache_keeps_no_download(self):
        WebDriverWait(self.browser, 60).until(
            lambda b: b.execute_script("return !!navigator.serviceWorker.controller"))
        names = [row[0] for row in self.listed()]
        # Fetched through the worker, as a click on the link would be.
        cached = self.browser.execute_async_script("""
            const [names, done] = [arguments[0], arguments[arguments.length - 1]];
            (async () => {
                for (const name of names)
                    await (await fetch('downloads/' + name)).arrayBuffer();
                // Time for a cache write the worker would do after answering.
                await new Promise((resolve) => setTimeout(resolve, 500));
                const urls = [];
                for (const key of await caches.keys())
                    for (const request of await (await caches.open(key)).keys())
                        urls.push(request.url);
                return urls;
            })().then(done, (error) => done([String(error)]));""", names)
        # The worker does cache the page itself, so an empty list proves nothing.
        self.assertIn(SERVER_ADDRESS + "app.js", cached)
        self.assertEqual([u for u in cached if "/downloads/" in u], [])


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--site", required=True)
    parser.add_argument("--downloads", required=True, help="the folder the site was built with")
    parser.add_argument("--source", required=True, help="the checkout the files were built from")
    parser.add_argument("--screenshot")
    ARGS, rest = parser.parse_known_args()
    if not os.path.isfile(os.path.join(ARGS.site, "index.html")):
        sys.exit("no built site in %s" % ARGS.site)
    server, SERVER_ADDRESS = start_server(ARGS.site)
    try:
        unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
    finally:
        server.shutdown()
