"""Writes a drawn picture as the smallest PNG that stays clean.

The picture scripts hand every picture they draw to `write`. It tries pngquant at a few palette
sizes, without dithering (dithering spreads noise over flat fills and costs bytes), and keeps a
palette picture only when it stays within MAX_ERROR and MEAN_ERROR of the drawn one; otherwise
the picture is written in true colour. Most skin pictures have fewer than 256 colours and come out
as palettes without any change; soft gradients (the default banner) stay in true colour, and
anti-aliased text keeps its edges within a few levels.

Errors are measured on premultiplied RGBA, as the pictures are blended on screen: a fully
transparent pixel is the same whatever colour it carries.

The result depends on pngquant's version; the committed pictures were made with Debian 12's
pngquant 2.17 (Debian: pngquant).
"""
import io
import subprocess
import sys

from PIL import Image, ImageChops, ImageStat

MAX_ERROR = 4        # largest difference in one channel of one pixel, in levels of 255
MEAN_ERROR = 0.05    # mean difference over every channel of every pixel, in levels of 255
PALETTE_SIZES = (16, 32, 64, 128, 256)


def _png(image):
    out = io.BytesIO()
    image.save(out, "PNG", optimize=True)
    return out.getvalue()


def _premultiplied(image):
    rgba = image.convert("RGBA").convert("RGBa")
    return Image.frombytes("RGBA", rgba.size, rgba.tobytes())


def error(drawn, written):
    """(largest, mean) difference of two pictures of one size, in levels of 255."""
    diff = ImageChops.difference(_premultiplied(drawn), _premultiplied(written))
    largest = max(high for _, high in diff.getextrema())
    return largest, sum(ImageStat.Stat(diff).mean) / len(diff.getbands())


def _quantised(png, colours):
    try:
        run = subprocess.run(["pngquant", "--nofs", "--speed", "1", "--strip", str(colours), "-"],
                             input=png, capture_output=True, check=True)
    except FileNotFoundError:
        sys.exit("pngquant is not installed (Debian: pngquant)")
    return run.stdout


def write(image, path):
    """Writes `image` to `path`; returns what was written ("true colour" or "palette of N") with its
    largest and mean error against `image`."""
    true_colour = _png(image)
    best, choice, best_error = true_colour, "true colour", (0, 0.0)
    for colours in PALETTE_SIZES:
        data = _quantised(true_colour, colours)
        palette = Image.open(io.BytesIO(data))
        palette.load()
        largest, mean = error(image, palette)
        if largest > MAX_ERROR or mean > MEAN_ERROR:
            continue
        # The same pixels through Pillow's encoder are at times smaller than pngquant's own.
        data = min(data, _png(palette), key=len)
        if len(data) < len(best):
            used = len(palette.getcolors(256))
            best, choice, best_error = data, "palette of %d" % used, (largest, mean)
    with open(path, "wb") as f:
        f.write(best)
    return choice, best_error[0], best_error[1]
