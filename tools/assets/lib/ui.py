"""Interface pieces drawn for the app: buttons, panels, bars, keys, lights, icons.

Every function returns a whole SVG document sized in content units; the renderer scales it to the
plain, @2x and @4x pictures. One palette and one button shape keep everything in one style."""
from svgkit import (FONT_ANDIKA_BOLD, FONT_BOLD, FONT_CJK_BOLD, CJK_FACE_SC, CJK_FACE_TC, doc,
                    emoji, glossy_round_rect, rgrad, shade, text, vgrad)

CORAL = "#ff7043"
SUN = "#ffca28"
SKY = "#29b6f6"
GRASS = "#7cb342"
GRAPE = "#ab47bc"
PINK = "#ec407a"
NAVY = "#1a237e"
INK = "#3e2723"
WOOD = "#b97a44"


# ---------------------------------------------------------------- round buttons
def round_button(size, colour, content, pressed=False, content_scale=1.0):
    """A glossy round button; `content(cx, cy, s)` draws what sits on it within a box of side s."""
    c = size / 2
    r = size / 2 - 4
    top, bottom = (shade(colour, 1.3), shade(colour, 0.78))
    if pressed:
        top, bottom = (shade(colour, 0.7), shade(colour, 0.9))
    defs = vgrad("face", top, bottom)
    dy = 1.5 if pressed else 0
    k = 0.92 if pressed else 1.0
    body = f'<g filter="url(#soft)"><circle cx="{c}" cy="{c - 1 + dy}" r="{r}" fill="url(#face)" stroke="#fff" stroke-width="{max(2.5, size / 24)}"/></g>'
    if not pressed:
        body += (f'<ellipse cx="{c}" cy="{c - r * 0.45}" rx="{r * 0.72}" ry="{r * 0.42}" '
                 f'fill="url(#gloss)" opacity="0.55"/>')
    body += content(c, c - 1 + dy, r * 1.3 * k * content_scale)
    if pressed:
        body += f'<circle cx="{c}" cy="{c - 1 + dy}" r="{r}" fill="#000" opacity="0.12"/>'
    return doc(size, size, body, defs)


def emoji_button(size, colour, name, pressed=False, scale=1.0):
    return round_button(size, colour, lambda cx, cy, s: emoji(name, cx, cy, s * scale), pressed)


def house(cx, cy, s, fill="#fff"):
    u = s / 10
    return (f'<path transform="translate({cx - 5 * u} {cy - 5 * u}) scale({u})" fill="{fill}" '
            f'stroke="{fill}" stroke-width="0.6" stroke-linejoin="round" '
            f'd="M5 0.8 L9.6 4.9 L8.3 4.9 L8.3 9.2 L6.2 9.2 L6.2 6.4 L3.8 6.4 L3.8 9.2 L1.7 9.2 '
            f'L1.7 4.9 L0.4 4.9 Z"/>')


def check_mark(cx, cy, s, fill="#fff"):
    u = s / 10
    return (f'<path transform="translate({cx - 5 * u} {cy - 5 * u}) scale({u})" fill="none" '
            f'stroke="{fill}" stroke-width="1.9" stroke-linecap="round" stroke-linejoin="round" '
            f'd="M1.8 5.4 L4.2 7.8 L8.4 2.6"/>')


def btn_home(pressed=False):
    return round_button(64, CORAL, lambda cx, cy, s: f'<g filter="url(#soft)">{house(cx, cy, s * 0.78)}</g>', pressed)


def btn_save(pressed=False):
    return round_button(64, GRASS, lambda cx, cy, s: f'<g filter="url(#soft)">{check_mark(cx, cy, s * 0.8)}</g>', pressed)


def btn_category(kind, pressed=False):
    colour, name = {"animal": (CORAL, "lion"), "fruit": (GRASS, "red-apple"),
                    "food": (SUN, "shortcake")}[kind]
    return emoji_button(80, colour, name, pressed, 0.95)


def sound_toggle(on):
    if on:
        return emoji_button(56, GRASS, "speaker-high-volume", scale=0.9)
    return emoji_button(56, "#9e9e9e", "muted-speaker", scale=0.9)


