#!/usr/bin/env python3
"""The portable zip as a user unpacks it and as a rebuild makes it again:
the program and its help file, nothing else, byte for byte the built ones;
one fixed time and fixed permissions; and the same bytes when made again
from copies whose own times and permissions differ.

Usage: portable.py ZIP PROGRAM.exe HELP.chm SOURCE_DIR
"""

import calendar
import os
import shutil
import stat
import subprocess
import sys
import tempfile
import time
import unittest
import zipfile

ZIP, PROGRAM, HELP, SOURCE = sys.argv[1:5]
TOOL = os.path.join(SOURCE, "tools", "portable_zip.py")


def make(out, files, epoch=None):
    env = dict(os.environ)
    env.pop("SOURCE_DATE_EPOCH", None)
    if epoch is not None:
        env["SOURCE_DATE_EPOCH"] = str(epoch)
    subprocess.run([sys.executable, TOOL, SOURCE, out] + files, check=True, env=env)


def read(path):
    with open(path, "rb") as f:
        return f.read()


class Portable(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="belvano-portable-")

    def tearDown(self):
        shutil.rmtree(self.work)

    def test_holds_the_program_and_its_help_file(self):
        with zipfile.ZipFile(ZIP) as archive:
            self.assertIsNone(archive.testzip())
            self.assertEqual(archive.namelist(), ["belvano.exe", "belvano.chm"])
            self.assertEqual(archive.read("belvano.exe"), read(PROGRAM))
            self.assertEqual(archive.read("belvano.chm"), read(HELP))
            modes = {e.filename: stat.S_IMODE(e.external_attr >> 16) for e in archive.infolist()}
            self.assertEqual(modes, {"belvano.exe": 0o755, "belvano.chm": 0o644})
            self.assertEqual({e.create_system for e in archive.infolist()}, {3})
            self.assertEqual(len({e.date_time for e in archive.infolist()}), 1)

    def test_same_bytes_from_files_of_other_times_and_permissions(self):
        copies = []
        for path in (PROGRAM, HELP):
            copy = os.path.join(self.work, os.path.basename(path))
            shutil.copyfile(path, copy)
            os.chmod(copy, 0o600)
            os.utime(copy, (time.time() + 86400, time.time() + 86400))
            copies.append(copy)
        # The build's time, whatever the commit is now.
        with zipfile.ZipFile(ZIP) as archive:
            epoch = calendar.timegm(archive.infolist()[0].date_time + (0, 0, 0))
        again = os.path.join(self.work, "again.zip")
        make(again, copies, epoch)
        self.assertEqual(read(again), read(ZIP))

    def test_time_is_the_given_one_else_the_commit(self):
        out = os.path.join(self.work, "dated.zip")
        # 2023-06-01 12:34:56 UTC; a zip keeps even seconds only.
        make(out, [PROGRAM, HELP], 1685622896)
        with zipfile.ZipFile(out) as archive:
            for entry in archive.infolist():
                self.assertEqual(entry.date_time, (2023, 6, 1, 12, 34, 56))
        commit = subprocess.run(["git", "-C", SOURCE, "log", "-1", "--format=%ct"],
                                capture_output=True, text=True, check=True).stdout
        make(out, [PROGRAM, HELP])
        with zipfile.ZipFile(out) as archive:
            expected = time.gmtime(int(commit))[:6]
            expected = expected[:5] + (expected[5] // 2 * 2,)
            for entry in archive.infolist():
                self.assertEqual(entry.date_time, expected)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]] + sys.argv[5:], verbosity=2)
