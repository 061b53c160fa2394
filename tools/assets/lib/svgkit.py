"""Small helpers for authoring SVG: icon sets, text as outlines, common shapes and filters."""
import functools
import json
import os
import re

from fontTools.pens.svgPathPen import SVGPathPen
from fontTools.pens.transformPen import TransformPen
from fontTools.ttLib import TTFont

HERE = os.path.dirname(os.path.abspath(__file__))
TOOLS = os.path.dirname(HERE)
NODE_MODULES = os.path.join(TOOLS, "node_modules")

FONT_BOLD = "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf"
FONT_REGULAR = "/usr/share/fonts/truetype/andika/Andika-Regular.ttf"
FONT_ANDIKA_BOLD = "/usr/share/fonts/truetype/andika/Andika-Bold.ttf"
FONT_CJK_BOLD = "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc"
FONT_CJK_REGULAR = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"
CJK_FACE_SC = 2   # face order in the Noto Sans CJK collection: JP, KR, SC, TC, HK, then the Mono faces
CJK_FACE_TC = 3


# ---------------------------------------------------------------- icon sets
@functools.lru_cache(maxsize=None)
def _iconset(name):
    with open(os.path.join(NODE_MODULES, "@iconify-json", name, "icons.json"), encoding="utf-8") as f:
        return json.load(f)


def icon(setname, name):
    """Returns (body, width, height) of an icon, resolving aliases (flips and quarter turns)."""
    data = _iconset(setname)
    transforms = []
    while name not in data["icons"]:
        alias = data.get("aliases", {}).get(name)
        if alias is None:
            raise KeyError(f"icon {setname}:{name} not found")
        transforms.append(alias)
        name = alias["parent"]
    entry = data["icons"][name]
    w = entry.get("width", data.get("width", 16))
    h = entry.get("height", data.get("height", 16))
    body = entry["body"]
    for t in reversed(transforms):
        if t.get("hFlip"):
            body = f'<g transform="translate({w} 0) scale(-1 1)">{body}</g>'
        if t.get("vFlip"):
            body = f'<g transform="translate(0 {h}) scale(1 -1)">{body}</g>'
        turns = t.get("rotate", 0) % 4
        if turns:
            body = f'<g transform="rotate({90 * turns} {w / 2} {h / 2})">{body}</g>'
    return body, w, h


_embed_count = [0]


def _prefix_ids(body):
    """Gives the icon's ids a prefix of their own, so that several icons can share one document."""
    ids = re.findall(r'id="([^"]+)"', body)
    if not ids:
        return body
    _embed_count[0] += 1
    p = f"e{_embed_count[0]}_"
    for i in sorted(set(ids), key=len, reverse=True):
        body = body.replace(f'id="{i}"', f'id="{p}{i}"')
        body = body.replace(f'url(#{i})', f'url(#{p}{i})')
        body = body.replace(f'href="#{i}"', f'href="#{p}{i}"')
    return body


def place_icon(setname, name, x, y, w, h, extra=""):
    """The icon fitted into the box (x, y, w, h), aspect kept, centred."""
    body, iw, ih = icon(setname, name)
    body = _prefix_ids(body)
    return (f'<svg x="{x}" y="{y}" width="{w}" height="{h}" viewBox="0 0 {iw} {ih}" '
            f'preserveAspectRatio="xMidYMid meet" {extra}>{body}</svg>')


def emoji(name, cx, cy, size, extra=""):
    return place_icon("noto", name, cx - size / 2, cy - size / 2, size, size, extra)


# ---------------------------------------------------------------- text as outlines
@functools.lru_cache(maxsize=None)
def _font(path, index):
    return TTFont(path, fontNumber=index, lazy=True)


def text_path(text, size, font=FONT_BOLD, index=0, spacing=0.0):
    """Outlines of a one-line text. Returns (d, width, ascent, descent) in units of `size` pixels,
    the origin at the left end of the baseline; y grows downward as in SVG."""
    f = _font(font, index)
    upm = f["head"].unitsPerEm
    scale = size / upm
    cmap = f.getBestCmap()
    glyphs = f.getGlyphSet()
    hmtx = f["hmtx"]
    pen = SVGPathPen(glyphs)
    x = 0.0
    for i, ch in enumerate(text):
        g = cmap.get(ord(ch))
        if g is None:
            raise ValueError(f"font {os.path.basename(font)} has no glyph for {ch!r}")
        glyphs[g].draw(TransformPen(pen, (scale, 0, 0, -scale, x, 0)))
        x += hmtx[g][0] * scale
        if i + 1 < len(text):
            x += spacing * size
    os2 = f["OS/2"]
    asc = os2.sTypoAscender * scale if os2.sTypoAscender else f["hhea"].ascent * scale
    cap = getattr(os2, "sCapHeight", 0) * scale or asc * 0.7
    return pen.getCommands(), x, asc, cap