def btn_lang_eng():
    def content(cx, cy, s):
        return (emoji("speaker-high-volume", cx, cy - s * 0.14, s * 0.55)
                + text("ABC", cx, cy + s * 0.28, s * 0.26, fill="#fff", stroke=NAVY,
                       stroke_width=s * 0.05))
    return round_button(50, SKY, content)


def hint_image():
    return emoji_button(70, SUN, "light-bulb", scale=0.85)


def camera():
    return emoji_button(36, SKY, "camera-with-flash", scale=0.9)


# ---------------------------------------------------------------- main menu pieces
QUIZ_LABELS = {"en": ("Quiz", FONT_BOLD, 0), "zh-Hant": ("測驗", FONT_CJK_BOLD, CJK_FACE_TC),
               "zh-Hans": ("测验", FONT_CJK_BOLD, CJK_FACE_SC)}


def btn_olympic(lang):
    label, font, face = QUIZ_LABELS[lang]
    defs, card = glossy_round_rect("q", 6, 6, 108, 86, 22, GRAPE, border_w=3.5)
    body = f'<g filter="url(#softbig)">{card}</g>'
    body += emoji("trophy", 60, 38, 46)
    body += emoji("sparkles", 96, 22, 18) + emoji("sparkles", 24, 28, 14)
    size = 26 if lang == "en" else 24
    body += text(label, 60, 76, size, fill="#fff", font=font, index=face, stroke=shade(GRAPE, 0.5),
                 stroke_width=4, max_width=96)
    return doc(120, 100, body, defs)


def btn_player():
    defs, card = glossy_round_rect("p", 5, 5, 50, 70, 14, SKY, border_w=3)
    body = f'<g filter="url(#soft)">{card}</g>'
    body += f'<rect x="13" y="52" width="34" height="12" rx="6" fill="#fff" opacity="0.9"/>'
    body += f'<rect x="18" y="56.5" width="24" height="3" rx="1.5" fill="{SKY}"/>'
    body += emoji("child", 30, 30, 36)
    return doc(60, 80, body, defs)


def logo():
    word = "Wordlark"
    colours = [CORAL, SUN, GRASS, SKY, GRAPE, PINK, "#26a69a", "#ffa726"]
    from svgkit import text_path
    size = 54
    widths = [text_path(ch, size)[1] for ch in word]
    room = 196
    k = min(1.0, room / (sum(widths) - 2 * (len(word) - 1)))
    size *= k
    widths = [wd * k for wd in widths]
    x = 247 - room - 2 + (room - (sum(widths) - 2 * (len(word) - 1))) / 2
    letters = ""
    for i, ch in enumerate(word):
        cy = 47 + (-4 if i % 2 else 3)
        letters += text(ch, x + widths[i] / 2, cy, size, fill=colours[i], stroke="#fff",
                        stroke_width=6)
        x += widths[i] - 2
    body = f'<g filter="url(#softbig)">{letters}</g>'
    body += emoji("bird", 26, 40, 44, 'transform="rotate(-12 26 40)"')
    body += emoji("musical-notes", 238, 12, 18)
    return doc(250, 80, body)


def baby_bus():
    w, h = 200, 90
    defs = vgrad("bus", "#ffe082", "#ffb300") + vgrad("win", "#e1f5fe", "#81d4fa")
    body = '<g filter="url(#softbig)">'
    body += ('<path d="M14 20 Q14 10 26 10 L166 10 Q184 10 190 30 L194 56 Q196 70 182 70 L20 70 '
             'Q10 70 10 60 Z" fill="url(#bus)" stroke="#fff" stroke-width="3"/>')
    body += '</g>'
    body += '<rect x="12" y="50" width="182" height="6" fill="#ff7043" opacity="0.85"/>'
    faces = ["dog-face", "cat-face", "panda", "rabbit-face"]
    for i, f in enumerate(faces):
        x = 22 + i * 36
        body += f'<rect x="{x}" y="17" width="30" height="28" rx="7" fill="url(#win)" stroke="#fff" stroke-width="2"/>'
        body += emoji(f, x + 15, 33, 24)
    body += ('<path d="M168 17 L178 17 Q184 18 186 30 L188 45 L168 45 Z" fill="url(#win)" '
             'stroke="#fff" stroke-width="2"/>')
    body += '<circle cx="188" cy="58" r="4" fill="#fffde7" stroke="#ffa000" stroke-width="1.5"/>'
    for x in (46, 156):
        body += f'<circle cx="{x}" cy="72" r="13" fill="#424242" stroke="#fff" stroke-width="2.5"/>'
        body += f'<circle cx="{x}" cy="72" r="5" fill="#bdbdbd"/>'
    return doc(w, h, body, defs)


