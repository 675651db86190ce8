#!/usr/bin/python3
"""Draw every picture of Tovalin's <App>/imgs/ folder.

Run from anywhere:  /usr/bin/python3 tools/art/draw.py [output folder]
The default output folder is data/imgs/ of this repository. The pictures are
committed; the build does not run this script.

Needs Debian's python3-pil and fonts-dejavu-core. The output is the same on
every run (no randomness, no time stamps in the files).
"""

import math
import os
import sys

from PIL import Image, ImageChops, ImageDraw, ImageFont

# Shapes are drawn this many times larger and scaled down, which gives smooth
# edges; small text is drawn afterwards at the final size, where it is crisper.
SS = 4

FONT_DIR = "/usr/share/fonts/truetype/dejavu"
FONT_REGULAR = os.path.join(FONT_DIR, "DejaVuSans.ttf")
FONT_BOLD = os.path.join(FONT_DIR, "DejaVuSans-Bold.ttf")

# Palette: calm teal and blue on a very light page.
PAGE = (244, 248, 250)        # page body; buttons and icons sit on it
PAGE_STRIP = (226, 238, 242)  # header strip behind the page title
LINE = (186, 212, 219)        # hairlines, card borders
TEAL = (42, 127, 142)
TEAL_DARK = (27, 90, 103)
TEAL_LIGHT = (108, 184, 189)
BLUE = (52, 104, 160)
NAVY = (28, 50, 63)
WHITE = (255, 255, 255)
PANEL = (232, 242, 245)       # help panel body
CARD_TOP = (253, 254, 254)
CARD_BOTTOM = (224, 238, 242)

JPEG_OPTIONS = dict(quality=92, subsampling=0, optimize=False)


# ----------------------------------------------------------------- helpers

def font(size, bold=True):
    return ImageFont.truetype(FONT_BOLD if bold else FONT_REGULAR, size)


def mix(c1, c2, t):
    return tuple(round(a + (b - a) * t) for a, b in zip(c1, c2))


def big(w, h, fill=PAGE, mode="RGB"):
    """A drawing surface SS times the final size."""
    return Image.new(mode, (w * SS, h * SS), fill)


