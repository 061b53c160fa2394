"""Pictures of our own for vocabulary items the icon set has no picture of, drawn to sit beside it.

Each returns (body, width, height) on the icon set's 128 x 128 grid, like svgkit.icon, so that a
vocabulary picture places it the same way. Two kinds: a Noto picture of a fruit of the same shape,
recoloured (a plum from the peach, a fig from the pear; Apache-2.0 permits changed copies), and the
bramble berries, built from drupelets shaded the way the icon set shades its berries."""
import colorsys
import math
import re

from svgkit import icon


def _hex(rgb):
    return "#" + "".join(f"{round(max(0.0, min(1.0, c)) * 255):02x}" for c in rgb)


def recolour(body, hue_range, hue, sat=1.0, light=1.0):
    """Every colour of `body` whose hue (degrees) lies in `hue_range` gets hue `hue`, its saturation
    and lightness scaled; the others (leaves, stems) stay as they are."""
    lo, hi = hue_range

    def change(m):
        h = m.group(1)
        if len(h) == 3:
            h = "".join(c * 2 for c in h)
        r, g, b = (int(h[i:i + 2], 16) / 255 for i in (0, 2, 4))
        hh, ll, ss = colorsys.rgb_to_hls(r, g, b)
        deg = hh * 360
        inside = lo <= deg <= hi if lo <= hi else (deg >= lo or deg <= hi)
        if not inside or ss < 0.15:
            return m.group(0)
        return _hex(colorsys.hls_to_rgb(hue / 360, min(1.0, ll * light), min(1.0, ss * sat)))

    return re.sub(r"#([0-9a-fA-F]{6}|[0-9a-fA-F]{3})\b", change, body)


def plum():
    body, w, h = icon("noto", "peach")
    # the peach's reds and oranges become a plum's deep violet; its leaves stay green
    return recolour(body, (340, 40), 272, sat=0.55, light=0.45), w, h


def fig():
    body, w, h = icon("noto", "pear")
    # the pear's yellow-greens become a ripe fig's purple; the stalk stays brown
    return recolour(body, (45, 90), 318, sat=0.55, light=0.55), w, h


# ---------------------------------------------------------------- bramble berries
def _half_width(t, widest):
    """Half the width of a bramble berry's outline at height t (0 under the calyx, 1 at the tip):
    full at the shoulders, narrowing to a rounded tip."""
    return widest * math.sin(math.pi * (0.1 + 0.9 * t)) ** 0.5 * (1.06 - 0.3 * t)


def _drupelets(cx, top, bottom, widest, r):
    """Centres of the drupelets of a berry seen from the side: offset rows from the calyx down,
    each row spanning the outline's width at its height."""
    spots = []
    y = top + r * 0.9
    row = 0
    while y <= bottom - r:
        half = _half_width((y - top) / (bottom - top), widest) - r * 0.8
        n = max(1, math.ceil(2 * half / (1.7 * r)) + (row % 2))
        for i in range(n):
            x = cx if n == 1 else cx - half + 2 * half * i / (n - 1)
            spots.append((x, y))
        y += r * 1.45
        row += 1
    return spots


def _berry(gid, base, light, dark, gloss, r, top=30, bottom=120, widest=44):
    cx = 64
    defs = (f'<radialGradient id="{gid}" cx="0.38" cy="0.32" r="0.7">'
            f'<stop offset="0" stop-color="{light}"/><stop offset="0.55" stop-color="{base}"/>'
            f'<stop offset="1" stop-color="{dark}"/></radialGradient>')
    parts = [defs]
    # the core behind the drupelets (the outline a little inset), so no gap shows through
    steps = 24
    side = [(_half_width(i / steps, widest) - r * 0.9, top + r * 0.5 + (bottom - top - r * 2.2) * i / steps)
            for i in range(steps + 1)]
    outline = [(cx + w, y) for w, y in side] + [(cx - w, y) for w, y in reversed(side)]
    parts.append('<path fill="%s" d="M%s Z"/>' % (dark, " L".join(f"{x:.2f} {y:.2f}" for x, y in outline)))
    for x, y in _drupelets(cx, top, bottom, widest, r):
        parts.append(f'<circle cx="{x:.2f}" cy="{y:.2f}" r="{r}" fill="url(#{gid})" stroke="{dark}" '
                     f'stroke-width="0.8"/>')
        parts.append(f'<ellipse cx="{x - r * 0.35:.2f}" cy="{y - r * 0.4:.2f}" rx="{r * 0.28:.2f}" '
                     f'ry="{r * 0.18:.2f}" fill="{gloss}" opacity="0.8"/>')
    parts.append(_calyx(cx, top + 1))
    return "".join(parts)


def _calyx(cx, y):
    """Five pointed green sepals spread over the berry's shoulders and a short stalk, in the icon
    set's leaf greens."""
    parts = [f'<path fill="none" stroke="#5b7a25" stroke-width="5" stroke-linecap="round" '
             f'd="M{cx} {y} C{cx + 1} {y - 10} {cx + 5} {y - 18} {cx + 11} {y - 24}"/>']
    for i, (angle, length) in enumerate(((165, 26), (125, 21), (90, 15), (55, 21), (15, 26))):
        fill = "#759937" if i % 2 else "#98b715"
        parts.append(f'<path fill="{fill}" transform="translate({cx} {y}) rotate({angle})" '
                     f'd="M0 -3 Q{length * 0.5} -7 {length} 0 Q{length * 0.5} 7 0 3Z"/>')
    return "".join(parts)


def raspberry():
    return _berry("raspberry", "#e0244a", "#ff8a9c", "#9e0c2c", "#ffd6de", 7.6), 128, 128


def blackberry():
    return _berry("blackberry", "#3a1b52", "#8a5fb0", "#14061f", "#d9c6ee", 7.0, top=32, bottom=116, widest=42), 128, 128


PICTURES = {"plum": plum, "fig": fig, "raspberry": raspberry, "blackberry": blackberry}
