"""Measures how well offline voices say the app's words, to choose the voice of the word sounds.

Every vocabulary word (all three lists) and the 26 letter names are synthesised with each candidate
voice, converted to 16 kHz, and recognised by pocketsphinx with a closed grammar of all the words (or
all the letters). Clean speech, and speech with pink noise at 20 and 15 dB SNR (two seeds each).
Needs: deps.sh --measure. Usage: python3 measure_speech.py [--quick] > speech_measurement.md
       python3 measure_speech.py --variants   (espeak-ng's speaker variants, clean speech only)"""
import concurrent.futures
import json
import os
import shutil
import subprocess
import sys
import tempfile
import threading

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "lib"))
import audio  # noqa: E402
import speech  # noqa: E402

MODEL = "/usr/share/pocketsphinx/model/en-us"
CMUDICT = os.path.join(MODEL, "cmudict-en-us.dict")
LETTER_PHONES = {
    "a": "EY", "b": "B IY", "c": "S IY", "d": "D IY", "e": "IY", "f": "EH F", "g": "JH IY",
    "h": "EY CH", "i": "AY", "j": "JH EY", "k": "K EY", "l": "EH L", "m": "EH M", "n": "EH N",
    "o": "OW", "p": "P IY", "q": "K Y UW", "r": "AA R", "s": "EH S", "t": "T IY", "u": "Y UW",
    "v": "V IY", "w": "D AH B AH L Y UW", "x": "EH K S", "y": "W AY", "z": "Z IY",
}

FEST = "festival"
ESPEAK = "espeak-ng"
# Every English voice of Debian's main archive: flite's five, festival's diphone voices (kal, ked) and
# its HTS voice (slt), espeak-ng's English accents, and FreeTTS. Festival voices are measured twice for
# letters: the spelled-out names ("ay", "bee") and the capital letter, whose name their lexicon knows.
# (festvox-kallpc8k and festvox-kdlpc8k are the same speakers as the 16 kHz packages, which they
# conflict with; the mbrola voices that espeak-ng lists are outside main.)
CANDIDATES = [
    ("flite kal", {"voice": "kal"}),
    ("flite kal16", {"voice": "kal16"}),
    ("flite kal16 slower, higher", {"voice": "kal16", "stretch": 1.12, "f0": 118, "f0_range": 22}),
    ("flite rms", {"voice": "rms"}),
    ("flite rms a little higher", speech.WORD_VOICE),
    ("flite rms higher", {"voice": "rms", "pitch_cents": 100}),
    ("flite rms slower", {"voice": "rms", "stretch": 1.1}),
    ("flite rms slower, higher (shipped before)", {"voice": "rms", "stretch": 1.1, "pitch_cents": 150}),
    ("flite slt", {"voice": "slt"}),
    ("flite awb", {"voice": "awb"}),
    ("flite awb a little slower", {"voice": "awb", "stretch": 1.2}),
    ("flite awb slower", speech.LETTER_VOICE),
    ("flite awb slower still", {"voice": "awb", "stretch": 1.4}),
    ("festival kal", {"engine": FEST, "voice": "kal_diphone"}),
    ("festival kal, capitals", {"engine": FEST, "voice": "kal_diphone", "letters": "capitals"}),
    ("festival kal slower, capitals", {"engine": FEST, "voice": "kal_diphone", "stretch": 1.3,
                                       "letters": "capitals"}),
    ("festival ked", {"engine": FEST, "voice": "ked_diphone"}),
    ("festival ked, capitals", {"engine": FEST, "voice": "ked_diphone", "letters": "capitals"}),
    ("festival ked slower, capitals", {"engine": FEST, "voice": "ked_diphone", "stretch": 1.3,
                                       "letters": "capitals"}),
    ("festival slt-hts", {"engine": FEST, "voice": "cmu_us_slt_arctic_hts"}),
    ("festival slt-hts, capitals", {"engine": FEST, "voice": "cmu_us_slt_arctic_hts", "letters": "capitals"}),
    ("festival slt-hts slower", {"engine": FEST, "voice": "cmu_us_slt_arctic_hts", "stretch": 1.2}),
    ("espeak-ng en-us", {"engine": ESPEAK, "voice": "en-us"}),
    ("espeak-ng en-us slower", {"engine": ESPEAK, "voice": "en-us", "stretch": 1.25}),
    ("espeak-ng en-us-nyc", {"engine": ESPEAK, "voice": "en-us-nyc"}),
    ("espeak-ng en-gb", {"engine": ESPEAK, "voice": "en-gb"}),
    ("espeak-ng en-gb-x-rp", {"engine": ESPEAK, "voice": "en-gb-x-rp"}),
    ("espeak-ng en-gb-scotland", {"engine": ESPEAK, "voice": "en-gb-scotland"}),
    ("espeak-ng en-gb-x-gbclan", {"engine": ESPEAK, "voice": "en-gb-x-gbclan"}),
    ("espeak-ng en-gb-x-gbcwmd", {"engine": ESPEAK, "voice": "en-gb-x-gbcwmd"}),
    ("espeak-ng en-029", {"engine": ESPEAK, "voice": "en-029"}),
    ("freetts kevin16", {"engine": "freetts", "voice": "kevin16"}),
    ("freetts kevin (8 kHz)", {"engine": "freetts", "voice": "kevin"}),
]
ESPEAK_VARIANTS = "/usr/lib/x86_64-linux-gnu/espeak-ng-data/voices/!v"
WORKERS = 4   # the measurement is CPU-bound; leave the rest of the machine to others
NOISE_SNRS = (20, 15)
NOISE_SEEDS = (1, 2)