def text(s, cx, cy, size, fill="#fff", font=FONT_BOLD, index=0, stroke=None, stroke_width=0,
         spacing=0.0, max_width=None, anchor="middle", extra=""):
    """A text drawn as outlines, centred horizontally at cx with its cap height centred at cy."""
    d, w, _, cap = text_path(s, size, font, index, spacing)
    k = 1.0
    if max_width and w > max_width:
        k = max_width / w
    # CJK fonts carry no useful cap height: centre ideographs on roughly 0.8 em
    if font in (FONT_CJK_BOLD, FONT_CJK_REGULAR):
        cap = size * 0.78
    x0 = cx - (w * k / 2 if anchor == "middle" else 0)
    y0 = cy + cap * k / 2
    st = ""
    if stroke:
        st = (f' stroke="{stroke}" stroke-width="{stroke_width / k:.3f}" stroke-linejoin="round" '
              f'paint-order="stroke"')
    return (f'<path transform="translate({x0:.3f} {y0:.3f}) scale({k:.4f})" d="{d}" '
            f'fill="{fill}"{st} {extra}/>')


# ---------------------------------------------------------------- document and shared defs
def doc(w, h, body, defs=""):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" '
            f'width="{w}" height="{h}" viewBox="0 0 {w} {h}">'
            f'<defs>{SHARED_DEFS}{defs}</defs>{body}</svg>')


SHARED_DEFS = (
    # a soft drop shadow used by every raised piece of the interface
    '<filter id="soft" x="-30%" y="-30%" width="160%" height="170%">'
    '<feGaussianBlur in="SourceAlpha" stdDeviation="1.6"/><feOffset dy="2" result="b"/>'
    '<feComponentTransfer><feFuncA type="linear" slope="0.35"/></feComponentTransfer>'
    '<feMerge><feMergeNode/><feMergeNode in="SourceGraphic"/></feMerge></filter>'
    '<filter id="softbig" x="-30%" y="-30%" width="160%" height="170%">'
    '<feGaussianBlur in="SourceAlpha" stdDeviation="3"/><feOffset dy="4" result="b"/>'
    '<feComponentTransfer><feFuncA type="linear" slope="0.3"/></feComponentTransfer>'
    '<feMerge><feMergeNode/><feMergeNode in="SourceGraphic"/></feMerge></filter>'
    '<linearGradient id="gloss" x1="0" y1="0" x2="0" y2="1">'
    '<stop offset="0" stop-color="#fff" stop-opacity="0.75"/>'
    '<stop offset="1" stop-color="#fff" stop-opacity="0.05"/></linearGradient>'
)


def vgrad(gid, top, bottom, mid=None):
    stops = f'<stop offset="0" stop-color="{top}"/>'
    if mid:
        stops += f'<stop offset="0.5" stop-color="{mid}"/>'
    stops += f'<stop offset="1" stop-color="{bottom}"/>'
    return f'<linearGradient id="{gid}" x1="0" y1="0" x2="0" y2="1">{stops}</linearGradient>'


def rgrad(gid, stops, cx=0.5, cy=0.5, r=0.5, fx=None, fy=None):
    """stops: list of (offset, colour, opacity)."""
    s = "".join(f'<stop offset="{o}" stop-color="{c}" stop-opacity="{a}"/>' for o, c, a in stops)
    f = f' fx="{fx}" fy="{fy}"' if fx is not None else ""
    return f'<radialGradient id="{gid}" cx="{cx}" cy="{cy}" r="{r}"{f}>{s}</radialGradient>'


def shade(hex_colour, k):
    """Darker (k < 1) or lighter (k > 1, towards white) version of a colour."""
    h = hex_colour.lstrip("#")
    r, g, b = (int(h[i:i + 2], 16) for i in (0, 2, 4))
    if k <= 1:
        r, g, b = (int(c * k) for c in (r, g, b))
    else:
        t = min(k - 1, 1)
        r, g, b = (int(c + (255 - c) * t) for c in (r, g, b))
    return f"#{r:02x}{g:02x}{b:02x}"


def glossy_round_rect(gid, x, y, w, h, r, colour, border="#fff", border_w=3, pressed=False):
    """A raised, glossy rounded rectangle: the basic shape of every button."""
    top, bottom = (shade(colour, 1.25), shade(colour, 0.8))
    if pressed:
        top, bottom = (shade(colour, 0.75), shade(colour, 0.95))
    defs = vgrad(gid, top, bottom)
    body = (f'<rect x="{x}" y="{y}" width="{w}" height="{h}" rx="{r}" fill="url(#{gid})" '
            f'stroke="{border}" stroke-width="{border_w}"/>')
    if not pressed:
        inset = border_w + 1
        body += (f'<rect x="{x + inset}" y="{y + inset}" width="{w - 2 * inset}" '
                 f'height="{(h - 2 * inset) * 0.45}" rx="{max(r - inset, 1)}" fill="url(#gloss)" '
                 f'opacity="0.7"/>')
    return defs, body
