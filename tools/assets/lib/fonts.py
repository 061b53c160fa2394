"""Fonts: the bitmap font "FONT1" (a glyph picture plus its layout), the TrueType files and the
Chinese subsets."""
import json
import math
import os
import shutil
import subprocess

import numpy as np
from PIL import Image, ImageDraw, ImageFont

from svgkit import (CJK_FACE_SC, CJK_FACE_TC, FONT_BOLD, FONT_CJK_REGULAR, FONT_REGULAR)

BITMAP_CHARS = "0123456789AaBCDEFGHIJKLMNOoPQRSTUuVWXYZ'*@():,$.!-%+?;#/_"
# The app registers the font with these vertical shifts (pixels, positive down) of five glyphs; the layout
# data leaves them out of those glyphs' offsets, so the shifts put them on the line.
REGISTERED_SHIFTS = {":": 4, ",": 14, ".": 15, "'": -4, "_": 14}
BITMAP_NAME = "font_SmokyGlass_Medium_Gold"
BITMAP_SIZE = 44          # pixels per em of the plain picture
OUTLINE = 3               # dark outline, pixels of the plain picture
SHADOW = 2                # drop shadow offset, pixels of the plain picture
PAD = 1                   # free pixels around every glyph rectangle
ATLAS_WIDTH = 512


def _glyph_box(ch):
    """Box of the outlined glyph and its shadow relative to the pen at the top of the line, in
    pixels of the plain picture. Measured on the glyph drawn at four times the size, so that the
    same box, scaled, holds the @2x and @4x drawings too."""
    k = 4
    font = ImageFont.truetype(FONT_BOLD, BITMAP_SIZE * k)
    origin = BITMAP_SIZE * k
    canvas = Image.new("L", (origin * 3, origin * 3), 0)
    ImageDraw.Draw(canvas).text((origin, origin), ch, font=font, fill=255, anchor="la",
                                stroke_width=OUTLINE * k, stroke_fill=255)
    l, t, r, b = canvas.getbbox()
    l, t = (l - origin) / k, (t - origin) / k
    r, b = (r - origin) / k + SHADOW, (b - origin) / k + SHADOW
    return (math.floor(l) - PAD, math.floor(t) - PAD, math.ceil(r) + PAD, math.ceil(b) + PAD)


def _layout():
    font = ImageFont.truetype(FONT_BOLD, BITMAP_SIZE)
    ascent, descent = font.getmetrics()
    glyphs = []
    x = y = 0
    row_h = 0
    for ch in BITMAP_CHARS:
        l, t, r, b = _glyph_box(ch)
        w, h = r - l, b - t
        if x + w > ATLAS_WIDTH:
            x, y, row_h = 0, y + row_h, 0
        glyphs.append({"ch": ch, "x": x, "y": y, "w": w, "h": h, "xoffset": l, "yoffset": t - REGISTERED_SHIFTS.get(ch, 0),
                       "xadvance": int(round(font.getlength(ch))) + 2 * OUTLINE})
        x += w
        row_h = max(row_h, h)
    height = y + row_h
    height += (-height) % 4
    return {"size": BITMAP_SIZE, "lineHeight": ascent + descent, "base": ascent,
            "width": ATLAS_WIDTH, "height": height, "glyphs": glyphs}


def _gold_glyph(ch, scale, w, h, ox, oy):
    """One glyph at `scale`: a glassy gold fill, a highlight on its upper half, a dark outline and a
    soft shadow, drawn into a w x h RGBA tile whose pen origin is at (ox, oy)."""
    font = ImageFont.truetype(FONT_BOLD, BITMAP_SIZE * scale)
    stroke = OUTLINE * scale

    def mask(sw, dx=0, dy=0):
        m = Image.new("L", (w, h), 0)
        ImageDraw.Draw(m).text((ox + dx, oy + dy), ch, font=font, fill=255, anchor="la",
                               stroke_width=sw, stroke_fill=255)
        return np.asarray(m, dtype=np.float64) / 255

    fill = mask(0)
    outline = mask(stroke)
    shadow = mask(stroke, SHADOW * scale, SHADOW * scale)
    top, bottom = font.getbbox(ch, anchor="la")[1] + oy, font.getbbox(ch, anchor="la")[3] + oy
    ys = (np.arange(h)[:, None] - top) / max(1, bottom - top)
    ys = np.clip(ys, 0, 1) * np.ones((1, w))
    # gold ramp: pale top, rich middle, deep amber bottom
    stops = np.array([[255, 246, 190], [255, 214, 80], [240, 170, 30], [196, 112, 10]], dtype=np.float64)
    pos = np.array([0.0, 0.35, 0.7, 1.0])
    rgb = np.stack([np.interp(ys, pos, stops[:, c]) for c in range(3)], axis=-1)
    # glass: a bright band across the upper part of every glyph
    band = np.clip(1 - np.abs(ys - 0.22) / 0.16, 0, 1) ** 1.5 * 0.55
    rgb = rgb + (255 - rgb) * band[..., None]
    dark = np.array([70, 36, 4], dtype=np.float64)
    out = np.zeros((h, w, 4))
    # shadow, then the outline, then the fill
    a_sh = shadow * 0.45
    out[..., :3] = 0
    out[..., 3] = a_sh
    for colour, alpha in ((np.broadcast_to(dark, (h, w, 3)), outline), (rgb, fill)):
        a0 = out[..., 3:4]
        a1 = alpha[..., None]
        a = a1 + a0 * (1 - a1)
        out[..., :3] = np.where(a > 0, (colour * a1 + out[..., :3] * a0 * (1 - a1)) / np.maximum(a, 1e-9), 0)
        out[..., 3:4] = a
    img = np.zeros((h, w, 4), dtype=np.uint8)
    img[..., :3] = np.clip(np.round(out[..., :3]), 0, 255)
    img[..., 3] = np.clip(np.round(out[..., 3] * 255), 0, 255)
    return Image.fromarray(img, "RGBA")


