#!/usr/bin/env python3
"""Makes the portable download: a zip of the Windows program and its help
file, which run from wherever they are unpacked and keep their settings
beside the program.

  portable_zip.py SOURCE_DIR OUT.zip FILE...

The same files give the same bytes: entries in the order given, each under
its own name with fixed permissions, and one time for all of them, that of
SOURCE_DATE_EPOCH or else of the commit SOURCE_DIR has checked out.
"""

import os
import subprocess
import sys
import time
import zipfile

# The earliest time a zip entry can carry.
ZIP_EPOCH = 315532800  # 1980-01-01 00:00:00 UTC


def build_time(source):
    if os.environ.get("SOURCE_DATE_EPOCH"):
        return int(os.environ["SOURCE_DATE_EPOCH"])
    done = subprocess.run(["git", "-C", source, "log", "-1", "--format=%ct"],
                          capture_output=True, text=True)
    if done.returncode != 0 or not done.stdout.strip():
        sys.exit(f"portable_zip.py: no SOURCE_DATE_EPOCH and no commit in {source}")
    return int(done.stdout)


def main(source, out, files):
    # A zip stores local time without a zone: the UTC time, rounded down to
    # its two-second steps.
    stamp = time.gmtime(max(build_time(source), ZIP_EPOCH))[:6]
    names = [os.path.basename(f) for f in files]
    if len(set(names)) != len(names):
        sys.exit("portable_zip.py: two files of one name")
    partial = out + ".part"
    with zipfile.ZipFile(partial, "w") as archive:
        for path, name in zip(files, names):
            entry = zipfile.ZipInfo(name, date_time=stamp)
            entry.create_system = 3  # Unix, so that the permissions below count
            mode = 0o755 if name.endswith(".exe") else 0o644
            entry.external_attr = (0o100000 | mode) << 16
            entry.compress_type = zipfile.ZIP_DEFLATED
            with open(path, "rb") as f:
                archive.writestr(entry, f.read(), compresslevel=9)
    os.replace(partial, out)


if __name__ == "__main__":
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2], sys.argv[3:])