def load_dict():
    d = {}
    with open(CMUDICT, encoding="utf-8") as f:
        for line in f:
            w, _, phones = line.strip().partition(" ")
            if "(" not in w and w not in d:
                d[w] = phones
    return d


def pronunciation(word, cmu):
    if word in cmu:
        return cmu[word]
    spoken = speech.spoken_word(word).split()
    if all(p in cmu for p in spoken):
        return " ".join(cmu[p] for p in spoken)
    raise KeyError(f"no pronunciation for {word}")


def write_grammar(words, phones, folder, name):
    gram = os.path.join(folder, name + ".gram")
    dic = os.path.join(folder, name + ".dict")
    with open(gram, "w") as f:
        f.write("#JSGF V1.0;\ngrammar g;\npublic <w> = " + " | ".join(words) + " ;\n")
    with open(dic, "w") as f:
        for w in words:
            f.write(f"{w} {phones[w]}\n")
    return gram, dic


def say(text, voice, tmp):
    return speech.synthesise(text, voice, tmp, f"m{threading.get_ident()}")


def pink(n, rng):
    spec = np.fft.rfft(rng.standard_normal(n))
    f = np.arange(len(spec))
    spec[1:] /= np.sqrt(f[1:])
    spec[0] = 0
    x = np.fft.irfft(spec, n)
    return x / np.sqrt(np.mean(x ** 2))


def recognise(clips, gram, dic, folder):
    """clips: {utterance id: 16 kHz floats}. Returns {utterance id: recognised word}."""
    ctl = os.path.join(folder, "ctl.txt")
    with open(ctl, "w") as f:
        for uid, x in clips.items():
            pcm = np.clip(np.round(x * 32767), -32768, 32767).astype("<i2")
            pcm.tofile(os.path.join(folder, uid + ".raw"))
            f.write(uid + "\n")
    hyp = os.path.join(folder, "out.hyp")
    subprocess.run(["pocketsphinx_batch", "-hmm", os.path.join(MODEL, "en-us"), "-jsgf", gram,
                    "-dict", dic, "-adcin", "yes", "-cepdir", folder, "-cepext", ".raw", "-ctl", ctl,
                    "-hyp", hyp, "-logfn", os.devnull], check=True)
    out = {}
    with open(hyp) as f:
        for line in f:
            head, _, tail = line.rstrip().rpartition(" (")
            out[tail.split()[0]] = head.strip()
    return out