def build_bitmap_font(out_dir, tmp_dir):
    lay = _layout()
    written = []
    for scale, suffix in ((1, ""), (2, "@2x"), (4, "@4x")):
        atlas = Image.new("RGBA", (lay["width"] * scale, lay["height"] * scale), (0, 0, 0, 0))
        for g in lay["glyphs"]:
            w, h = g["w"] * scale, g["h"] * scale
            top = g["yoffset"] + REGISTERED_SHIFTS.get(g["ch"], 0)  # where the glyph's box really starts
            tile = _gold_glyph(g["ch"], scale, w, h, -g["xoffset"] * scale, -top * scale)
            atlas.alpha_composite(tile, (g["x"] * scale, g["y"] * scale))
        raw = os.path.join(tmp_dir, f"{BITMAP_NAME}{suffix}.raw.png")
        atlas.save(raw)
        dest = os.path.join(out_dir, "images", f"{BITMAP_NAME}{suffix}.png")
        os.makedirs(os.path.dirname(dest), exist_ok=True)
        subprocess.run(["optipng", "-quiet", "-o2", "-strip", "all", "-out", dest, "-clobber", raw],
                       check=True)
        written.append(dest)
    data = {"picture": f"images/{BITMAP_NAME}.png", "size": lay["size"],
            "lineHeight": lay["lineHeight"], "base": lay["base"], "glyphs": lay["glyphs"]}
    with open(os.path.join(out_dir, f"{BITMAP_NAME}.json"), "w", encoding="utf-8") as f:
        f.write(json_text(data, glyph_lines=True))
    return written


def json_text(data, glyph_lines=False):
    if not glyph_lines:
        return json.dumps(data, ensure_ascii=False, indent=1) + "\n"
    head = {k: v for k, v in data.items() if k != "glyphs"}
    lines = [json.dumps(g, ensure_ascii=False, separators=(",", ":")) for g in data["glyphs"]]
    text = json.dumps(head, ensure_ascii=False, separators=(",", ":"))[:-1]
    return text + ',"glyphs":[\n' + ",\n".join(lines) + "\n]}\n"


# ---------------------------------------------------------------- TrueType files
def copy_text_fonts(out_dir):
    os.makedirs(os.path.join(out_dir, "fonts"), exist_ok=True)
    shutil.copyfile(FONT_BOLD, os.path.join(out_dir, "fonts", "bold.ttf"))
    shutil.copyfile(FONT_REGULAR, os.path.join(out_dir, "fonts", "regular.ttf"))


def cjk_subsets(out_dir, chars):
    """Subsets of the Traditional (TC) and Simplified (SC) faces holding `chars`."""
    text = "".join(sorted(set(chars)))
    for face, name in ((CJK_FACE_TC, "cjk_tc.otf"), (CJK_FACE_SC, "cjk_sc.otf")):
        dest = os.path.join(out_dir, "fonts", name)
        subprocess.run(["/usr/bin/python3", "-m", "fontTools.subset", FONT_CJK_REGULAR,
                        f"--font-number={face}", f"--text={text}", f"--output-file={dest}",
                        "--layout-features=*", "--no-hinting", "--desubroutinize",
                        "--name-IDs=*", "--notdef-outline"], check=True)


# Faces for the scripts of players' names that neither the Latin nor the Chinese faces cover. The
# whole script blocks are kept, since names come from the ranking service.
SCRIPT_FACES = (
    ("/usr/share/fonts/truetype/noto/NotoSansThai-Regular.ttf", "thai.ttf", "U+0E00-0E7F,U+0020-0040"),
    ("/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf", "arabic.ttf",
     "U+0600-06FF,U+0750-077F,U+FB50-FDFF,U+FE70-FEFF,U+0020-0040"),
)


def script_subsets(out_dir):
    for source, name, unicodes in SCRIPT_FACES:
        dest = os.path.join(out_dir, "fonts", name)
        subprocess.run(["/usr/bin/python3", "-m", "fontTools.subset", source, f"--unicodes={unicodes}",
                        f"--output-file={dest}", "--layout-features=*", "--no-hinting", "--desubroutinize",
                        "--name-IDs=*", "--notdef-outline"], check=True)
