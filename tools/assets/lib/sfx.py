"""Synthesised sound effects: applause, the soft buzz, the explosion, the cues and a few animal calls.
Every random choice comes from a generator with a fixed seed, so every build gives the same samples."""
import numpy as np
from scipy.signal import butter, sosfilt

FS = 22050


def _t(seconds, fs=FS):
    return np.arange(int(seconds * fs)) / fs


def _band(x, lo, hi, fs=FS, order=2):
    return sosfilt(butter(order, [lo, hi], btype="band", fs=fs, output="sos"), x)


def _low(x, f, fs=FS, order=2):
    return sosfilt(butter(order, f, btype="low", fs=fs, output="sos"), x)


def _high(x, f, fs=FS, order=2):
    return sosfilt(butter(order, f, btype="high", fs=fs, output="sos"), x)


def _env(n, attack, release, fs=FS):
    e = np.ones(n)
    a = min(n, max(1, int(attack * fs)))
    r = min(n - a, max(1, int(release * fs)))
    e[:a] = np.linspace(0, 1, a)
    e[n - r:] *= np.linspace(1, 0, r)
    return e


def _tone(freqs, seconds, shape="sine", fs=FS):
    """A tone following a frequency curve (array or constant)."""
    n = int(seconds * fs)
    f = np.broadcast_to(np.asarray(freqs, dtype=float), (n,)) if np.ndim(freqs) == 0 else np.asarray(freqs)
    phase = 2 * np.pi * np.cumsum(f) / fs
    if shape == "sine":
        return np.sin(phase)
    if shape == "tri":
        return 2 / np.pi * np.arcsin(np.sin(phase))
    if shape == "soft_square":
        return np.tanh(3 * np.sin(phase))
    if shape == "saw":
        # a few harmonics only: soft, not buzzy
        return sum(np.sin(k * phase) / k for k in range(1, 7)) * 0.6
    raise ValueError(shape)


def applause(seconds=2.2, seed=3):
    rng = np.random.default_rng(seed)
    n = int(seconds * FS)
    out = np.zeros(n)
    t = _t(seconds)
    density = np.clip(t / 0.15, 0, 1) * np.exp(-np.maximum(t - 0.6, 0) * 1.6)
    clappers = [(rng.uniform(900, 2200), rng.uniform(0.18, 0.3)) for _ in range(14)]
    for centre, period in clappers:
        when = rng.uniform(0, period)
        while when < seconds - 0.1:
            i = int(when * FS)
            if rng.uniform() < density[i]:
                m = int(rng.uniform(0.02, 0.045) * FS)
                burst = rng.standard_normal(m) * np.exp(-np.arange(m) / (0.008 * FS))
                burst = _band(burst, centre * 0.6, min(centre * 1.8, FS / 2 - 100))
                out[i:i + m] += burst * rng.uniform(0.5, 1.0)
            when += period * rng.uniform(0.85, 1.15)
    return out * _env(n, 0.01, 0.5)


def soft_buzz():
    """A gentle "uh-uh": two short, low, rounded buzzes, the second a little lower."""
    parts = []
    for f, d in ((196, 0.16), (165, 0.24)):
        x = _tone(f * (1 + 0.01 * np.sin(2 * np.pi * 6 * _t(d))), d, "saw")
        x = _low(x, 900) * _env(len(x), 0.015, 0.07)
        parts += [x, np.zeros(int(0.05 * FS))]
    return np.concatenate(parts)


def explosion(seconds=1.6, seed=5):
    rng = np.random.default_rng(seed)
    n = int(seconds * FS)
    t = _t(seconds)
    noise = rng.standard_normal(n)
    boom = _low(noise, 600, order=4) * np.exp(-t * 3.2)
    crack = _band(noise, 800, 5000) * np.exp(-t * 14) * 0.6
    thump = np.sin(2 * np.pi * np.cumsum(40 + 60 * np.exp(-t * 12)) / FS) * np.exp(-t * 5) * 1.5
    return (boom * 2.5 + crack + thump) * _env(n, 0.002, 0.4)


def tick():
    """A soft wooden tick."""
    d = 0.06
    t = _t(d)
    x = (np.sin(2 * np.pi * 1800 * t) * 0.6 + np.sin(2 * np.pi * 2700 * t) * 0.3) * np.exp(-t * 90)
    return np.concatenate([x, np.zeros(int(0.03 * FS))])


