"""Every picture of the resource folder: its name, its plain size in content units and its SVG.

The plain size is the largest size at which the app draws the picture; "@2x" and "@4x" copies are
rendered at two and four times that size."""
import json
import os
import subprocess

import drawn
import particles as P
import scenes as S
import ui as U
from svgkit import doc, icon, place_icon

SCALES = ((1, ""), (2, "@2x"), (4, "@4x"))
ISO_3166 = "/usr/share/iso-codes/json/iso_3166-1.json"


def item_picture(item):
    """A vocabulary picture, 180 x 180: the item's emoji, or its picture of our own ("drawn"),
    filling it with a small margin."""
    if "drawn" in item:
        body, w, h = drawn.PICTURES[item["drawn"]]()
        return doc(180, 180, f'<svg x="6" y="6" width="168" height="168" viewBox="0 0 {w} {h}">{body}</svg>')
    return doc(180, 180, place_icon("noto", item["emoji"], 6, 6, 168, 168))


def flag(code):
    """A flag, 20 x 17: the 4:3 flag with rounded corners and a thin outline, centred."""
    body, w, h = icon("flag", code.lower() + "-4x3")
    defs = '<clipPath id="c"><rect x="0.5" y="1.25" width="19" height="14.5" rx="1.6"/></clipPath>'
    out = (f'<g clip-path="url(#c)"><svg x="0.5" y="1.25" width="19" height="14.5" viewBox="0 0 {w} {h}" '
           f'preserveAspectRatio="none">{body}</svg></g>'
           '<rect x="0.5" y="1.25" width="19" height="14.5" rx="1.6" fill="none" stroke="#000" '
           'stroke-opacity="0.25" stroke-width="0.5"/>')
    return doc(20, 17, out, defs)


def country_codes():
    with open(ISO_3166, encoding="utf-8") as f:
        return sorted(c["alpha_2"] for c in json.load(f)["3166-1"])


