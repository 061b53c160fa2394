"""Full-screen backgrounds. They are stretched to the content size of the device (320 to 360 wide,
480 to 570 high), so they hold no shape that a small stretch would spoil."""
import random

from svgkit import doc, emoji, rgrad, vgrad

W, H = 360, 570


def _clouds(rng, n, y0, y1, opacity=0.9):
    out = ""
    for _ in range(n):
        x = rng.uniform(10, W - 10)
        y = rng.uniform(y0, y1)
        s = rng.uniform(0.7, 1.3)
        out += (f'<g transform="translate({x:.1f} {y:.1f}) scale({s:.2f})" opacity="{opacity}">'
                '<ellipse cx="0" cy="0" rx="30" ry="13" fill="#fff"/>'
                '<circle cx="-12" cy="-8" r="12" fill="#fff"/><circle cx="8" cy="-12" r="15" fill="#fff"/>'
                '</g>')
    return out


def _blur(sd, fid):
    return (f'<filter id="{fid}" x="-20%" y="-20%" width="140%" height="140%">'
            f'<feGaussianBlur stdDeviation="{sd}"/></filter>')


def bg_menu():
    rng = random.Random(11)
    defs = vgrad("sky", "#4fc3f7", "#e1f5fe", "#b3e5fc") + vgrad("hill1", "#aed581", "#7cb342")
    defs += vgrad("hill2", "#9ccc65", "#558b2f") + _blur(2.5, "cb")
    body = f'<rect width="{W}" height="{H}" fill="url(#sky)"/>'
    body += f'<g filter="url(#cb)">{_clouds(rng, 6, 40, 260)}</g>'
    body += f'<path d="M0 420 Q90 370 190 410 T360 395 L360 570 L0 570 Z" fill="url(#hill1)"/>'
    body += f'<path d="M0 470 Q120 430 230 468 T360 455 L360 570 L0 570 Z" fill="url(#hill2)"/>'
    for _ in range(26):
        x, y = rng.uniform(8, W - 8), rng.uniform(440, 560)
        c = rng.choice(["#fff176", "#ff8a80", "#ffffff", "#f48fb1", "#ce93d8"])
        body += (f'<g transform="translate({x:.1f} {y:.1f})">'
                 + "".join(f'<circle cx="{dx}" cy="{dy}" r="2.6" fill="{c}"/>' for dx, dy in
                           ((0, -3), (3, 0), (0, 3), (-3, 0)))
                 + '<circle r="1.8" fill="#ffb300"/></g>')
    return doc(W, H, body, defs)


def bg_animals():
    rng = random.Random(5)
    defs = vgrad("sky", "#b3e5fc", "#e8f5e9") + vgrad("grass", "#c5e1a5", "#9ccc65") + _blur(2, "cb")
    body = f'<rect width="{W}" height="{H}" fill="url(#sky)"/>'
    body += f'<g filter="url(#cb)">{_clouds(rng, 4, 20, 70)}</g>'
    body += f'<path d="M0 110 Q180 80 360 110 L360 570 L0 570 Z" fill="url(#grass)"/>'
    # faint paw prints
    for _ in range(22):
        x, y = rng.uniform(10, W - 10), rng.uniform(130, 560)
        a = rng.uniform(-40, 40)
        body += (f'<g transform="translate({x:.1f} {y:.1f}) rotate({a:.0f})" fill="#689f38" opacity="0.18">'
                 '<ellipse cx="0" cy="4" rx="6" ry="5"/><circle cx="-6" cy="-4" r="2.4"/>'
                 '<circle cx="-2" cy="-7" r="2.4"/><circle cx="2.5" cy="-7" r="2.4"/><circle cx="6.5" cy="-4" r="2.4"/></g>')
    return doc(W, H, body, defs)


def bg_fruit():
    rng = random.Random(7)
    defs = vgrad("bg", "#fff3e0", "#ffe0b2")
    body = f'<rect width="{W}" height="{H}" fill="url(#bg)"/>'
    for row in range(12):
        for col in range(7):
            x = 26 + col * 52 + (26 if row % 2 else 0)
            y = 24 + row * 50
            c = rng.choice(["#ffab91", "#c5e1a5", "#fff59d", "#f8bbd0"])
            body += f'<circle cx="{x}" cy="{y}" r="13" fill="{c}" opacity="0.55"/>'
            body += (f'<path d="M{x} {y - 13} q5 -7 10 -4 q-4 6 -10 4" fill="#9ccc65" opacity="0.55"/>')
    return doc(W, H, body, defs)


