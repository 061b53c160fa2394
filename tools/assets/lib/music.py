"""The background music: a cheerful 60-second piece (120 beats a minute, 30 bars of 4/4 in C major)
with melody, bass, off-beat chords and simple drums, rendered as a seamless loop: every sound that
rings past the end is folded back onto the start, and the reverb is a circular convolution, so the
last sample leads into the first without a click."""
import numpy as np
from scipy.signal import butter, sosfilt

FS = 44100
BPM = 120
BARS = 30
EIGHTH = 60 / BPM / 2
LENGTH = int(round(BARS * 8 * EIGHTH * FS))  # exactly 60 s

CHORDS = {  # root (MIDI, bass octave) and the three notes of the chord (MIDI, middle octave)
    "C": (36, (60, 64, 67)), "G": (43, (59, 62, 67)), "Am": (45, (60, 64, 69)),
    "F": (41, (60, 65, 69)), "Em": (40, (59, 64, 67)),
}
SECTION_A = ["C", "G", "Am", "F", "C", "G", "F", "G"]
SECTION_B = ["F", "G", "Em", "Am", "F", "G", "C", "C"]
SECTION_C = ["Am", "F", "C", "G", "F", "G"]
PROGRESSION = SECTION_A + SECTION_B + SECTION_A + SECTION_C

# melody, bar by bar: (MIDI note or None for a rest, length in eighths); each bar holds 8 eighths
MELODY_A = [
    [(76, 2), (79, 2), (79, 1), (81, 1), (79, 2)],
    [(74, 2), (71, 1), (74, 1), (79, 3), (None, 1)],
    [(72, 2), (76, 2), (81, 2), (79, 1), (76, 1)],
    [(77, 3), (76, 1), (74, 2), (None, 2)],
    [(76, 2), (79, 2), (84, 2), (83, 1), (81, 1)],
    [(79, 2), (74, 1), (76, 1), (79, 2), (83, 2)],
    [(81, 2), (77, 1), (81, 1), (79, 2), (77, 2)],
    [(76, 2), (74, 2), (71, 2), (None, 2)],
]
MELODY_B = [
    [(81, 1), (81, 1), (81, 2), (77, 2), (72, 2)],
    [(79, 1), (79, 1), (79, 2), (74, 2), (71, 2)],
    [(76, 2), (79, 2), (83, 2), (79, 2)],
    [(81, 3), (79, 1), (76, 2), (None, 2)],
    [(77, 2), (81, 2), (84, 2), (81, 2)],
    [(83, 2), (79, 2), (74, 2), (79, 2)],
    [(84, 4), (79, 2), (76, 2)],
    [(72, 4), (None, 4)],
]
MELODY_C = [
    [(76, 1), (77, 1), (76, 1), (74, 1), (72, 2), (69, 2)],
    [(72, 2), (77, 2), (81, 2), (77, 2)],
    [(79, 2), (76, 2), (72, 2), (76, 2)],
    [(74, 2), (79, 2), (83, 2), (79, 2)],
    [(81, 2), (79, 2), (77, 2), (76, 2)],
    [(74, 3), (76, 1), (74, 2), (71, 2)],
]
MELODY = MELODY_A + MELODY_B + MELODY_A + MELODY_C


def hz(m):
    return 440.0 * 2 ** ((m - 69) / 12)


def _t(seconds):
    return np.arange(int(seconds * FS)) / FS


def _adsr(n, a, d, s, r):
    e = np.full(n, s)
    na, nd, nr = int(a * FS), int(d * FS), int(r * FS)
    na = min(na, n)
    e[:na] = np.linspace(0, 1, na)
    nd = min(nd, n - na)
    e[na:na + nd] = np.linspace(1, s, nd)
    nr = min(nr, n)
    e[n - nr:] *= np.linspace(1, 0, nr)
    return e


def lead(m, seconds):
    d = seconds + 0.08
    t = _t(d)
    vib = 1 + 0.004 * np.sin(2 * np.pi * 5.5 * t) * np.clip((t - 0.12) / 0.2, 0, 1)
    phase = 2 * np.pi * hz(m) * np.cumsum(vib) / FS
    x = sum(np.sin(k * phase) / k for k in (1, 3, 5, 7)) + 0.5 * np.sin(2 * phase)
    bell = np.sin(2 * np.pi * 2 * hz(m) * t) * np.exp(-t * 9) * 0.5
    return (x * 0.5 + bell) * _adsr(len(t), 0.006, 0.12, 0.55, 0.08)


