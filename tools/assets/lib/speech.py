"""Offline speech with flite: the spoken words, the letter names and the spoken animal calls."""
import os
import subprocess

import numpy as np
from scipy.signal import resample_poly

import audio

# The voice chosen by measure_speech.py (flite rms measured best on clean speech): a little slower
# than its default and lifted by a semitone and a half, which keeps it clear and sounds friendlier.
WORD_VOICE = {"voice": "rms", "stretch": 1.1, "pitch_cents": 150}
# The animal calls: the same engine, livelier (higher and more sing-song).
CRY_VOICE = {"voice": "kal16", "stretch": 1.2, "f0": 165, "f0_range": 45}

# How each letter name is written so that the voice says the name and not a sound or an article.
LETTER_NAMES = {
    "a": "ay", "b": "bee", "c": "see", "d": "dee", "e": "ee", "f": "eff", "g": "jee", "h": "aitch",
    "i": "eye", "j": "jay", "k": "kay", "l": "el", "m": "em", "n": "en", "o": "oh", "p": "pee",
    "q": "queue", "r": "are", "s": "ess", "t": "tee", "u": "you", "v": "vee", "w": "double you",
    "x": "ex", "y": "why", "z": "zee",
}

# Words that read better to the voice written a little differently.
SPOKEN_FORM = {"icecream": "ice cream", "hotdog": "hot dog", "greenapple": "green apple"}


def synthesise(text, voice, tmp_dir, tag):
    """Speech of `text` as mono floats at the voice's own rate, silence trimmed at both ends."""
    raw = os.path.join(tmp_dir, f"{tag}.{os.getpid()}.tts.wav")
    cmd = ["flite", "-voice", voice["voice"]]
    if voice.get("stretch"):
        cmd += ["--setf", f"duration_stretch={voice['stretch']}"]
    if voice.get("f0"):
        cmd += ["--setf", f"int_f0_target_mean={voice['f0']}"]
    if voice.get("f0_range"):
        cmd += ["--setf", f"int_f0_target_stddev={voice['f0_range']}"]
    cmd += ["-t", text, "-o", raw]
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    if voice.get("pitch_cents"):
        shifted = raw + ".pitch.wav"
        subprocess.run(["sox", "-R", "-D", raw, shifted, "pitch", str(voice["pitch_cents"])], check=True)
        os.replace(shifted, raw)
    x, fs = audio.read_wav(raw)
    os.remove(raw)
    return trim(x, fs), fs


def trim(x, fs, threshold_db=-55.0, pad_start=0.03, pad_end=0.12):
    """Cuts leading and trailing silence below the threshold and pads a little, with short fades."""
    thr = 10 ** (threshold_db / 20)
    loud = np.nonzero(np.abs(x) > thr)[0]
    if len(loud) == 0:
        return x
    a = max(0, loud[0] - int(0.005 * fs))
    b = min(len(x), loud[-1] + int(0.02 * fs))
    y = x[a:b].copy()
    fade = min(len(y) // 4, int(0.004 * fs))
    if fade > 0:
        y[:fade] *= np.linspace(0, 1, fade)
        y[-fade:] *= np.linspace(1, 0, fade)
    return np.concatenate([np.zeros(int(pad_start * fs)), y, np.zeros(int(pad_end * fs))])


def to_rate(x, fs, rate):
    if fs == rate:
        return x
    from math import gcd
    g = gcd(fs, rate)
    return resample_poly(x, rate // g, fs // g)


def spoken_word(word):
    return SPOKEN_FORM.get(word, word)