# ---------------------------------------------------------------- panels and bars
def wood_panel():
    w, h = 350, 60
    defs = vgrad("wood", "#d39a62", "#9c6233")
    body = f'<rect x="3" y="3" width="{w - 6}" height="{h - 6}" rx="14" fill="url(#wood)" stroke="#fff3e0" stroke-width="3"/>'
    grain = ""
    for i, (y, amp) in enumerate([(16, 2), (27, 3), (38, 2.5), (48, 2)]):
        grain += (f'<path d="M14 {y} C 80 {y - amp} 140 {y + amp} 200 {y} S 300 {y - amp} 336 {y}" '
                  f'fill="none" stroke="#7a4a22" stroke-width="1.2" opacity="0.35"/>')
    body += grain
    body += f'<rect x="7" y="6" width="{w - 14}" height="16" rx="8" fill="#fff" opacity="0.16"/>'
    for x in (16, w - 16):
        body += f'<circle cx="{x}" cy="{h / 2}" r="3" fill="#6d4222" opacity="0.6"/>'
    return doc(w, h, body, defs)


def yellow_bar():
    w, h = 360, 50
    defs, bar = glossy_round_rect("y", 3, 3, w - 6, h - 8, 20, "#ffd54f", border_w=3)
    return doc(w, h, f'<g filter="url(#soft)">{bar}</g>', defs)


def rank_bar(kind):
    """Row bars of the ranking board: 1 gold, 2 silver, 3 bronze, 4 plain."""
    w, h = 300, 20
    colour = {1: "#ffc107", 2: "#b0bec5", 3: "#d08b4c", 4: "#81d4fa"}[kind]
    defs = vgrad("bar", shade(colour, 1.35), shade(colour, 0.72))
    body = f'<rect x="0.75" y="0.75" width="{w - 1.5}" height="{h - 1.5}" rx="9" fill="url(#bar)" stroke="#fff" stroke-width="1.5"/>'
    # darker pill under the score column, where the score is written in white
    body += f'<rect x="236" y="3" width="56" height="14" rx="7" fill="{shade(colour, 0.45)}" opacity="0.85"/>'
    body += f'<rect x="3" y="2" width="{w - 6}" height="6" rx="3" fill="#fff" opacity="0.35"/>'
    if kind <= 3:
        medal = shade(colour, 0.85)
        body += f'<circle cx="20" cy="10" r="8" fill="{medal}" stroke="#fff" stroke-width="1.5"/>'
        body += text(str(kind), 20, 10, 11, fill="#fff", stroke=shade(colour, 0.4), stroke_width=2)
    else:
        body = body.replace('opacity="0.85"', 'opacity="0.7"')
    return doc(w, h, body, defs)


def bg_rank():
    w, h = 320, 260
    defs = vgrad("board", "#ffffff", "#e3f2fd") + vgrad("head", "#4fc3f7", "#0288d1")
    body = f'<g filter="url(#softbig)"><rect x="4" y="2" width="{w - 8}" height="{h - 10}" rx="16" fill="url(#board)" stroke="#fff" stroke-width="3"/></g>'
    body += f'<path d="M6 18 Q6 4 20 4 L300 4 Q314 4 314 18 L314 32 L6 32 Z" fill="url(#head)"/>'
    body += f'<rect x="10" y="6" width="300" height="8" rx="4" fill="#fff" opacity="0.3"/>'
    body += emoji("trophy", 292, 240, 22) + emoji("star", 270, 244, 12)
    return doc(w, h, body, defs)


def rank_icon():
    body = ('<g filter="url(#soft)">'
            f'<rect x="11" y="3" width="8" height="15" rx="1.5" fill="#ffc107" stroke="#fff" stroke-width="1"/>'
            f'<rect x="3" y="7" width="8" height="11" rx="1.5" fill="#b0bec5" stroke="#fff" stroke-width="1"/>'
            f'<rect x="19" y="10" width="8" height="8" rx="1.5" fill="#d08b4c" stroke="#fff" stroke-width="1"/>'
            '</g>')
    body += text("1", 15, 8.5, 6, fill="#fff") + text("2", 7, 12, 5.5, fill="#fff") + text("3", 23, 14, 5, fill="#fff")
    return doc(30, 20, body)


