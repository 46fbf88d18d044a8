#!/usr/bin/env python3
"""Makes the program's pictures at build time from their sources.

  pictures.py qr URL OUT.bmp [OUT.png]
      The 210 x 210 black-and-white QR picture of URL (level M, 8-bit text):
      whole-pixel modules as large as fit with a quiet zone of up to four
      modules, centred; a 24-bit uncompressed bitmap, and the same as PNG.
  pictures.py icon PNG32 OUT.ico
      The program icon from the 32 x 32 picture: 32 x 32 in 16 colours for
      old shells, then 16, 32, 64 and 256 pixels in full colour (the larger
      ones scaled by whole pixels, as the picture is pixel art).
"""

import os
import subprocess
import sys
import tempfile

SIZE = 210


def run(*args):
    subprocess.run(args, check=True)


def qr(url, bmp, png=None):
    art = subprocess.run(["qrencode", "-l", "M", "-8", "-m", "0", "-t", "ASCII", url],
                         check=True, capture_output=True, text=True).stdout
    modules = len([line for line in art.splitlines() if line])
    quiet = 4
    while quiet > 0 and modules + 2 * quiet > SIZE:
        quiet -= 1
    scale = SIZE // (modules + 2 * quiet)
    if scale < 1:
        sys.exit(f"{url!r} needs {modules} modules: more than {SIZE} pixels")
    with tempfile.TemporaryDirectory() as work:
        code = os.path.join(work, "code.png")
        run("qrencode", "-l", "M", "-8", "-m", "0", "-s", str(scale), "-o", code, url)
        common = ["convert", code, "-background", "white", "-gravity", "center",
                  "-extent", f"{SIZE}x{SIZE}", "-threshold", "50%", "-type", "TrueColor"]
        run(*common, f"BMP3:{bmp}")
        if png:
            run(*common, "-define", "png:color-type=2", f"PNG24:{png}")


def icon(source, out):
    with tempfile.TemporaryDirectory() as work:
        def path(name):
            return os.path.join(work, name)
        run("convert", source, "-background", "none", "-colors", "16", f"PNG8:{path('16c.png')}")
        run("convert", source, "-resize", "16x16", f"PNG32:{path('16.png')}")
        run("convert", source, f"PNG32:{path('32.png')}")
        for size in (64, 256):
            run("convert", source, "-filter", "point", "-resize", f"{size}x{size}",
                f"PNG32:{path(f'{size}.png')}")
        run("icotool", "-c", "-o", out, "-b", "4", path("16c.png"), "-b", "32", path("16.png"),
            path("32.png"), path("64.png"), "-r", path("256.png"))


if __name__ == "__main__":
    if sys.argv[1] == "qr":
        qr(*sys.argv[2:])
    elif sys.argv[1] == "icon":
        icon(*sys.argv[2:])
    else:
        sys.exit(__doc__)
