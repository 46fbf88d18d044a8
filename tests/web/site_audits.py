#!/usr/bin/python3
"""The home page and a help page through two audits nobody here wrote, run
offline against a loopback server: axe-core in headless Chromium at 360
pixels, light and dark, finds no violation; Lighthouse (mobile) fails no
audit that the site itself controls (what the server's headers or
protocol decide, and timings on a shared machine, are left out).

Usage: site_audits.py --site DIR --tools DIR   (DIR holding node_modules)
"""

import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from site_browser import NARROW_PHONE, load, start_browser, start_server, stop_server  # noqa: E402

ARGS = None
PAGES = ("", "help/formula.html")
# Decided by the server (headers, protocol) or by the machine the test runs on.
NOT_THE_SITES = {
    "uses-http2", "uses-long-cache-ttl", "uses-text-compression", "redirects-http",
    "is-on-https", "server-response-time",
    "first-contentful-paint", "largest-contentful-paint", "speed-index",
    "total-blocking-time", "interactive", "max-potential-fid",
}


class Axe(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with open(os.path.join(ARGS.tools, "node_modules", "axe-core", "axe.min.js"),
                  encoding="utf-8") as f:
            cls.axe = f.read()
        cls.server, cls.address = start_server(ARGS.site)
        cls.profile = tempfile.mkdtemp(prefix="belvano-chromium-")
        cls.browser = start_browser(cls.profile, metrics=NARROW_PHONE)

    @classmethod
    def tearDownClass(cls):
        cls.browser.quit()
        shutil.rmtree(cls.profile, ignore_errors=True)
        stop_server(cls.server)

    def test_no_violations(self):
        for scheme in ("light", "dark"):
            self.browser.execute_cdp_cmd("Emulation.setEmulatedMedia", {
                "features": [{"name": "prefers-color-scheme", "value": scheme}]})
            for page in PAGES:
                with self.subTest(page=page, scheme=scheme):
                    load(self.browser, self.address + page)
                    if not page:
                        self.browser.execute_script(
                            "return new Promise(r => { const t = () => document.documentElement"
                            ".dataset.ready ? r() : setTimeout(t, 50); t(); })")
                    self.browser.execute_script(self.axe)
                    violations = self.browser.execute_async_script("""
                        const done = arguments[arguments.length - 1];
                        axe.run(document).then(r => done(r.violations.map(v =>
                            v.id + ': ' + v.nodes.map(n => n.target.join(' ')).join(', '))),
                            e => done(['axe failed: ' + e]));""")
                    self.assertEqual(violations, [])


class Lighthouse(unittest.TestCase):
    def test_no_failed_audit(self):
        server, address = start_server(ARGS.site)
        self.addCleanup(stop_server, server)
        cli = os.path.join(ARGS.tools, "node_modules", "lighthouse", "cli", "index.js")
        chromium = shutil.which("chromium") or "/usr/bin/chromium"
        flags = ["--headless", "--disable-gpu", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update",
                 "--disable-sync", "--disable-dev-shm-usage",
                 "--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1"]
        if hasattr(os, "geteuid") and os.geteuid() == 0:
            flags.append("--no-sandbox")
        for page in PAGES:
            with self.subTest(page=page), tempfile.TemporaryDirectory() as work:
                report = os.path.join(work, "report.json")
                run = subprocess.run(
                    ["node", cli, address + page, "--output=json", "--output-path=" + report,
                     "--quiet", "--chrome-flags=" + " ".join(flags),
                     "--only-categories=performance,accessibility,best-practices,seo"],
                    env=dict(os.environ, CHROME_PATH=chromium, HOME=work),
                    capture_output=True, text=True, timeout=240)
                self.assertEqual(run.returncode, 0, run.stderr[-2000:])
                with open(report, encoding="utf-8") as f:
                    result = json.load(f)
                self.assertEqual(result.get("runtimeError"), None)
                ids = {ref["id"] for category in result["categories"].values()
                       for ref in category["auditRefs"]}
                failed = sorted(
                    "%s (%s)" % (audit_id, result["audits"][audit_id]["title"])
                    for audit_id in ids - NOT_THE_SITES
                    if result["audits"][audit_id]["score"] is not None
                    and result["audits"][audit_id]["scoreDisplayMode"] in ("binary", "numeric",
                                                                           "metricSavings")
                    and result["audits"][audit_id]["score"] < 1)
                scores = {name: category["score"] for name, category in
                          result["categories"].items()}
                print("\n%s: %s" % (page or "home page", scores), file=sys.stderr)
                self.assertEqual(failed, [])


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--site", required=True)
    parser.add_argument("--tools", required=True)
    ARGS, rest = parser.parse_known_args()
    if not os.path.isfile(os.path.join(ARGS.site, "index.html")):
        sys.exit("no built site in %s" % ARGS.site)
    if not os.path.isdir(os.path.join(ARGS.tools, "node_modules", "lighthouse")):
        sys.exit("no audit tools in %s: run scripts/setup.sh test" % ARGS.tools)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