def country_icon():
    return doc(20, 20, emoji("globe-showing-americas", 10, 10, 19))


def child_figure(girl):
    """Full-length child icons: boy 20 x 50, girl 25 x 50."""
    w = 25 if girl else 20
    cx = w / 2
    skin, hair = "#ffcc80", "#6d4c41"
    shirt = PINK if girl else SKY
    body = '<g filter="url(#soft)">'
    if girl:
        body += f'<circle cx="{cx - 6.5}" cy="8" r="3" fill="{hair}"/><circle cx="{cx + 6.5}" cy="8" r="3" fill="{hair}"/>'
        body += f'<path d="M{cx - 3.5} 27 L{cx - 2.5} 44 M{cx + 3.5} 27 L{cx + 2.5} 44" stroke="{skin}" stroke-width="2.6" stroke-linecap="round"/>'
        body += f'<path d="M{cx - 4} 17 L{cx + 4} 17 L{cx + 10} 35 L{cx - 10} 35 Z" fill="{shirt}" stroke="#fff" stroke-width="1.2" stroke-linejoin="round"/>'
        body += f'<ellipse cx="{cx - 2.8}" cy="45.5" rx="2.6" ry="1.6" fill="{GRAPE}"/><ellipse cx="{cx + 2.8}" cy="45.5" rx="2.6" ry="1.6" fill="{GRAPE}"/>'
    else:
        body += f'<path d="M{cx - 2.6} 30 L{cx - 2.6} 44 M{cx + 2.6} 30 L{cx + 2.6} 44" stroke="{NAVY}" stroke-width="3.2" stroke-linecap="round"/>'
        body += f'<rect x="{cx - 5.5}" y="16.5" width="11" height="15" rx="3.5" fill="{shirt}" stroke="#fff" stroke-width="1.2"/>'
        body += f'<ellipse cx="{cx - 2.8}" cy="45.5" rx="2.8" ry="1.6" fill="{CORAL}"/><ellipse cx="{cx + 2.8}" cy="45.5" rx="2.8" ry="1.6" fill="{CORAL}"/>'
    arms = (f'<path d="M{cx - 4.5} 19 L{cx - 8.5} 27 M{cx + 4.5} 19 L{cx + 8.5} 27" stroke="{skin}" '
            f'stroke-width="2.4" stroke-linecap="round"/>')
    body += arms
    body += f'<circle cx="{cx}" cy="9.5" r="6.5" fill="{skin}" stroke="#fff" stroke-width="1"/>'
    body += f'<path d="M{cx - 6.5} 9 Q{cx - 6} 2 {cx} 2.5 Q{cx + 6} 2 {cx + 6.5} 9 Q{cx + 3} 5 {cx - 6.5} 9 Z" fill="{hair}"/>'
    body += f'<circle cx="{cx - 2.3}" cy="10" r="0.9" fill="{INK}"/><circle cx="{cx + 2.3}" cy="10" r="0.9" fill="{INK}"/>'
    body += f'<path d="M{cx - 2} 12.6 Q{cx} 14.4 {cx + 2} 12.6" stroke="{INK}" stroke-width="0.8" fill="none" stroke-linecap="round"/>'
    body += '</g>'
    return doc(w, 50, body)


# ---------------------------------------------------------------- picture card viewer pieces
def animal_bg():
    defs = vgrad("cell", "#ffffff", "#fff3e0")
    body = ('<g filter="url(#soft)"><rect x="2.5" y="2" width="53" height="53" rx="12" '
            f'fill="url(#cell)" stroke="{shade(SUN, 1.1)}" stroke-width="2.5"/></g>')
    return doc(58, 58, body, defs)


def green_circle():
    defs = rgrad("g", [(0, "#f1f8e9", 1), (0.7, "#c5e1a5", 1), (1, "#8bc34a", 1)], fy=0.35, fx=0.4)
    body = f'<circle cx="15" cy="15" r="13" fill="url(#g)" stroke="#fff" stroke-width="2.2"/>'
    body += f'<circle cx="15" cy="15" r="13" fill="none" stroke="{shade(GRASS, 0.8)}" stroke-width="0.8" opacity="0.7"/>'
    return doc(30, 30, body, defs)


