#!/usr/bin/env python3
"""Makes the programs' pictures at build time from their sources.

  pictures.py qr [--size N] TEXT OUT.bmp|OUT.png...
      The N x N (210 x 210) black-and-white QR picture of TEXT (level M,
      8-bit text, case kept), drawn by the qrencode command: whole-pixel
      modules as large as fit with a quiet zone of up to four modules,
      centred; as a 24-bit uncompressed bitmap (Windows) or a PNG (Qt).
      Exits 1 for an empty text, one too long for any QR code, or a symbol
      wider than the picture.
  pictures.py icon SVG OUT.ico
      The Windows program icon: the drawing SVG rendered at 32 x 32 and
      reduced to 16 colours for old shells, then rendered at every size
      Windows asks for (16 to 256 pixels) in full colour.
  pictures.py hicolor SVG OUTDIR
      The drawing at the same sizes for the desktop's icon theme, as
      OUTDIR/N.png.
  pictures.py pngs SVG OUTDIR
      The drawing at 32 pixels beside it, as the About box and the site take
      it from the sources: OUTDIR/NAME.png (NAME is the drawing's). The other
      sizes are drawn by the builds that use them.
"""

import os
import subprocess
import sys
import tempfile

SIZE = 210


# ImageMagick copies its input's file times into a PNG's date chunks; the
# pictures would differ with the checkout's times.
NO_DATES = ["-define", "png:exclude-chunks=date,time"]


def run(*args):
    if args[0] == "convert":
        args = args[:-1] + tuple(NO_DATES) + args[-1:]
    subprocess.run(args, check=True)


def qr(args):
    size = SIZE
    if args[:1] == ["--size"]:
        size, args = int(args[1]), args[2:]
    url, outputs = args[0], args[1:]
    if not url or size <= 0:
        refuse(f"no QR picture of {url!r} at {size} pixels")
    encoded = subprocess.run(["qrencode", "-l", "M", "-8", "-m", "0", "-t", "ASCII", url],
                             capture_output=True, text=True)
    if encoded.returncode != 0:
        refuse(f"{url[:40]!r}… does not fit a QR code: {encoded.stderr.strip()}")
    modules = len([line for line in encoded.stdout.splitlines() if line])
    quiet = 4
    while quiet > 0 and modules + 2 * quiet > size:
        quiet -= 1
    scale = size // (modules + 2 * quiet)
    if scale < 1:
        refuse(f"{url!r} needs {modules} modules: more than {size} pixels")
    with tempfile.TemporaryDirectory() as work:
        code = os.path.join(work, "code.png")
        run("qrencode", "-l", "M", "-8", "-m", "0", "-s", str(scale), "-o", code, url)
        common = ["convert", code, "-background", "white", "-gravity", "center",
                  "-extent", f"{size}x{size}", "-threshold", "50%", "-type", "TrueColor"]
        for out in outputs:
            if out.endswith(".bmp"):
                run(*common, f"BMP3:{out}")
            else:
                run(*common, "-define", "png:color-type=2", f"PNG24:{out}")


def refuse(message):
    print(message, file=sys.stderr)
    sys.exit(1)


# Small list, menu, large and extra-large icons at 100 to 200 % scale, and
# the theme's usual sizes on Linux.
ICON_SIZES = (16, 24, 32, 48, 64, 128, 256)


def render(svg, size, out):
    # Each size drawn from the vector source, not scaled from another picture.
    run("rsvg-convert", "--width", str(size), "--height", str(size), "--format", "png",
        "--output", out, svg)


def icon(svg, out):
    with tempfile.TemporaryDirectory() as work:
        def path(name):
            return os.path.join(work, name)
        for size in ICON_SIZES:
            render(svg, size, path(f"{size}.png"))
        # The 16-colour picture is the 32-pixel one, its edge made opaque or
        # clear (the old shells' mask has no shades) and its colours picked
        # without dithering, which scatters dots over so few pixels.
        run("convert", path("32.png"), "-channel", "A", "-threshold", "50%", "+channel",
            "+dither", "-colors", "16", f"PNG8:{path('16c.png')}")
        # The small sizes as bitmaps, the ones from 48 pixels up as PNG, as
        # Windows reads them since Vista: a 128-pixel bitmap alone would add
        # 64 KB to the program.
        small = [size for size in ICON_SIZES if size < 48]
        large = [size for size in ICON_SIZES if size >= 48]
        raw = [arg for size in large for arg in ("-r", path(f"{size}.png"))]
        run("icotool", "-c", "-o", out, "-b", "4", path("16c.png"), "-b", "32",
            *(path(f"{size}.png") for size in small), *raw)


def hicolor(svg, outdir):
    os.makedirs(outdir, exist_ok=True)
    for size in ICON_SIZES:
        render(svg, size, os.path.join(outdir, f"{size}.png"))


def pngs(svg, outdir):
    name = os.path.splitext(os.path.basename(svg))[0]
    render(svg, 32, os.path.join(outdir, f"{name}.png"))


if __name__ == "__main__":
    if sys.argv[1] == "qr":
        qr(sys.argv[2:])
    elif sys.argv[1] == "icon":
        icon(*sys.argv[2:])
    elif sys.argv[1] == "hicolor":
        hicolor(*sys.argv[2:])
    elif sys.argv[1] == "pngs":
        pngs(*sys.argv[2:])
    else:
        sys.exit(__doc__)
