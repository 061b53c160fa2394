"""Offline speech: the spoken words, the letter names and the spoken animal calls."""
import os
import subprocess

import numpy as np
from scipy.signal import resample_poly

import audio

FREETTS = "/usr/share/java/freetts.jar"

# The voices chosen by measure_speech.py (speech_measurement.md), one speaker per set: the words in
# flite's rms, lifted by half a semitone; the letter names in flite's awb, a little slower, which says the
# e-set letters most distinctly of all the voices measured.
WORD_VOICE = {"voice": "rms", "pitch_cents": 50}
LETTER_VOICE = {"voice": "awb", "stretch": 1.3}
# Directions for single items, measured on the shipped files as the app plays them (measure_shipped.py):
# these words, said in the set's voice, sit on the edge between themselves and another word of the lists
# (cow and tomato or goat, owl and goat, pig and carrot, rice and fries), and the loudness matching and the
# MP3 encoding tip them over. Each is said a little slower (cow also a semitone higher), at a setting that
# is recognised after every decoder, lead-in and level tried (speech_measurement.md: pig and rice only
# just).
WORD_DIRECTIONS = {
    "cow": {"pitch_cents": 100, "stretch": 1.1},
    "owl": {"stretch": 1.1},
    "pig": {"stretch": 1.1},
    "rice": {"stretch": 1.3},
}
# The letter names of a consonant and "ee" are told apart by that consonant alone; said a little slower
# still, that consonant is long enough to survive the encoding (p, v and z were heard as b or g before).
EE_LETTERS = "bcdgptvz"
EE_LETTER_STRETCH = 1.4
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
SPOKEN_FORM = {}


def synthesise(text, voice, tmp_dir, tag):
    """Speech of `text` as mono floats at the voice's own rate, silence trimmed at both ends.

    `voice` names an engine ("flite" when absent, "festival", "espeak-ng" or "freetts"), its voice and
    optional changes: "stretch" (slower speech; the engine's own duration factor where it has one,
    else a time stretch by sox), "f0" and "f0_range" (flite's intonation targets) and "pitch_cents"
    (a pitch lift by sox)."""
    raw = os.path.join(tmp_dir, f"{tag}.{os.getpid()}.tts.wav")
    engine = voice.get("engine", "flite")
    stretch = voice.get("stretch")
    sox_stretch = None
    if engine == "flite":
        cmd = ["flite", "-voice", voice["voice"]]
        if stretch:
            cmd += ["--setf", f"duration_stretch={stretch}"]
        if voice.get("f0"):
            cmd += ["--setf", f"int_f0_target_mean={voice['f0']}"]
        if voice.get("f0_range"):
            cmd += ["--setf", f"int_f0_target_stddev={voice['f0_range']}"]
        cmd += ["-t", text, "-o", raw]
        _run(cmd)
    elif engine == "festival":
        cmd = ["text2wave", "-eval", f"(voice_{voice['voice']})"]
        if stretch and not voice["voice"].endswith("_hts"):
            cmd += ["-eval", f"(Parameter.set 'Duration_Stretch {stretch})"]
        elif stretch:
            sox_stretch = stretch   # the HTS engine takes no duration factor from festival
        cmd += ["-o", raw]
        _run(cmd, stdin=text)
    elif engine == "espeak-ng":
        cmd = ["espeak-ng", "-v", voice["voice"], "-w", raw]
        if stretch:
            cmd += ["-s", str(round(175 / stretch))]   # 175 words a minute is its default
        _run(cmd + [text])
    elif engine == "freetts":
        _run(["java", "-jar", FREETTS, "-voice", voice["voice"], "-dumpAudio", raw, "-text", text])
    else:
        raise ValueError(f"unknown speech engine {engine}")
    effects = []
    if sox_stretch:
        effects += ["tempo", "-s", f"{1 / sox_stretch:.4f}"]
    if voice.get("pitch_cents"):
        effects += ["pitch", str(voice["pitch_cents"])]
    if effects:
        changed = raw + ".fx.wav"
        subprocess.run(["sox", "-R", "-D", raw, changed] + effects, check=True)
        os.replace(changed, raw)
    x, fs = audio.read_wav(raw)
    os.remove(raw)
    return trim(x, fs), fs


def _run(cmd, stdin=None):
    subprocess.run(cmd, check=True, input=stdin, text=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)


def letter_text(letter, voice):
    """What the voice is given to say the name of a letter: its spelled-out name, or (for voices whose
    lexicon knows the names, "letters": "capitals") the capital letter itself, but "A" spelled out."""
    if voice.get("letters") == "capitals" and letter != "a":
        return letter.upper()
    return LETTER_NAMES[letter]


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


def word_voice(word):
    """The voice a vocabulary word is said in: the set's voice with the word's own directions."""
    return {**WORD_VOICE, **WORD_DIRECTIONS.get(word, {})}


def letter_voice(letter):
    """The voice a letter name is said in: the set's voice, slower for the names ending in "ee"."""
    if letter in EE_LETTERS:
        return {**LETTER_VOICE, "stretch": EE_LETTER_STRETCH}
    return LETTER_VOICE


def spoken_word(word):
    return SPOKEN_FORM.get(word, word)