def pluck(m, seconds=0.45):
    t = _t(seconds)
    f = hz(m)
    x = sum(np.sin(2 * np.pi * k * f * t) / k * np.exp(-t * (5 + 2.2 * k)) for k in range(1, 9))
    return x * _adsr(len(t), 0.003, 0.0, 1.0, 0.05)


def bass(m, seconds):
    d = seconds + 0.03
    t = _t(d)
    f = hz(m)
    x = 2 / np.pi * np.arcsin(np.sin(2 * np.pi * f * t)) + 0.6 * np.sin(2 * np.pi * f * t)
    return x * np.exp(-t * 2.2) * _adsr(len(t), 0.005, 0.0, 1.0, 0.04)


def kick():
    t = _t(0.35)
    phase = 2 * np.pi * np.cumsum(48 + 95 * np.exp(-t * 28)) / FS
    return np.sin(phase) * np.exp(-t * 9)


def snare(rng):
    t = _t(0.2)
    noise = sosfilt(butter(2, [1200, 7000], btype="band", fs=FS, output="sos"), rng.standard_normal(len(t)))
    return noise * np.exp(-t * 24) * 0.9 + np.sin(2 * np.pi * 190 * t) * np.exp(-t * 20) * 0.5


def hat(rng):
    t = _t(0.06)
    noise = sosfilt(butter(2, 7500, btype="high", fs=FS, output="sos"), rng.standard_normal(len(t)))
    return noise * np.exp(-t * 70)


def render():
    rng = np.random.default_rng(2024)
    tail = int(2.0 * FS)
    dry = np.zeros(LENGTH + tail)
    drums = np.zeros(LENGTH + tail)

    def put(buf, start_eighths, x, gain):
        i = int(round(start_eighths * EIGHTH * FS))
        buf[i:i + len(x)] += x * gain

    k = kick()
    for bar, name in enumerate(PROGRESSION):
        b0 = bar * 8
        root, triad = CHORDS[name]
        # melody
        pos = b0
        for note, length in MELODY[bar]:
            if note is not None:
                put(dry, pos, lead(note, length * EIGHTH * 0.92), 0.30)
            pos += length
        assert pos == b0 + 8, f"bar {bar + 1} of the melody does not fill 8 eighths"
        # bass: root, root, fifth, root, fifth, octave
        for start, length, interval in ((0, 2, 0), (2, 1, 0), (3, 1, 7), (4, 2, 0), (6, 1, 7), (7, 1, 12)):
            put(dry, b0 + start, bass(root + interval, length * EIGHTH * 0.9), 0.42)
        # off-beat chords
        for off in (1, 3, 5, 7):
            for m in triad:
                put(dry, b0 + off, pluck(m), 0.085)
        # drums, with a short fill at the end of every section
        fill = bar in (7, 15, 23, 29)
        for e in range(8):
            put(drums, b0 + e, hat(rng), 0.10 if e % 2 else 0.06)
        for e in (0, 4) + ((5,) if bar % 2 else ()):
            put(drums, b0 + e, k, 0.75)
        for e in ((2, 6) if not fill else (2, 5, 6, 6.5, 7, 7.5)):
            put(drums, b0 + e, snare(rng), 0.30 if not fill else 0.24)

    # fold everything that rings past the end back onto the start: a seamless loop
    mix = dry[:LENGTH].copy()
    mix[:tail] += dry[LENGTH:]
    beat = drums[:LENGTH].copy()
    beat[:tail] += drums[LENGTH:]

    # a small room: circular convolution with a decaying noise burst
    ir_t = _t(0.8)
    ir = rng.standard_normal(len(ir_t)) * np.exp(-ir_t * 6.0)
    ir = sosfilt(butter(1, 5000, btype="low", fs=FS, output="sos"), ir)
    ir /= np.sqrt(np.sum(ir ** 2))
    h = np.zeros(LENGTH)
    h[:len(ir)] = ir
    wet = np.fft.irfft(np.fft.rfft(mix) * np.fft.rfft(h), LENGTH)
    out = mix + 0.22 * wet + beat
    return out
