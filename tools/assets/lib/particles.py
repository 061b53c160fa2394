"""Particle textures: soft glows on a transparent ground, white or lightly coloured so that tints
and additive blending work. Nothing here has a hard edge, so no particle ever looks like a square."""
import math

from svgkit import doc, rgrad

WHITE_GLOW = [(0, "#ffffff", 1), (0.25, "#ffffff", 0.85), (0.6, "#ffffff", 0.3), (1, "#ffffff", 0)]


def _glow(w, h, stops, rx=None, ry=None):
    rx = rx or w / 2
    ry = ry or h / 2
    return doc(w, h, f'<ellipse cx="{w / 2}" cy="{h / 2}" rx="{rx}" ry="{ry}" fill="url(#g)"/>',
               rgrad("g", stops))


def spark():
    """16 x 32: a streak, long along y; the particle is turned to face its motion."""
    stops = [(0, "#ffffff", 1), (0.3, "#fff8e1", 0.9), (0.65, "#ffe082", 0.35), (1, "#ffca28", 0)]
    return _glow(16, 32, stops)


def star():
    """8 x 8: a four-pointed twinkle with a round glow."""
    s = 8
    c = s / 2
    defs = rgrad("g", WHITE_GLOW)
    body = f'<circle cx="{c}" cy="{c}" r="{c}" fill="url(#g)" opacity="0.7"/>'
    p = (f'M{c} 0 Q{c + 0.55} {c - 0.55} {s} {c} Q{c + 0.55} {c + 0.55} {c} {s} '
         f'Q{c - 0.55} {c + 0.55} 0 {c} Q{c - 0.55} {c - 0.55} {c} 0 Z')
    body += f'<path d="{p}" fill="#fff"/>'
    return doc(s, s, body, defs)


def bubble():
    """64 x 64: a soap bubble, rim and highlight, nearly clear in the middle."""
    defs = rgrad("rim", [(0, "#ffffff", 0.05), (0.72, "#ffffff", 0.12), (0.9, "#ffffff", 0.7),
                         (1, "#ffffff", 0)])
    defs += rgrad("hl", [(0, "#ffffff", 0.95), (1, "#ffffff", 0)])
    body = '<circle cx="32" cy="32" r="31" fill="url(#rim)"/>'
    body += '<ellipse cx="22" cy="20" rx="9" ry="6" transform="rotate(-35 22 20)" fill="url(#hl)"/>'
    body += '<circle cx="43" cy="44" r="3" fill="url(#hl)" opacity="0.6"/>'
    return doc(64, 64, body, defs)


def jet_flame():
    """128 x 128: a warm, soft glow (the sun's spots)."""
    stops = [(0, "#ffffff", 1), (0.2, "#fff9c4", 0.9), (0.5, "#ffcc80", 0.45), (1, "#ff9800", 0)]
    return _glow(128, 128, stops)


def flare():
    """128 x 128: a lens flare, a round glow with thin rays."""
    defs = rgrad("g", [(0, "#ffffff", 1), (0.15, "#fffde7", 0.8), (0.45, "#fff59d", 0.25), (1, "#fff59d", 0)])
    defs += ('<linearGradient id="ray" x1="0" y1="0" x2="1" y2="0">'
             '<stop offset="0" stop-color="#fff" stop-opacity="0"/>'
             '<stop offset="0.5" stop-color="#fff" stop-opacity="0.8"/>'
             '<stop offset="1" stop-color="#fff" stop-opacity="0"/></linearGradient>')
    body = '<circle cx="64" cy="64" r="64" fill="url(#g)"/>'
    for i, (length, width) in enumerate([(60, 2.2), (44, 1.4), (60, 2.2), (44, 1.4), (52, 1.8), (38, 1.2)]):
        a = i * 30
        body += (f'<rect x="{64 - length}" y="{64 - width / 2}" width="{2 * length}" height="{width}" '
                 f'rx="{width / 2}" fill="url(#ray)" transform="rotate({a} 64 64)"/>')
    body += '<circle cx="64" cy="64" r="7" fill="#fff"/>'
    return doc(128, 128, body, defs)