def small(img):
    """Scale a big surface down to its final size."""
    return img.resize((img.width // SS, img.height // SS), Image.LANCZOS)


def s(v):
    return round(v * SS)


def sbox(box):
    return tuple(s(v) for v in box)


def vgradient(size, top, bottom, stops=None):
    """A vertical gradient image; stops is an optional list of (t, colour)."""
    w, h = size
    stops = stops or [(0.0, top), (1.0, bottom)]
    grad = Image.new("RGB", (1, h))
    for y in range(h):
        t = y / max(h - 1, 1)
        for (t0, c0), (t1, c1) in zip(stops, stops[1:]):
            if t0 <= t <= t1:
                grad.putpixel((0, y), mix(c0, c1, (t - t0) / max(t1 - t0, 1e-9)))
                break
    return grad.resize((w, h))


def hgradient(size, left, right):
    w, h = size
    ramp = Image.new("RGB", (w, 1))
    for x in range(w):
        ramp.putpixel((x, 0), mix(left, right, x / max(w - 1, 1)))
    return ramp.resize((w, h))


def dgradient(size, c1, c2):
    """A diagonal gradient from the top left (c1) to the bottom right (c2)."""
    # The mean of a horizontal and a vertical ramp is a ramp along x + y.
    return Image.blend(hgradient(size, c1, c2), vgradient(size, c1, c2), 0.5)


def rounded_mask(size, box, radius):
    mask = Image.new("L", size, 0)
    ImageDraw.Draw(mask).rounded_rectangle(box, radius=radius, fill=255)
    return mask


def fill_rounded(img, box, radius, paint):
    """Fill a rounded rectangle of a big surface with a colour or an image."""
    box = sbox(box)
    w, h = box[2] - box[0], box[3] - box[1]
    if isinstance(paint, tuple):
        paint = Image.new(img.mode, (w, h), paint)
    elif paint.mode != img.mode:
        paint = paint.convert(img.mode)
    mask = rounded_mask((w, h), (0, 0, w - 1, h - 1), s(radius))
    img.paste(paint.resize((w, h)), box[:2], mask)


def outline_rounded(img, box, radius, colour, width=1.0):
    d = ImageDraw.Draw(img)
    d.rounded_rectangle(sbox(box), radius=s(radius), outline=colour, width=max(1, s(width)))


def text_size(draw, text, fnt):
    l, t, r, b = draw.textbbox((0, 0), text, font=fnt)
    return r - l, b - t, l, t


def cap_height(fnt):
    d = ImageDraw.Draw(Image.new("RGB", (1, 1)))
    return d.textbbox((0, 0), "H", font=fnt, anchor="ls")[1] * -1


def draw_text_centered(img, box, text, fnt, fill, dy=0):
    """Centre text in box (final-size coordinates) on a final-size image; the
    capital letters are centred vertically, so labels share one baseline."""
    d = ImageDraw.Draw(img)
    w = d.textlength(text, font=fnt)
    x = box[0] + (box[2] - box[0] - w) / 2
    y = (box[1] + box[3]) / 2 + cap_height(fnt) / 2 + dy
    d.text((round(x), round(y)), text, font=fnt, fill=fill, anchor="ls")


def fit_font(text, max_w, size, bold=True, min_size=9):
    d = ImageDraw.Draw(Image.new("RGB", (1, 1)))
    while size > min_size and text_size(d, text, font(size, bold))[0] > max_w:
        size -= 1
    return font(size, bold)


def gradient_text(img, xy, text, fnt, top, bottom):
    """Paint text with a vertical gradient (works on RGB and RGBA surfaces)."""
    xy = (round(xy[0]), round(xy[1]))
    d = ImageDraw.Draw(img)
    l, t, r, b = d.textbbox(xy, text, font=fnt)
    mask = Image.new("L", img.size, 0)
    ImageDraw.Draw(mask).text(xy, text, font=fnt, fill=255)
    paint = vgradient((img.width, b - t + 2), top, bottom)
    layer = Image.new("RGB", img.size, top)
    layer.paste(paint, (0, t))
    if img.mode == "RGBA":
        layer = layer.convert("RGBA")
    img.paste(layer, (0, 0), mask)


def save_jpg(img, out, name):
    img.convert("RGB").save(os.path.join(out, name), "JPEG", **JPEG_OPTIONS)


def save_png(img, out, name):
    img.save(os.path.join(out, name), "PNG", optimize=False)


# ----------------------------------------------------------- brand mark

def draw_mark(img, x, y, size, on_dark=False):
    """The Tovalin mark on a big surface: a tile with three fanned pages and a
    small plus badge (the site grows by new pages). x, y, size in final pixels."""
    img_mode = img.mode
    tile = Image.new("RGBA", (s(size), s(size)), (0, 0, 0, 0))
    # Rounded tile with a diagonal teal-to-blue gradient.
    grad = dgradient((s(size), s(size)), (58, 160, 166) if not on_dark else (90, 190, 190),
                     BLUE if not on_dark else (70, 130, 190)).convert("RGBA")
    mask = rounded_mask(tile.size, (0, 0, s(size) - 1, s(size) - 1), s(size * 0.22))
    tile.paste(grad, (0, 0), mask)
    d = ImageDraw.Draw(tile, "RGBA")
    u = size / 100.0  # design unit

    def page(px, py, alpha):
        box = (s(px * u), s(py * u), s((px + 38) * u), s((py + 50) * u))
        d.rounded_rectangle(box, radius=s(5 * u), fill=(255, 255, 255, alpha))
        return box

    page(40, 18, 110)
    page(31, 26, 170)
    front = page(22, 34, 255)
    # Text lines on the front page.
    for i, frac in enumerate((0.75, 0.9, 0.6, 0.8)):
        ly = front[1] + s((10 + i * 8.5) * u)
        d.rounded_rectangle((front[0] + s(6 * u), ly,
                             front[0] + s((6 + 26 * frac) * u), ly + s(3.2 * u)),
                            radius=s(1.6 * u), fill=TEAL + (255,))
    # Plus badge.
    cx, cy, r = 72 * u, 72 * u, 15 * u
    d.ellipse((s(cx - r), s(cy - r), s(cx + r), s(cy + r)), fill=(255, 255, 255, 255))
    r2 = 11.5 * u
    d.ellipse((s(cx - r2), s(cy - r2), s(cx + r2), s(cy + r2)), fill=(242, 165, 65, 255))
    arm, thick = 6.5 * u, 1.8 * u
    d.rectangle((s(cx - arm), s(cy - thick), s(cx + arm), s(cy + thick)), fill=WHITE + (255,))
    d.rectangle((s(cx - thick), s(cy - arm), s(cx + thick), s(cy + arm)), fill=WHITE + (255,))
    if img_mode == "RGBA":
        img.alpha_composite(tile, (s(x), s(y)))
    else:
        img.paste(tile, (s(x), s(y)), tile)


# -------------------------------------------------------------- backgrounds

def page_background(w, h, variant="main"):
    """Light page: a header strip for the title, a calm body, soft waves at
    the very bottom (below the Back/Next row)."""
    img = big(w, h, PAGE)
    d = ImageDraw.Draw(img, "RGBA")
    # Header strip behind the page title (title labels sit at the top left).
    img.paste(vgradient((s(w), s(24)), (232, 242, 245), PAGE_STRIP), (0, 0))
    d.rectangle((0, s(24), s(w), s(26)), fill=TEAL_LIGHT + (255,))
    d.rectangle((0, s(26), s(w), s(27)), fill=(214, 232, 236, 255))
    # A faint ring top right, well away from text.
    cx, cy = w - 40, 70
    for r, a in ((120, 10), (90, 8)):
        d.ellipse(sbox((cx - r, cy - r, cx + r, cy + r)), outline=TEAL + (a + 6,), width=s(2))
    # Soft waves along the bottom edge.
    for (amp, base, colour) in ((10, h - 36, (222, 236, 240, 255)),
                                (8, h - 22, (206, 227, 233, 255)),
                                (6, h - 10, (186, 215, 222, 255))):
        pts = []
        for i in range(0, 61):
            x = w * i / 60
            y = base - amp * math.sin(i / 60 * 3.14159 * 2 + base / 17)
            pts.append((s(x), s(y)))
        pts += [(s(w), s(h)), (0, s(h))]
        d.polygon(pts, fill=colour)
    if variant == "load":
        # A small "or" disc in the gap between the two option cards.
        cx, cy, r = 300, 184, 17
        d.ellipse(sbox((cx - r, cy - r, cx + r, cy + r)), fill=WHITE + (255,),
                  outline=LINE + (255,), width=s(1.2))
    out = small(img)
    if variant == "load":
        draw_text_centered(out, (300 - 17, 184 - 17, 300 + 17, 184 + 17), "or",
                           font(13), TEAL)
    return out


def help_panel_background(w, h):
    img = big(w, h, PANEL)
    img.paste(vgradient((s(w), s(h)), PANEL, PANEL,
                        [(0.0, (214, 234, 238)), (0.18, PANEL), (1.0, PANEL)]), (0, 0))
    d = ImageDraw.Draw(img, "RGBA")
    d.rectangle((0, 0, s(3), s(h)), fill=TEAL + (255,))
    d.rectangle((s(3), 0, s(4), s(h)), fill=LINE + (255,))
    # Soft question mark watermark at the bottom, below the Close button.
    out = small(img)
    ImageDraw.Draw(out).text((w - 58, h - 70), "?", font=font(64), fill=mix(PANEL, TEAL, 0.12))
    return out


def splash(w, h):
    strip = 70  # light band at the bottom for the version label
    top_h = h - strip
    img = big(w, h, PAGE)
    img.paste(dgradient((s(w), s(top_h)), (24, 96, 110), (44, 92, 150)), (0, 0))
    d = ImageDraw.Draw(img, "RGBA")
    for (cx, cy, r, a) in ((w - 30, 20, 150, 20), (w - 60, top_h + 40, 110, 16),
                           (40, -40, 90, 12)):
        d.ellipse(sbox((cx - r, cy - r, cx + r, cy + r)), fill=(255, 255, 255, a))
    d.rectangle((0, s(top_h), s(w), s(top_h + 3)), fill=TEAL_LIGHT + (255,))
    draw_mark(img, 34, 62, 84, on_dark=True)
    out = small(img)
    od = ImageDraw.Draw(out)
    od.text((134, 52), "Tovalin", font=font(60), fill=WHITE)
    od.text((138, 128), "Grow your website for the search engines",
            font=font(13, bold=False), fill=(214, 236, 240))
    od.text((20, top_h + 14), "Starting up\u2026", font=font(12, bold=False), fill=TEAL_DARK)
    return out


def report_background():
    """Tiles across the top of a report page and fades into its colour."""
    w, h = 16, 420
    return vgradient((w, h), None, None,
                     [(0.0, (196, 224, 230)), (0.45, (226, 239, 243)), (1.0, PAGE)])


# ------------------------------------------------------------------ buttons

STYLES = {
    # name: (top, bottom, border, text)
    "primary": ((58, 152, 165), (30, 108, 122), (22, 86, 98), WHITE),
    "secondary": ((255, 255, 255), (226, 238, 242), (150, 190, 200), TEAL_DARK),
}


def icon(d, kind, cx, cy, colour, scale=1.0):
    """Small glyphs drawn on a final-size image."""
    k = scale
    if kind == "pause":
        d.rectangle((cx - 5 * k, cy - 6 * k, cx - 2 * k, cy + 6 * k), fill=colour)
        d.rectangle((cx + 2 * k, cy - 6 * k, cx + 5 * k, cy + 6 * k), fill=colour)
    elif kind == "play":
        d.polygon([(cx - 4 * k, cy - 6 * k), (cx + 6 * k, cy), (cx - 4 * k, cy + 6 * k)], fill=colour)
    elif kind == "cross":
        w = max(2, round(2 * k))
        d.line((cx - 5 * k, cy - 5 * k, cx + 5 * k, cy + 5 * k), fill=colour, width=w)
        d.line((cx - 5 * k, cy + 5 * k, cx + 5 * k, cy - 5 * k), fill=colour, width=w)
    elif kind == "tick":
        w = max(2, round(2.2 * k))
        d.line((cx - 6 * k, cy, cx - 2 * k, cy + 4 * k, cx + 6 * k, cy - 5 * k),
               fill=colour, width=w, joint="curve")
    elif kind == "doc":
        d.rectangle((cx - 5 * k, cy - 7 * k, cx + 5 * k, cy + 7 * k), outline=colour, width=max(1, round(1.6 * k)))
        for i in range(3):
            y = cy - 3 * k + i * 3 * k
            d.line((cx - 2.5 * k, y, cx + 2.5 * k, y), fill=colour, width=1)
    elif kind == "plus":
        w = max(2, round(2 * k))
        d.line((cx - 5 * k, cy, cx + 5 * k, cy), fill=colour, width=w)
        d.line((cx, cy - 5 * k, cx, cy + 5 * k), fill=colour, width=w)
    elif kind == "folder":
        d.polygon([(cx - 7 * k, cy - 5 * k), (cx - 2 * k, cy - 5 * k), (cx, cy - 3 * k),
                   (cx + 7 * k, cy - 3 * k), (cx + 7 * k, cy + 6 * k), (cx - 7 * k, cy + 6 * k)],
                  outline=colour, fill=None, width=max(1, round(1.6 * k)))
    elif kind == "expand":
        w = max(2, round(2 * k))
        for sx, sy in ((-1, -1), (1, -1), (-1, 1), (1, 1)):
            x0, y0 = cx + sx * 2 * k, cy + sy * 2 * k
            x1, y1 = cx + sx * 7 * k, cy + sy * 7 * k
            d.line((x0, y0, x1, y1), fill=colour, width=w)
            d.line((x1, y1, x1 - sx * 4 * k, y1), fill=colour, width=w)
            d.line((x1, y1, x1, y1 - sy * 4 * k), fill=colour, width=w)


def button(w, h, label, style="primary", glyph=None, corner=PAGE, radius=7, size=13):
    top, bottom, border, ink = STYLES[style]
    img = big(w, h, corner)
    fill_rounded(img, (0, 0, w, h), radius, vgradient((s(w), s(h)), top, bottom))
    outline_rounded(img, (0, 0, w - 0.25, h - 0.25), radius, border, 1)
    # A highlight line under the top edge.
    d = ImageDraw.Draw(img, "RGBA")
    d.line((s(radius), s(1.5), s(w - radius), s(1.5)), fill=(255, 255, 255, 90), width=s(1))
    out = small(img)
    od = ImageDraw.Draw(out)
    gw = 16 if glyph else 0
    fnt = fit_font(label, w - 12 - gw, size)
    tw = od.textlength(label, font=fnt)
    x = (w - tw - gw) / 2
    if glyph:
        icon(od, glyph, x + 6, h / 2, ink, 0.85)
    od.text((round(x + gw), round(h / 2 + cap_height(fnt) / 2)), label, font=fnt, fill=ink,
            anchor="ls")
    return out


def help_icon(size=25, corner=PAGE):
    img = big(size, size, corner)
    d = ImageDraw.Draw(img)
    d.ellipse(sbox((0.5, 0.5, size - 0.5, size - 0.5)), fill=(22, 86, 98))
    m = Image.new("L", img.size, 0)
    ImageDraw.Draw(m).ellipse(sbox((1.5, 1.5, size - 1.5, size - 1.5)), fill=255)
    img.paste(vgradient(img.size, (70, 165, 176), (30, 110, 124)), (0, 0), m)
    out = small(img)
    draw_text_centered(out, (0, 0, size, size), "?", font(16), WHITE, dy=0)
    return out


def big_go_button(w, h):
    img = big(w, h, PAGE)
    # Soft shadow under the card.
    d = ImageDraw.Draw(img, "RGBA")
    d.rounded_rectangle(sbox((3, 5, w - 1, h - 1)), radius=s(16), fill=(27, 90, 103, 40))
    fill_rounded(img, (0, 0, w - 3, h - 4), 16, dgradient((s(w), s(h)), (52, 158, 166), BLUE))
    d = ImageDraw.Draw(img, "RGBA")
    for (cx, cy, r, a) in ((w - 40, 20, 80, 22), (30, h, 60, 16)):
        circle = Image.new("L", img.size, 0)
        ImageDraw.Draw(circle).ellipse(sbox((cx - r, cy - r, cx + r, cy + r)), fill=a)
        clip = rounded_mask(img.size, sbox((0, 0, w - 3, h - 4)), s(16))
        img.paste(WHITE, (0, 0), ImageChops.multiply(circle, clip))
    # Play disc.
    cx, cy, r = 62, (h - 4) / 2, 36
    d.ellipse(sbox((cx - r, cy - r, cx + r, cy + r)), fill=(255, 255, 255, 235))
    d.polygon([(s(cx - 11), s(cy - 17)), (s(cx + 19), s(cy)), (s(cx - 11), s(cy + 17))],
              fill=TEAL + (255,))
    out = small(img)
    od = ImageDraw.Draw(out)
    od.text((112, 48), "Expand", font=font(30), fill=WHITE)
    od.text((113, 84), "my site now", font=font(18), fill=(225, 244, 246))
    od.text((113, 116), "Click to start the run", font=font(11, bold=False), fill=(205, 232, 238))
    return out


# --------------------------------------------------------------- the marks

def checkbox(done, size=22):
    img = big(size, size, PAGE)
    if done:
        fill_rounded(img, (1, 1, size - 1, size - 1), 4, vgradient(img.size, (58, 152, 165), (30, 108, 122)))
        out = small(img)
        d = ImageDraw.Draw(out)
        icon(d, "tick", size / 2, size / 2 + 0.5, WHITE, 0.95)
        return out
    fill_rounded(img, (1, 1, size - 1, size - 1), 4, WHITE)
    outline_rounded(img, (1, 1, size - 1, size - 1), 4, (130, 170, 180), 1.5)
    return small(img)


# ------------------------------------------------------------- menu bands

def band_gradient(h):
    return vgradient((1, h), CARD_TOP, CARD_BOTTOM)


def menu_band(w, h, kind):
    img = big(w, h, PAGE)
    fill_rounded(img, (0, 0, w, h), 10, vgradient((s(w), s(h)), CARD_TOP, CARD_BOTTOM))
    outline_rounded(img, (0, 0, w - 0.25, h - 0.25), 10, LINE, 1)
    # Teal accent along the left edge, clipped to the card.
    accent = Image.new("RGB", img.size, PAGE)
    accent.paste(vgradient((s(6), s(h)), TEAL_LIGHT, TEAL), (0, 0))
    mask = Image.new("L", img.size, 0)
    ImageDraw.Draw(mask).rectangle((0, 0, s(6), s(h)), fill=255)
    clip = rounded_mask(img.size, (0, 0, s(w) - 1, s(h) - 1), s(10))
    img.paste(accent, (0, 0), ImageChops.multiply(mask, clip))
    d = ImageDraw.Draw(img, "RGBA")
    cx, cy, r = 52, h / 2, 26
    d.ellipse(sbox((cx - r, cy - r, cx + r, cy + r)), fill=TEAL + (255,))
    m = Image.new("L", img.size, 0)
    ImageDraw.Draw(m).ellipse(sbox((cx - r + 1, cy - r + 1, cx + r - 1, cy + r - 1)), fill=255)
    img.paste(dgradient(img.size, (64, 168, 176), BLUE), (0, 0), m)
    if kind == "tovalin":
        # Start: the title picture beside it carries the name.
        d.polygon([(s(cx - 8), s(cy - 13)), (s(cx + 14), s(cy)), (s(cx - 8), s(cy + 13))],
                  fill=WHITE + (255,))
        return small(img)
    if kind == "contact":
        # Envelope.
        ex0, ey0, ex1, ey1 = cx - 14, cy - 10, cx + 14, cy + 10
        d.rounded_rectangle(sbox((ex0, ey0, ex1, ey1)), radius=s(2.5), fill=WHITE + (255,))
        d.line([(s(ex0 + 1), s(ey0 + 1.5)), (s(cx), s(cy + 2)), (s(ex1 - 1), s(ey0 + 1.5))],
               fill=TEAL + (255,), width=s(2.2), joint="curve")
        return small(img)
    out = small(img)
    draw_text_centered(out, (cx - r, cy - r, cx + r, cy + r), "?", font(32), WHITE, dy=1)
    return out


def title_image(w, h, bg_rows, mark_size, text_size_px, text_x, mark_x):
    """Mark (unless mark_size is 0) and the word "Tovalin" over a background
    given as a column of colours."""
    img = big(w, h, PAGE)
    img.paste(bg_rows.resize((s(w), s(h))), (0, 0))
    if mark_size:
        draw_mark(img, mark_x, (h - mark_size) / 2, mark_size)
    out = small(img)
    fnt = font(text_size_px)
    d = ImageDraw.Draw(out)
    tw, th, tl, tt = text_size(d, "Tovalin", fnt)
    gradient_text(out, (text_x - tl, (h - th) / 2 - tt), "Tovalin", fnt, TEAL, (30, 78, 120))
    return out


def option_card(w, h, kind):
    img = big(w, h, PAGE)
    d = ImageDraw.Draw(img, "RGBA")
    d.rounded_rectangle(sbox((2, 3, w, h)), radius=s(14), fill=(27, 90, 103, 30))
    fill_rounded(img, (0, 0, w - 2, h - 3), 14, vgradient((s(w), s(h)), CARD_TOP, CARD_BOTTOM))
    outline_rounded(img, (0, 0, w - 2.25, h - 3.25), 14, LINE, 1)
    d = ImageDraw.Draw(img, "RGBA")
    # Thin teal rule separating the label area from the picture.
    d.rounded_rectangle(sbox((w / 2 - 30, 118, w / 2 + 30, 121)), radius=s(1.5), fill=TEAL_LIGHT + (255,))
    cx, cy = (w - 2) / 2, 188
    # Disc behind the picture.
    d.ellipse(sbox((cx - 52, cy - 52, cx + 52, cy + 52)), fill=(210, 232, 237, 255))
    if kind == "create":
        # A new page with a plus badge.
        d.rounded_rectangle(sbox((cx - 24, cy - 32, cx + 24, cy + 32)), radius=s(5),
                            fill=WHITE + (255,), outline=TEAL + (255,), width=s(2))
        for i, frac in enumerate((0.8, 1.0, 0.65, 0.9, 0.5)):
            y = cy - 20 + i * 9
            d.rounded_rectangle(sbox((cx - 15, y, cx - 15 + 30 * frac, y + 3)), radius=s(1.5),
                                fill=TEAL_LIGHT + (255,))
        bx, by, r = cx + 24, cy + 26, 15
        d.ellipse(sbox((bx - r, by - r, bx + r, by + r)), fill=(242, 165, 65, 255),
                  outline=WHITE + (255,), width=s(2.5))
        d.rectangle(sbox((bx - 7, by - 1.6, bx + 7, by + 1.6)), fill=WHITE + (255,))
        d.rectangle(sbox((bx - 1.6, by - 7, bx + 1.6, by + 7)), fill=WHITE + (255,))
    else:
        # An open folder with pages peeking out.
        d.rounded_rectangle(sbox((cx - 36, cy - 26, cx + 36, cy + 28)), radius=s(5),
                            fill=(30, 108, 122, 255))
        d.polygon([(s(cx - 36), s(cy - 26)), (s(cx - 12), s(cy - 26)), (s(cx - 6), s(cy - 32)),
                   (s(cx - 34), s(cy - 32))], fill=(30, 108, 122, 255))
        d.rounded_rectangle(sbox((cx - 26, cy - 36, cx + 22, cy + 10)), radius=s(3),
                            fill=(250, 252, 252, 255), outline=LINE + (255,), width=s(1))
        d.rounded_rectangle(sbox((cx - 20, cy - 30, cx + 28, cy + 12)), radius=s(3),
                            fill=WHITE + (255,), outline=LINE + (255,), width=s(1))
        for i, frac in enumerate((0.8, 1.0, 0.6)):
            y = cy - 22 + i * 8
            d.rounded_rectangle(sbox((cx - 12, y, cx - 12 + 30 * frac, y + 3)), radius=s(1.5),
                                fill=TEAL_LIGHT + (255,))
        d.polygon([(s(cx - 40), s(cy - 6)), (s(cx + 40), s(cy - 6)), (s(cx + 34), s(cy + 28)),
                   (s(cx - 34), s(cy + 28))], fill=(58, 152, 165, 255))
    # Help hint in the top left corner, where the page puts its help click area.
    out = small(img)
    hint = help_icon(21, corner=CARD_TOP)
    mask = Image.new("L", (21, 21), 0)
    ImageDraw.Draw(mask).ellipse((0, 0, 20, 20), fill=255)
    out.paste(hint, (8, 8), mask)
    return out


def about_logo(size=128):
    img = big(size, size, PAGE)
    draw_mark(img, 8, 8, size - 16)
    return small(img)


def sample_picture(w=160, h=120):
    """A plain landscape, for a sample media file."""
    img = big(w, h, PAGE)
    img.paste(vgradient((s(w), s(h)), (150, 200, 220), (225, 240, 244)), (0, 0))
    d = ImageDraw.Draw(img, "RGBA")
    d.ellipse(sbox((w - 52, 16, w - 24, 44)), fill=(250, 210, 120, 255))
    d.polygon([(0, s(h)), (0, s(80)), (s(40), s(52)), (s(82), s(84)), (s(110), s(64)),
               (s(w), s(90)), (s(w), s(h))], fill=(58, 140, 150, 255))
    d.polygon([(0, s(h)), (0, s(100)), (s(60), s(86)), (s(120), s(102)), (s(w), s(94)),
               (s(w), s(h))], fill=(30, 100, 112, 255))
    return small(img)


# ------------------------------------------------------- report pictures

def report_title(w=640, h=100):
    img = big(w, h, (0, 0, 0, 0), "RGBA")
    draw_mark(img, 6, 12, 76)
    img = small(img)
    d = ImageDraw.Draw(img)
    gradient_text(img, (100, 10), "Tovalin", font(44), TEAL, (30, 78, 120))
    d.text((102, 64), "Site Expansion Report", font=font(20, bold=False), fill=TEAL_DARK + (255,))
    return img


def section_title(text, kind, w=360, h=40):
    img = big(w, h, (0, 0, 0, 0), "RGBA")
    d = ImageDraw.Draw(img, "RGBA")
    d.rounded_rectangle(sbox((2, 5, 32, 35)), radius=s(7), fill=TEAL + (255,))
    if kind == "details":
        # A card with lines: the project's details.
        d.rounded_rectangle(sbox((9, 12, 25, 28)), radius=s(2), outline=WHITE + (255,), width=s(2))
        d.rectangle(sbox((12, 16.5, 22, 18)), fill=WHITE + (255,))
        d.rectangle(sbox((12, 21.5, 19, 23)), fill=WHITE + (255,))
    else:
        # Rising bars: the run's counts.
        for i, bh in enumerate((7, 12, 17)):
            x = 9 + i * 6
            d.rectangle(sbox((x, 28 - bh, x + 4, 28)), fill=WHITE + (255,))
    img = small(img)
    ImageDraw.Draw(img).text((42, 7), text, font=font(21), fill=NAVY + (255,))
    return img


# ------------------------------------------------------------------- main

# Final sizes in pixels (the page's twips divided by 15 where it gives them).
STD_BUTTON = (89, 33)     # Next, Back, Close, Expand: 1335 x 495 twips
SMALL_BUTTON = (75, 33)   # Remove, Clear, Reset: they sit 80 px left of a help icon
WIDE_BUTTON = (110, 33)   # Add Keyword, Load Keywords


def draw_all(out):
    os.makedirs(out, exist_ok=True)
    pages = {
        "bg_main01.jpg": page_background(600, 435),
        "bg_load.jpg": page_background(600, 435, "load"),
        "bg_help01.jpg": help_panel_background(160, 435),
        "bg_splash.jpg": splash(447, 302),
        "bg_report01.jpg": report_background(),
    }
    buttons = {
        "btnNext.jpg": button(*STD_BUTTON, "Next >"),
        "btnBack.jpg": button(*STD_BUTTON, "< Back", "secondary"),
        "btnClose.jpg": button(*STD_BUTTON, "Close", "secondary", "cross", corner=PANEL),
        "btnHelp.jpg": help_icon(25),
        "btnCancel.jpg": button(*STD_BUTTON, "Cancel", "secondary", "cross"),
        "btnPause.jpg": button(*STD_BUTTON, "Pause", "secondary", "pause"),
        "btnResume.jpg": button(*STD_BUTTON, "Resume", "primary", "play"),
        "btnReport.jpg": button(*STD_BUTTON, "Report", "primary", "doc"),
        "btnDone.jpg": button(*STD_BUTTON, "Done", "primary", "tick"),
        "btnExpand.jpg": button(*STD_BUTTON, "Expand", "primary", "expand"),
        "btnDoItAlready.jpg": big_go_button(270, 170),
        "btnAddKeyword.jpg": button(*WIDE_BUTTON, "Add Keyword", "primary", "plus"),
        "btnLoad.jpg": button(*WIDE_BUTTON, "Load File", "secondary", "folder"),
        "btnClear.jpg": button(*SMALL_BUTTON, "Clear", "secondary"),
        "btnRemove.jpg": button(*SMALL_BUTTON, "Remove", "secondary"),
        "btnReset.jpg": button(*SMALL_BUTTON, "Reset", "secondary"),
        "btnAddFilter.jpg": button(*STD_BUTTON, "Add Filter", "primary"),
    }
    other = {
        "title.jpg": title_image(462, 78, vgradient((1, 8), PAGE, PAGE), 64, 52, 84, 6),
        # title_sm lies over mnuTovalin at 8..62 px of the band's 79 px height.
        "title_sm.jpg": title_image(286, 54, band_gradient(79).crop((0, 8, 1, 62)), 0, 36, 2, 0),
        "mnuTovalin.jpg": menu_band(558, 79, "tovalin"),
        "mnuFAQ.jpg": menu_band(558, 79, "faq"),
        "mnuContact.jpg": menu_band(558, 79, "contact"),
        "optCreate.jpg": option_card(248, 260, "create"),
        "optLoad.jpg": option_card(248, 260, "load"),
        "logoAbout.jpg": about_logo(128),
        "pic.jpg": sample_picture(),
        "chkboxDone.jpg": checkbox(True),
    }
    for i in range(1, 6):
        other["chkbox%02d.jpg" % i] = checkbox(False)
    for name, img in {**pages, **buttons, **other}.items():
        save_jpg(img, out, name)
    save_png(report_title(), out, "report_title01.png")
    save_png(section_title("Project Details", "details"), out, "title_project_details.png")
    save_png(section_title("Expansion Summary", "summary"), out, "title_exp_summary.png")
    return sorted(list(pages) + list(buttons) + list(other) +
                  ["report_title01.png", "title_project_details.png", "title_exp_summary.png"])


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "data", "imgs")
    for f in (FONT_REGULAR, FONT_BOLD):
        if not os.path.exists(f):
            sys.exit("missing font %s: apt-get install fonts-dejavu-core" % f)
    names = draw_all(os.path.normpath(out))
    for n in names:
        im = Image.open(os.path.join(out, n))
        print("%-26s %4d x %-4d" % (n, im.width, im.height))


if __name__ == "__main__":
    main()