KEY_ROWS = [CORAL, SKY, GRASS, GRAPE]


def key(j):
    """Key j (1..26) of the on-screen keyboard, showing the j-th letter in lower case."""
    letter = chr(ord("a") + j - 1)
    colour = KEY_ROWS[(j - 1) // 7]
    defs = vgrad("k", "#ffffff", shade(colour, 1.75))
    body = (f'<g filter="url(#soft)"><rect x="2" y="1.5" width="31" height="30" rx="8" fill="{shade(colour, 0.8)}"/>'
            f'<rect x="2" y="1.5" width="31" height="27.5" rx="8" fill="url(#k)" stroke="{colour}" stroke-width="2"/></g>')
    body += f'<rect x="5" y="3.5" width="25" height="8" rx="4" fill="#fff" opacity="0.7"/>'
    body += text(letter, 17.5, 15.5, 23, fill=shade(colour, 0.45), font=FONT_ANDIKA_BOLD)
    return doc(35, 35, body, defs)


def key_pressed():
    defs = vgrad("k", "#aed581", "#558b2f")
    body = (f'<g filter="url(#soft)"><rect x="2" y="3" width="31" height="29" rx="8" fill="url(#k)" '
            f'stroke="#fff" stroke-width="2"/></g>')
    body += emoji("sparkles", 17.5, 17.5, 18, 'opacity="0.9"')
    return doc(35, 35, body, defs)


def one_tap_finger():
    body = ""
    for r, a in ((16, 0.9), (26, 0.6), (36, 0.35)):
        body += (f'<path d="M{64 - r * 0.7} {40 - r * 0.55} A {r} {r} 0 0 1 {64 + r * 0.7} {40 - r * 0.55}" '
                 f'fill="none" stroke="#fff" stroke-width="6" stroke-linecap="round" opacity="{a}"/>')
        body += (f'<path d="M{64 - r * 0.7} {40 - r * 0.55} A {r} {r} 0 0 1 {64 + r * 0.7} {40 - r * 0.55}" '
                 f'fill="none" stroke="{SKY}" stroke-width="3" stroke-linecap="round" opacity="{a}"/>')
    body += f'<g filter="url(#softbig)">{emoji("backhand-index-pointing-up", 68, 82, 88)}</g>'
    return doc(128, 128, body)


def face(happy):
    name = "grinning-face-with-big-eyes" if happy else "worried-face"
    return doc(150, 150, f'<g filter="url(#softbig)">{emoji(name, 75, 73, 138)}</g>')


# ---------------------------------------------------------------- quiz pieces
def timer_img():
    w, h = 50, 60
    defs = vgrad("rim", "#ff8a65", "#e64a19")
    body = '<g filter="url(#soft)">'
    body += f'<rect x="20" y="2" width="10" height="7" rx="2" fill="#ffab91" stroke="#fff" stroke-width="1.5"/>'
    body += f'<rect x="36" y="8" width="7" height="5" rx="2" transform="rotate(40 39 11)" fill="#ffab91" stroke="#fff" stroke-width="1.2"/>'
    body += f'<circle cx="25" cy="35" r="22.5" fill="url(#rim)" stroke="#fff" stroke-width="2.5"/>'
    body += '</g>'
    body += f'<circle cx="25" cy="36" r="17.5" fill="#fff"/>'
    for i in range(12):
        body += (f'<line x1="25" y1="20.5" x2="25" y2="{22.5 if i % 3 else 24}" stroke="#ffab91" '
                 f'stroke-width="1.6" stroke-linecap="round" transform="rotate({i * 30} 25 36)"/>')
    return doc(w, h, body, defs)


def traffic_light(lit):
    """The countdown bar with three lamps; `lit` is "red", "yellow" or "green". The quiz screen centres the
    250-wide picture 80 units from its right edge, so only its left 205 units are on screen: the housing
    and the lamps stay inside that part."""
    w, h = 250, 54
    housing = 196
    defs = vgrad("house", "#546e7a", "#263238")
    body = f'<g filter="url(#softbig)"><rect x="4" y="3" width="{housing}" height="{h - 10}" rx="22" fill="url(#house)" stroke="#fff" stroke-width="3"/></g>'
    for i, (name, on, off) in enumerate([("red", "#ff5252", "#5d2a2a"), ("yellow", "#ffeb3b", "#5d5526"),
                                         ("green", "#69f0ae", "#24513a")]):
        cx, cy = 42 + i * 60, 25
        if name == lit:
            defs += rgrad(f"glow{i}", [(0, on, 0.9), (1, on, 0)])
            defs += rgrad(f"lamp{i}", [(0, "#ffffff", 1), (0.45, on, 1), (1, shade(on, 0.75), 1)], fx=0.4, fy=0.35)
            body += f'<circle cx="{cx}" cy="{cy}" r="30" fill="url(#glow{i})"/>'
            body += f'<circle cx="{cx}" cy="{cy}" r="16" fill="url(#lamp{i})" stroke="#fff" stroke-width="2"/>'
        else:
            body += f'<circle cx="{cx}" cy="{cy}" r="16" fill="{off}" stroke="#78909c" stroke-width="1.5"/>'
            body += f'<ellipse cx="{cx - 4}" cy="{cy - 6}" rx="6" ry="3.5" fill="#fff" opacity="0.12"/>'
    return doc(w, h, body, defs)


def rope():
    w, h = 200, 5
    defs = vgrad("r", "#f5deb3", "#a0764a")
    body = f'<rect x="0" y="0.3" width="{w}" height="4.4" rx="2.2" fill="url(#r)"/>'
    stripes = "".join(f'M{x} 0.3 l3 4.4' for x in range(-2, w, 5))
    body += f'<path d="{stripes}" stroke="#7b5230" stroke-width="1.1" opacity="0.55"/>'
    return doc(w, h, body, defs)


def bomb():
    return doc(50, 50, f'<g filter="url(#soft)">{emoji("bomb", 25, 25, 48)}</g>')


def rocket():
    # the emoji points up and to the right; turned a quarter of a right angle more it points right
    turned = emoji("rocket", 40, 37.5, 68, 'transform="rotate(45 40 37.5)"')
    return doc(80, 75, f'<g filter="url(#soft)">{turned}</g>')


# ---------------------------------------------------------------- quiz hub pieces
def fish(colour):
    base = {"red": "#ff7043", "blue": "#42a5f5"}[colour]
    defs = vgrad("f", shade(base, 1.35), shade(base, 0.8))
    body = '<g filter="url(#soft)">'
    body += f'<path d="M11 16 L1.5 5.5 Q0.5 16 1.5 26.5 Z" fill="{shade(base, 0.85)}" stroke="#fff" stroke-width="1.5" stroke-linejoin="round"/>'
    body += f'<path d="M20 6 Q26 -1 32 5.5 Z" fill="{shade(base, 0.85)}" stroke="#fff" stroke-width="1.2" stroke-linejoin="round"/>'
    body += f'<ellipse cx="27" cy="16" rx="18" ry="11.5" fill="url(#f)" stroke="#fff" stroke-width="1.8"/>'
    body += '</g>'
    body += f'<path d="M22 8 Q18 16 22 24" fill="none" stroke="#fff" stroke-width="1.4" opacity="0.6"/>'
    body += f'<circle cx="35" cy="13" r="4.2" fill="#fff"/><circle cx="36" cy="13.3" r="2.2" fill="{INK}"/>'
    body += f'<circle cx="36.8" cy="12.3" r="0.8" fill="#fff"/>'
    body += f'<path d="M39 19 Q41.5 21 43.5 18.8" fill="none" stroke="{INK}" stroke-width="1.2" stroke-linecap="round"/>'
    body += f'<circle cx="31" cy="20" r="1.6" fill="#ff80ab" opacity="0.7"/>'
    return doc(48, 32, body, defs)


def menu_card(n):
    """Category cards of the quiz hub: 1 animals, 2 fruit, 3 food."""
    w, h = 110, 144
    colour, label, pics = {
        1: (CORAL, "Animals", ["lion", "dog-face", "cat-face", "panda"]),
        2: (GRASS, "Fruit", ["red-apple", "banana", "strawberry", "grapes"]),
        3: (SUN, "Food", ["hamburger", "pizza", "shortcake", "doughnut"]),
    }[n]
    defs, card = glossy_round_rect("c", 5, 4, w - 10, h - 12, 18, colour, border_w=3.5)
    body = f'<g filter="url(#softbig)">{card}</g>'
    body += f'<circle cx="55" cy="56" r="38" fill="#fff" opacity="0.85"/>'
    body += emoji(pics[0], 55, 54, 50)
    body += emoji(pics[1], 27, 30, 26) + emoji(pics[2], 84, 32, 24) + emoji(pics[3], 85, 84, 24)
    body += text(label, 55, 114, 18, fill="#fff", stroke=shade(colour, 0.5), stroke_width=3.5, max_width=92)
    return doc(w, h, body, defs)


# ---------------------------------------------------------------- house adverts and fallbacks
def ad_banner():
    w, h = 320, 50
    defs = vgrad("b", "#b3e5fc", "#4fc3f7")
    body = f'<rect x="1" y="1" width="{w - 2}" height="{h - 2}" rx="10" fill="url(#b)" stroke="#fff" stroke-width="2"/>'
    body += f'<rect x="4" y="3" width="{w - 8}" height="16" rx="8" fill="#fff" opacity="0.3"/>'
    body += emoji("bird", 26, 25, 36)
    body += text("Wordlark", 126, 17, 19, fill=CORAL, stroke="#fff", stroke_width=4)
    body += text("Learn English words with pictures!", 128, 36, 10, fill=NAVY, max_width=150)
    body += emoji("dog-face", 219, 25, 24) + emoji("red-apple", 244, 25, 22)
    defs2, pill = glossy_round_rect("p", 266, 12, 48, 26, 13, GRASS, border_w=2)
    body += pill + text("Play", 290, 25, 11.5, fill="#fff")
    return doc(w, h, body, defs + defs2)


def ad_interstitial():
    w, h = 300, 440
    defs = vgrad("bg", "#fff8e1", "#ffe0b2")
    body = f'<rect x="0" y="0" width="{w}" height="{h}" rx="18" fill="url(#bg)"/>'
    body += f'<rect x="4" y="4" width="{w - 8}" height="{h - 8}" rx="15" fill="none" stroke="{SUN}" stroke-width="4"/>'
    body += emoji("bird", 150, 70, 80)
    body += text("Wordlark", 150, 140, 40, fill=CORAL, stroke="#fff", stroke_width=6)
    body += text("Words with pictures,", 150, 182, 17, fill=NAVY)
    body += text("sounds and games", 150, 204, 17, fill=NAVY)
    row = ["dog-face", "cat-face", "panda", "red-apple", "banana", "strawberry", "pizza", "shortcake", "ear-of-corn"]
    for i, name in enumerate(row):
        cx = 60 + (i % 3) * 90
        cy = 252 + (i // 3) * 48
        body += f'<circle cx="{cx}" cy="{cy}" r="22" fill="#fff"/>' + emoji(name, cx, cy, 36)
    defs2, btn = glossy_round_rect("p", 70, 372, 160, 46, 23, GRASS, border_w=3)
    body += f'<g filter="url(#soft)">{btn}</g>' + text("Play now", 150, 395, 19, fill="#fff")
    return doc(w, h, body, defs + defs2)


def ad_close():
    body = ('<g filter="url(#soft)"><circle cx="20" cy="19" r="16" fill="#fff" stroke="#616161" stroke-width="2.5"/></g>'
            '<path d="M13.5 12.5 L26.5 25.5 M26.5 12.5 L13.5 25.5" stroke="#424242" stroke-width="4" stroke-linecap="round"/>')
    return doc(40, 40, body)


def placeholder_card():
    defs = vgrad("p", "#fafafa", "#e0e0e0")
    body = (f'<rect x="4" y="4" width="122" height="122" rx="16" fill="url(#p)" stroke="#bdbdbd" '
            f'stroke-width="3" stroke-dasharray="10 6"/>')
    body += ('<rect x="33" y="38" width="64" height="50" rx="7" fill="none" stroke="#9e9e9e" stroke-width="4"/>'
             '<circle cx="50" cy="53" r="6" fill="#bdbdbd"/>'
             '<path d="M37 84 L56 64 L68 76 L76 68 L93 84 Z" fill="#bdbdbd"/>')
    return doc(130, 130, body, defs)