def measure(label, voice, words, letters, phones, quick):
    tmp = tempfile.mkdtemp(prefix="measure-", dir="/tmp/build-assets")
    results = {}
    missed = {}
    for kind, items, texts in (("words", words, [speech.spoken_word(w) for w in words]),
                               ("letters", letters, [speech.letter_text(c, voice) for c in letters])):
        gram, dic = write_grammar(items, phones, tmp, kind)
        clean = {}
        for w, t in zip(items, texts):
            x, fs = say(t, voice, tmp)
            x = speech.to_rate(x, fs, 16000)
            x = np.concatenate([np.zeros(4800), x * (0.3 / max(1e-9, np.abs(x).max())), np.zeros(4800)])
            clean[w] = x
        conds = [("clean", None, None)]
        if not quick:
            conds += [(f"snr{s}", s, seed) for s in NOISE_SNRS for seed in NOISE_SEEDS]
        for cname, snr, seed in conds:
            clips = {}
            for i, (w, x) in enumerate(clean.items()):
                if snr is not None:
                    rng = np.random.default_rng(seed * 1000 + i)
                    speech_rms = np.sqrt(np.mean(x[np.abs(x) > 0.003] ** 2))
                    x = x + pink(len(x), rng) * speech_rms / 10 ** (snr / 20)
                clips[f"{kind}_{cname}_{i}"] = x
            heard = recognise(clips, gram, dic, tmp)
            wrong = [w for i, w in enumerate(items) if heard.get(f"{kind}_{cname}_{i}") != w]
            results.setdefault(kind, {})[cname] = len(items) - len(wrong)
            if cname == "clean":
                missed[kind] = wrong
    shutil.rmtree(tmp, ignore_errors=True)
    return label, voice, results, missed


def espeak_variants():
    """espeak-ng's voice variants (the "+NAME" that changes the speaker), on its US English voice."""
    if not os.path.isdir(ESPEAK_VARIANTS):
        return []
    return [(f"espeak-ng en-us+{n}", {"engine": ESPEAK, "voice": f"en-us+{n}"})
            for n in sorted(os.listdir(ESPEAK_VARIANTS))]


def run_all(cands, words, letters, phones, quick):
    with concurrent.futures.ThreadPoolExecutor(max_workers=WORKERS) as ex:
        futs = [ex.submit(measure, label, v, words, letters, phones, quick) for label, v in cands]
        return [f.result() for f in futs]


def chosen_label(voice):
    return " (chosen for words)" if voice == speech.WORD_VOICE else \
        " (chosen for letters)" if voice == speech.LETTER_VOICE else ""


def main():
    quick = "--quick" in sys.argv
    os.makedirs("/tmp/build-assets", exist_ok=True)
    with open(os.path.join(HERE, "content", "vocabulary.json"), encoding="utf-8") as f:
        vocab = json.load(f)
    words = sorted({i["en"].lower() for k in ("animals", "fruit", "food") for i in vocab[k]})
    letters = [chr(c) for c in range(ord("a"), ord("z") + 1)]
    cmu = load_dict()
    phones = {w: pronunciation(w, cmu) for w in words}
    phones.update(LETTER_PHONES)
    if "--variants" in sys.argv:
        rows = run_all(espeak_variants(), words, letters, phones, True)
        print(f"## espeak-ng voice variants on en-us, clean only: words /{len(words)}, letters /{len(letters)}\n")
        print("| variant | words clean | letters clean |\n|---|---|---|")
        for label, _, r, _ in sorted(rows, key=lambda row: (-row[2]["words"]["clean"], row[0])):
            print(f"| {label} | {r['words']['clean']} | {r['letters']['clean']} |")
        return
    rows = run_all(CANDIDATES, words, letters, phones, quick)
    nw, nl = len(words), len(letters)
    noisy = len(NOISE_SNRS) * len(NOISE_SEEDS)
    print(f"# Speech measurement: {nw} vocabulary words, {nl} letter names, closed grammar\n")
    print("| voice | words clean /%d | words in noise /%d (mean) | letters clean /%d | "
          "letters in noise /%d (mean) | letters missed clean |" % (nw, nw, nl, nl))
    print("|---|---|---|---|---|---|")
    for (label, voice), (_, _, r, missed) in zip(CANDIDATES, rows):
        wn = sum(v for k, v in r["words"].items() if k != "clean") / noisy if not quick else float("nan")
        ln = sum(v for k, v in r["letters"].items() if k != "clean") / noisy if not quick else float("nan")
        print(f"| {label}{chosen_label(voice)} | {r['words']['clean']} | {wn:.1f} | {r['letters']['clean']} | "
              f"{ln:.1f} | {' '.join(missed['letters']) or '-'} |")
    print("\nWords missed clean: " + "; ".join(
        f"{label}: {' '.join(missed['words']) or '-'}" for label, _, _, missed in rows))


if __name__ == "__main__":
    main()
