#!/usr/bin/env python3
"""Draws the three promotional banners the demo's maker site serves (650 x 290), in the style of
the skin's default banner: the light brand gradient, soft discs, white file cards and one badge
in the brand colour. The PNGs are committed in tests/harness/demo-banners, so the demo needs
neither this script nor Pillow.

Run by hand when the design changes:

    /usr/bin/python3 scripts/make_demo_banners.py

Needs Pillow (Debian: python3-pil).
"""
import os
import sys

from PIL import Image, ImageDraw, ImageFilter

import make_skin_images as skin

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "harness", "demo-banners")
W, H = 650, 290


def background(accent):
    c = skin.Canvas(W, H, scale=skin.BANNER_SCALE, background=(0xF3, 0xF4, 0xFE, 255))
    s = c.scale
    c.paint(skin.diagonal_gradient(c.image.size, (0xF6, 0xF7, 0xFF), (0xE4, 0xE8, 0xFD)),
            Image.new("L", c.image.size, 255))
    for x, y, r, colour, alpha in ((560, 230, 200, accent, 0.16), (60, 40, 160, skin.WHITE, 0.6)):
        m = c.mask()
        ImageDraw.Draw(m).ellipse(((x - r) * s, (y - r) * s, (x + r) * s, (y + r) * s), fill=255)
        c.paint(colour, m.filter(ImageFilter.GaussianBlur(20 * s)), alpha)
    return c


def place_card(c, kind, x, y, angle, width=96, height=122):
    """A file card of the default banner, larger, centred on (x, y) and turned by `angle`."""
    s = c.scale
    card = skin.file_card(kind, 66, 84, s)
    card = card.resize((round(card.width * width / 66), round(card.height * height / 84)), Image.LANCZOS)
    if angle:
        card = card.rotate(angle, resample=Image.BICUBIC, expand=True)
    layer = Image.new("RGBA", c.image.size, (0, 0, 0, 0))
    layer.paste(card, (round(x * s - card.width / 2), round(y * s - card.height / 2)), card)
    c.image = Image.alpha_composite(c.image, layer)


def badge(c, x, y, radius, colour, glyph):
    """A round badge with a white glyph: a tick, an arrow down or a shield's tick."""
    s = c.scale
    skin.soft_shadow(c, (x - radius, y - radius, x + radius, y + radius), radius, 8, 0.25, offset=(0, 6))
    m = c.mask()
    ImageDraw.Draw(m).ellipse(((x - radius) * s, (y - radius) * s, (x + radius) * s, (y + radius) * s), fill=255)
    c.paint(colour, m)
    k = radius / 24
    if glyph == "tick":
        c.lines(skin.WHITE, [(x - 10 * k, y), (x - 3 * k, y + 8 * k), (x + 11 * k, y - 8 * k)], 4.5 * k)
    elif glyph == "arrow":
        c.lines(skin.WHITE, [(x, y - 11 * k), (x, y + 8 * k)], 4.5 * k)
        c.lines(skin.WHITE, [(x - 8 * k, y + 1 * k), (x, y + 9 * k), (x + 8 * k, y + 1 * k)], 4.5 * k)
    else:  # shield
        m = c.mask()
        ImageDraw.Draw(m).polygon([((x - 11 * k) * s, (y - 11 * k) * s), (x * s, (y - 15 * k) * s),
                                   ((x + 11 * k) * s, (y - 11 * k) * s), ((x + 10 * k) * s, (y + 3 * k) * s),
                                   (x * s, (y + 14 * k) * s), ((x - 10 * k) * s, (y + 3 * k) * s)], fill=255)
        c.paint(skin.WHITE, m)
        c.lines(colour, [(x - 5 * k, y - 1 * k), (x - 1 * k, y + 4 * k), (x + 6 * k, y - 5 * k)], 3 * k)


def save(c, name):
    image = c.image.reduce(c.scale).convert("RGB")
    path = os.path.join(OUT, name)
    image.save(path, optimize=True)
    print("%-12s %d x %d %6d bytes" % (name, image.width, image.height, os.path.getsize(path)))


def main():
    os.makedirs(OUT, exist_ok=True)
    # Photos back: a photo card and its recovered copy.
    c = background((0x1F, 0xB5, 0xA4))
    place_card(c, "photo", 250, 150, 8)
    place_card(c, "photo", 350, 140, -6)
    badge(c, 420, 200, 30, (0x1F, 0xB5, 0xA4), "tick")
    for x, y, size, colour in ((170, 70, 7, (0xF6, 0xB7, 0x3C)), (480, 80, 6, skin.BRAND), (150, 210, 4, skin.BRAND)):
        skin.sparkle(c, x, y, size, colour, 0.8)
    save(c, "banner1.png")
    # Documents: a stack of documents and the arrow of the download.
    c = background(skin.BRAND)
    for i, angle in enumerate((-10, -3, 4)):
        place_card(c, "document", 270 + i * 34, 145 - i * 6, angle)
    badge(c, 430, 195, 30, skin.BRAND, "arrow")
    for x, y, size, colour in ((190, 60, 6, skin.BRAND), (500, 70, 7, (0xF6, 0xB7, 0x3C)), (520, 200, 4, skin.BRAND)):
        skin.sparkle(c, x, y, size, colour, 0.8)
    save(c, "banner2.png")
    # Videos kept safe: a video card under a shield.
    c = background((0xF2, 0x6B, 0x4B))
    place_card(c, "video", 300, 145, -5)
    badge(c, 390, 190, 34, (0xF2, 0x6B, 0x4B), "shield")
    for x, y, size, colour in ((200, 80, 7, skin.BRAND), (470, 60, 6, (0x1F, 0xB5, 0xA4)), (180, 220, 4, skin.BRAND)):
        skin.sparkle(c, x, y, size, colour, 0.8)
    save(c, "banner3.png")
    return 0


if __name__ == "__main__":
    sys.exit(main())