def _bell_note(f, d, fs=FS):
    t = _t(d, fs)
    x = (np.sin(2 * np.pi * f * t) + 0.35 * np.sin(2 * np.pi * 2 * f * t) * np.exp(-t * 6)
         + 0.15 * np.sin(2 * np.pi * 3 * f * t) * np.exp(-t * 10))
    return x * np.exp(-t * 3.5) * _env(len(t), 0.006, 0.05, fs)


def _mix_notes(notes, total, fs=FS):
    out = np.zeros(int(total * fs))
    for start, x in notes:
        i = int(start * fs)
        m = min(len(x), len(out) - i)
        out[i:i + m] += x[:m]
    return out


def victory():
    """A short happy fanfare: a rising arpeggio and a held major chord."""
    c5 = 523.25
    step = [1, 5 / 4, 3 / 2, 2]
    notes = [(0.11 * i, _bell_note(c5 * r, 0.3)) for i, r in enumerate(step)]
    chord = sum(_bell_note(c5 * r, 1.1) for r in (1, 5 / 4, 3 / 2, 2))
    brass = sum(_tone(c5 * r, 1.1, "saw") for r in (1, 3 / 2)) * 0.25
    brass = _low(brass, 2500) * _env(len(brass), 0.03, 0.5)
    notes += [(0.46, chord * 0.6 + brass)]
    return _mix_notes(notes, 1.7)


def failure():
    """A short, gentle descending tone: three soft notes sliding down."""
    notes = []
    for i, f in enumerate((392.0, 329.63, 261.63)):
        d = 0.28 if i < 2 else 0.6
        glide = f * (1 - 0.03 * _t(d) / d)
        x = _tone(glide, d, "tri") * _env(int(d * FS), 0.02, d * 0.6)
        notes.append((i * 0.25, _low(x, 1500) * 0.8))
    return _mix_notes(notes, 1.2)


# ---------------------------------------------------------------- animal calls
def call_tweet(seed=2):
    rng = np.random.default_rng(seed)
    parts = []
    for _ in range(5):
        d = rng.uniform(0.07, 0.11)
        t = _t(d)
        f = 3200 + 1500 * np.sin(np.pi * t / d) + rng.uniform(-200, 200)
        parts += [_tone(f, d) * _env(len(t), 0.01, 0.03), np.zeros(int(rng.uniform(0.04, 0.09) * FS))]
    return np.concatenate(parts)


def call_hoot():
    parts = []
    for d, f in ((0.35, 400), (0.5, 380)):
        t = _t(d)
        x = _tone(f * (1 + 0.05 * np.sin(np.pi * t / d)), d) + 0.2 * _tone(2 * f, d)
        parts += [x * _env(len(t), 0.08, 0.2), np.zeros(int(0.18 * FS))]
    return np.concatenate(parts)


def call_squeak():
    parts = []
    for _ in range(3):
        d = 0.09
        t = _t(d)
        f = 2600 + 900 * t / d
        parts += [_tone(f, d, "tri") * _env(len(t), 0.008, 0.04), np.zeros(int(0.07 * FS))]
    return np.concatenate(parts)


def call_buzz(seed=4):
    d = 1.3
    t = _t(d)
    f = 220 * (1 + 0.08 * np.sin(2 * np.pi * 1.3 * t)) * (1 + 0.01 * np.sin(2 * np.pi * 31 * t))
    x = _band(_tone(f, d, "saw"), 150, 3000) * (0.6 + 0.4 * np.sin(2 * np.pi * 0.7 * t + 1) ** 2)
    return x * _env(len(t), 0.1, 0.3)


def call_hiss(seed=6):
    rng = np.random.default_rng(seed)
    d = 1.0
    x = _band(rng.standard_normal(int(d * FS)), 3000, 9000)
    return x * _env(len(x), 0.15, 0.4)


def call_trumpet():
    d = 1.0
    t = _t(d)
    f = 420 + 160 * np.sin(np.pi * np.minimum(t / 0.6, 1)) - 60 * t
    x = _tone(f * (1 + 0.015 * np.sin(2 * np.pi * 7 * t)), d, "saw")
    return _low(x, 3000) * _env(len(t), 0.05, 0.35)


CALLS = {"tweet": call_tweet, "hoot": call_hoot, "squeak": call_squeak, "buzz": call_buzz,
         "hiss": call_hiss, "trumpet": call_trumpet}