def _puff(size, seed, colour="#eeeeee"):
    """A soft puff of smoke: turbulence shaped by a round, fading mask."""
    c = size / 2
    defs = rgrad("m", [(0, "#ffffff", 1), (0.5, "#ffffff", 0.6), (1, "#ffffff", 0)])
    defs += (f'<filter id="t" x="0" y="0" width="100%" height="100%">'
             f'<feTurbulence type="fractalNoise" baseFrequency="{3.2 / size:.4f}" numOctaves="3" seed="{seed}"/>'
             f'<feColorMatrix type="matrix" values="0 0 0 0 1  0 0 0 0 1  0 0 0 0 1  1.6 0 0 0 -0.35"/>'
             f'</filter><mask id="mk"><circle cx="{c}" cy="{c}" r="{c}" fill="url(#m)"/></mask>')
    body = (f'<g mask="url(#mk)"><rect width="{size}" height="{size}" fill="{colour}" opacity="0.55"/>'
            f'<rect width="{size}" height="{size}" filter="url(#t)" opacity="0.9"/></g>')
    return doc(size, size, body, defs)


def smoke():
    return _puff(128, 4)


def jet_smoke():
    return _puff(32, 8)


def flame():
    """128 x 128: a fire blob, white-hot in the middle, licked by turbulence at its rim."""
    defs = rgrad("g", [(0, "#ffffff", 1), (0.2, "#fff59d", 0.95), (0.45, "#ffb74d", 0.7),
                       (0.75, "#ff7043", 0.25), (1, "#e64a19", 0)])
    defs += ('<filter id="d" x="-10%" y="-10%" width="120%" height="120%">'
             '<feTurbulence type="fractalNoise" baseFrequency="0.035" numOctaves="2" seed="2" result="n"/>'
             '<feDisplacementMap in="SourceGraphic" in2="n" scale="18" xChannelSelector="R" yChannelSelector="G"/>'
             '</filter>')
    body = '<circle cx="64" cy="64" r="54" fill="url(#g)" filter="url(#d)"/>'
    return doc(128, 128, body, defs)


def jet_burst():
    """32 x 8: a short streak of flame along x."""
    stops = [(0, "#ffffff", 1), (0.3, "#fff59d", 0.9), (0.65, "#ffab40", 0.45), (1, "#ff6d00", 0)]
    return _glow(32, 8, stops)


def water_ring():
    defs = rgrad("g", [(0, "#e0f7fa", 0), (0.68, "#e0f7fa", 0.0), (0.82, "#ffffff", 0.75),
                       (0.9, "#b2ebf2", 0.35), (1, "#b2ebf2", 0)])
    return doc(128, 128, '<circle cx="64" cy="64" r="64" fill="url(#g)"/>', defs)


def _twinkle(cx, cy, r, opacity=1.0):
    k = r * 0.12
    p = (f'M{cx} {cy - r} Q{cx + k} {cy - k} {cx + r} {cy} Q{cx + k} {cy + k} {cx} {cy + r} '
         f'Q{cx - k} {cy + k} {cx - r} {cy} Q{cx - k} {cy - k} {cx} {cy - r} Z')
    return f'<path d="{p}" fill="#fff" opacity="{opacity}"/>'


def sparks1():
    """128 x 128: a little cluster of twinkles around a faint glow."""
    defs = rgrad("g", [(0, "#e0f7fa", 0.55), (0.5, "#e0f7fa", 0.15), (1, "#e0f7fa", 0)])
    defs += rgrad("s", WHITE_GLOW)
    body = '<circle cx="64" cy="64" r="64" fill="url(#g)"/>'
    for cx, cy, r in [(64, 64, 30), (38, 44, 14), (92, 50, 11), (80, 92, 16), (42, 88, 9)]:
        body += f'<circle cx="{cx}" cy="{cy}" r="{r * 0.5}" fill="url(#s)"/>' + _twinkle(cx, cy, r)
    return doc(128, 128, body, defs)


def water_bump():
    """128 x 128: a round glint on the water."""
    defs = rgrad("g", [(0, "#ffffff", 0.0), (0.55, "#e1f5fe", 0.15), (0.8, "#ffffff", 0.55), (1, "#ffffff", 0)])
    defs += rgrad("h", [(0, "#ffffff", 0.9), (1, "#ffffff", 0)])
    body = '<circle cx="64" cy="64" r="60" fill="url(#g)"/>'
    body += '<ellipse cx="46" cy="42" rx="18" ry="10" transform="rotate(-35 46 42)" fill="url(#h)"/>'
    return doc(128, 128, body, defs)