def catalogue(vocabulary):
    """(path without extension, extension, width, height, svg factory, lossless) for every picture."""
    pics = []

    def add(path, w, h, make, lossless=False, ext=".png"):
        pics.append((path, ext, w, h, make, lossless))

    # backgrounds: drawn at the content size, up to 360 x 570
    add("images/bg", 360, 570, S.bg_menu)
    add("images/bg_animal_menu3", 360, 570, S.bg_animals)
    add("images/bg_fruit", 360, 570, S.bg_fruit)
    add("images/bg_food", 360, 570, S.bg_food)
    add("images/water", 360, 570, S.bg_water)
    add("images/bg_star", 380, 570, S.bg_star, ext=".jpg")
    add("images/bg_rank", 320, 260, U.bg_rank)

    # main menu
    add("images/logo_en", 250, 80, U.logo)
    add("images/baby_bus", 200, 90, U.baby_bus)
    for kind in ("animal", "fruit", "food"):
        add(f"button/btn_{kind}", 80, 80, lambda k=kind: U.btn_category(k))
        add(f"button/btn_{kind}_ovr", 80, 80, lambda k=kind: U.btn_category(k, True))
    for lang in ("en", "zh-Hant", "zh-Hans"):
        add(f"button/btn_olympic_{lang}", 120, 100, lambda l=lang: U.btn_olympic(l))
    add("button/btn_player", 60, 80, U.btn_player)
    add("images/sound_on", 56, 56, lambda: U.sound_toggle(True))
    add("images/sound_off", 56, 56, lambda: U.sound_toggle(False))

    # shared buttons
    add("button/btn_home", 64, 64, U.btn_home)
    add("button/btn_home_ovr", 64, 64, lambda: U.btn_home(True))
    add("button/btn_save", 64, 64, U.btn_save)
    add("button/btn_save_ovr", 64, 64, lambda: U.btn_save(True))
    add("button/lang_eng", 50, 50, U.btn_lang_eng)

    # grids, card viewer and spelling exercise
    add("images/animal_bg", 58, 58, U.animal_bg)
    add("images/wood_panel", 350, 60, U.wood_panel)
    add("images/hint_image", 70, 70, U.hint_image)
    add("images/green_circle", 30, 30, U.green_circle)
    add("images/one_tap_finger", 128, 128, U.one_tap_finger)
    add("images/face_happy", 150, 150, lambda: U.face(True))
    add("images/face_sad", 150, 150, lambda: U.face(False))
    for j in range(1, 27):
        add(f"images/keyboard/{j}", 35, 35, lambda j=j: U.key(j))
    add("images/keyboard/green_ovr", 35, 35, U.key_pressed)

    # quiz
    add("images/timer_img", 50, 60, U.timer_img)
    for colour in ("red", "yellow", "green"):
        add(f"images/{colour}_light", 250, 54, lambda c=colour: U.traffic_light(c))
    add("images/yellow_bar", 360, 50, U.yellow_bar)
    add("images/rope", 200, 5, U.rope)
    add("images/bomb", 50, 50, U.bomb)
    add("images/rocket", 80, 75, U.rocket)

    # quiz hub, ranking board, profile screen
    for n in (1, 2, 3):
        add(f"menu_images/{n}", 110, 144, lambda n=n: U.menu_card(n))
    add("images/fish.small.red", 48, 32, lambda: U.fish("red"))
    add("images/fish.small.blue", 48, 32, lambda: U.fish("blue"))
    for k in (1, 2, 3, 4):
        add(f"images/rank_{k}", 300, 20, lambda k=k: U.rank_bar(k))
    add("images/rank_icon", 30, 20, U.rank_icon)
    add("images/country_icon", 20, 20, U.country_icon)
    add("images/boy", 20, 50, lambda: U.child_figure(False))
    add("images/girl", 25, 50, lambda: U.child_figure(True))
    add("images/camera", 36, 36, U.camera)

    # particle textures (kept lossless: their soft alpha would band)
    for path, w, h, make in [
        ("images/spark", 16, 32, P.spark), ("images/star", 8, 8, P.star),
        ("images/bubble", 64, 64, P.bubble), ("images/jet_flame", 128, 128, P.jet_flame),
        ("images/flare", 128, 128, P.flare), ("images/smoke", 128, 128, P.smoke),
        ("images/flame", 128, 128, P.flame), ("images/jetBurst", 32, 8, P.jet_burst),
        ("images/jetSmoke", 32, 32, P.jet_smoke),
        ("gfx_particles/water_ring", 128, 128, P.water_ring),
        ("gfx_particles/sparks1", 128, 128, P.sparks1),
        ("gfx_particles/water_bump", 128, 128, P.water_bump),
    ]:
        add(path, w, h, make, lossless=True)

    # house adverts and the fallback card
    add("ads/banner", 320, 50, U.ad_banner)
    add("ads/interstitial", 300, 440, U.ad_interstitial)
    add("ads/close", 40, 40, U.ad_close)
    add("images/placeholder_card", 130, 130, U.placeholder_card)

    # vocabulary pictures
    for folder, items in (("animals", vocabulary["animals"]), ("fruit", vocabulary["fruit"]),
                          ("food", vocabulary["food"])):
        for item in items:
            add(f"images/{folder}/{item['en'].lower()}", 180, 180,
                lambda it=item: item_picture(it))

    # flags
    for code in country_codes():
        add(f"country/{code}", 20, 17, lambda c=code: flag(c))
    return pics


# ---------------------------------------------------------------- rendering
def _run(cmd):
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)


def render(job, out_dir, tmp_dir):
    """Renders one picture in its three sizes. Returns the written paths."""
    path, ext, w, h, make, lossless = job
    svg = make()
    stem = path.replace("/", "__")
    svg_file = os.path.join(tmp_dir, stem + ".svg")
    with open(svg_file, "w", encoding="utf-8") as f:
        f.write(svg)
    written = []
    for scale, suffix in SCALES:
        raw = os.path.join(tmp_dir, f"{stem}{suffix}.raw.png")
        _run(["rsvg-convert", "-w", str(w * scale), "-h", str(h * scale), "-o", raw, svg_file])
        dest = os.path.join(out_dir, path + suffix + ext)
        os.makedirs(os.path.dirname(dest), exist_ok=True)
        if ext == ".jpg":
            from PIL import Image
            with Image.open(raw) as im:
                im.convert("RGB").save(dest, "JPEG", quality=88, optimize=True, progressive=False)
        else:
            if lossless:
                _run(["optipng", "-quiet", "-o2", "-strip", "all", "-out", dest, "-clobber", raw])
            else:
                q = os.path.join(tmp_dir, f"{stem}{suffix}.q.png")
                r = subprocess.run(["pngquant", "--quality=65-95", "--speed", "1", "--strip",
                                    "--force", "--output", q, raw],
                                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                   env=dict(os.environ, OMP_NUM_THREADS="1"))
                src = q if r.returncode == 0 else raw
                _run(["optipng", "-quiet", "-o2", "-strip", "all", "-out", dest, "-clobber", src])
        written.append(dest)
    return written