def bg_food():
    defs = vgrad("bg", "#fffde7", "#fff9c4")
    body = f'<rect width="{W}" height="{H}" fill="url(#bg)"/>'
    stripes = ""
    for i in range(0, W + 30, 30):
        stripes += f'<rect x="{i}" y="0" width="15" height="{H}" fill="#ef9a9a" opacity="0.22"/>'
    for j in range(0, H + 30, 30):
        stripes += f'<rect x="0" y="{j}" width="{W}" height="15" fill="#ef9a9a" opacity="0.22"/>'
    body += stripes
    return doc(W, H, body, defs)


def bg_water():
    rng = random.Random(3)
    defs = vgrad("sea", "#4fc3f7", "#01579b", "#0288d1") + vgrad("sand", "#ffe0b2", "#ffcc80")
    defs += vgrad("ray", "#ffffff", "#ffffff") + _blur(6, "rb")
    defs += ('<linearGradient id="rayfade" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#fff" '
             'stop-opacity="0.35"/><stop offset="1" stop-color="#fff" stop-opacity="0"/></linearGradient>')
    body = f'<rect width="{W}" height="{H}" fill="url(#sea)"/>'
    rays = ""
    for x in (20, 95, 170, 250, 320):
        rays += f'<path d="M{x} -10 L{x + 40} -10 L{x + 110} 470 L{x + 40} 470 Z" fill="url(#rayfade)"/>'
    body += f'<g filter="url(#rb)" opacity="0.6">{rays}</g>'
    for _ in range(30):
        x, y, r = rng.uniform(5, W - 5), rng.uniform(10, 500), rng.uniform(2, 7)
        body += (f'<circle cx="{x:.1f}" cy="{y:.1f}" r="{r:.1f}" fill="#fff" fill-opacity="0.12" '
                 f'stroke="#fff" stroke-opacity="0.45" stroke-width="1"/>')
    for i, x in enumerate((18, 60, 290, 335)):
        h = rng.uniform(70, 120)
        c = ["#66bb6a", "#43a047", "#26a69a", "#7cb342"][i]
        body += (f'<path d="M{x} 560 C {x - 18} {560 - h * 0.35} {x + 18} {560 - h * 0.65} {x} {560 - h}" '
                 f'stroke="{c}" stroke-width="9" fill="none" stroke-linecap="round"/>')
    body += '<path d="M0 540 Q90 520 180 538 T360 532 L360 570 L0 570 Z" fill="url(#sand)"/>'
    for _ in range(14):
        x, y = rng.uniform(5, W - 5), rng.uniform(545, 566)
        body += f'<ellipse cx="{x:.1f}" cy="{y:.1f}" rx="3" ry="1.6" fill="#ffb74d" opacity="0.7"/>'
    body += emoji("spiral-shell", 250, 552, 20) + emoji("coral", 120, 540, 34)
    return doc(W, H, body, defs)


def bg_star():
    """The profile screen's background: light, so that black labels read on it."""
    w, h = 380, 570
    rng = random.Random(9)
    defs = vgrad("bg", "#e1bee7", "#e3f2fd", "#f3e5f5")
    body = f'<rect width="{w}" height="{h}" fill="url(#bg)"/>'
    for _ in range(45):
        x, y = rng.uniform(5, w - 5), rng.uniform(5, h - 5)
        s = rng.uniform(3, 9)
        c = rng.choice(["#fff176", "#ffffff", "#ffcc80", "#f8bbd0"])
        pts = []
        for k in range(10):
            import math
            r = s if k % 2 == 0 else s * 0.45
            a = math.pi / 5 * k - math.pi / 2
            pts.append(f"{x + r * math.cos(a):.2f},{y + r * math.sin(a):.2f}")
        body += f'<polygon points="{" ".join(pts)}" fill="{c}" opacity="0.8"/>'
    return doc(w, h, body, defs)
