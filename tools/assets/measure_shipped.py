"""Measures the word and letter recordings as shipped: the files of assets/ as the app plays them.

Every file of assets/letter_sound/ and assets/english/ goes through play_through_mixer (SDL_mixer opened
as the desktop app opens it, at 44100 Hz stereo: the same decoder, the app's channel volume and its
limiter), is taken to mono 16 kHz, gets a moment of silence before and after, and is recognised by
pocketsphinx (Debian's en-us model) against a closed JSGF grammar of all the words (or all 26 letter
names). The first condition is the one reported: 0.3 s of silence before, at the level the app plays it
(no gain of its own). The others check that the figure does not hang on that one point: a shorter and a
longer lead-in, the same files 20 dB quieter (one fixed gain for every file), and the files decoded as
the web build's browser decodes them (FFmpeg's MP3 decoder, resampled to a 48 kHz audio context).
Needs: deps.sh --measure. Usage: python3 measure_shipped.py [ASSETS_DIR]"""
import json
import os
import subprocess
import sys
import tempfile

import numpy as np
from scipy.signal import resample_poly

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)
import measure_speech as ms  # noqa: E402

PLAYER_SRC = os.path.join(HERE, "play_through_mixer.cpp")
LIMITER_SRC = os.path.join(ROOT, "src", "engine", "sdl", "mix_limiter.cpp")
# (seconds of silence before the recording, gain in dB, decoded as by the web build); the first is the
# figure reported
CONDITIONS = ((0.3, 0, False), (0.1, 0, False), (0.6, 0, False), (0.3, -20, False), (0.3, 0, True))
TAIL = 0.3   # seconds of silence after it
CATEGORY_FOLDERS = ("english/animal", "english/fruit", "english/food")


def build_player(tmp):
    exe = os.path.join(tmp, "play_through_mixer")
    flags = subprocess.run(["sdl2-config", "--cflags", "--libs"], check=True, capture_output=True,
                           text=True).stdout.split()
    subprocess.run(["g++", "-std=c++17", "-O2", "-I", os.path.join(ROOT, "src"), PLAYER_SRC, LIMITER_SRC,
                    "-o", exe] + flags + ["-lSDL2_mixer"], check=True)
    return exe


def played(exe, files, tmp):
    """{path: mono floats at 16 kHz} of what the app's mixer gives the device for each file."""
    out = subprocess.run([exe, tmp] + files, check=True, capture_output=True, text=True).stdout
    clips = {}
    for line in out.splitlines():
        n, rate, channels, _frames, path = line.split(" ", 4)
        pcm = np.fromfile(os.path.join(tmp, n + ".raw"), dtype="<i2").astype(np.float64) / 32768
        x = pcm.reshape(-1, int(channels)).mean(axis=1)
        assert int(rate) == 44100
        clips[path] = resample_poly(x, 160, 441)
    return clips


def decoded_for_web(files):
    """{path: mono floats at 16 kHz} of each file decoded by FFmpeg at the usual 48 kHz of a browser."""
    clips = {}
    for path in files:
        raw = subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-i", path, "-ar", "48000", "-ac", "1",
                              "-f", "s16le", "-"], check=True, capture_output=True).stdout
        x = np.frombuffer(raw, dtype="<i2").astype(np.float64) / 32768
        clips[path] = resample_poly(x, 1, 3)
    return clips


def onset(x, fs=16000, threshold_db=-45.0):
    """Seconds from the start of the file to its first sound above the threshold."""
    loud = np.nonzero(np.abs(x) > 10 ** (threshold_db / 20))[0]
    return loud[0] / fs if len(loud) else float("nan")


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    assets = os.path.abspath(args[0] if args else os.path.join(ROOT, "assets"))
    with open(os.path.join(HERE, "content", "vocabulary.json"), encoding="utf-8") as f:
        vocab = json.load(f)
    words = sorted({i["en"].lower() for k in ("animals", "fruit", "food") for i in vocab[k]})
    letters = [chr(c) for c in range(ord("a"), ord("z") + 1)]
    cmu = ms.load_dict()
    phones = {w: ms.pronunciation(w, cmu) for w in words}
    phones.update(ms.LETTER_PHONES)

    os.makedirs("/tmp/build-assets", exist_ok=True)
    tmp = tempfile.mkdtemp(prefix="shipped-", dir="/tmp/build-assets")
    exe = build_player(tmp)
    sets = {
        "letters": {c: os.path.join(assets, "letter_sound", c + ".mp3") for c in letters},
        "words": {},
    }
    for folder in CATEGORY_FOLDERS:
        for name in sorted(os.listdir(os.path.join(assets, folder))):
            if name.endswith(".mp3"):
                sets["words"][name[:-4].lower()] = os.path.join(assets, folder, name)
    missing = [w for w in words if w not in sets["words"]]
    if missing:
        raise SystemExit("no recording for " + " ".join(missing))

    print(f"## Per file, as shipped ({os.path.relpath(assets, ROOT)}/, measure_shipped.py)\n")
    for kind, items in (("letters", letters), ("words", words)):
        paths = sets[kind]
        clips = played(exe, [paths[w] for w in items], tmp)
        web = decoded_for_web([paths[w] for w in items])
        gram, dic = ms.write_grammar(items, phones, tmp, kind)
        heard = []
        for c, (lead, gain_db, for_web) in enumerate(CONDITIONS):
            gain = 10 ** (gain_db / 20)
            source = web if for_web else clips
            batch = {f"{kind}_{c}_{i}": np.concatenate(
                [np.zeros(int(lead * 16000)), source[paths[w]] * gain, np.zeros(int(TAIL * 16000))])
                for i, w in enumerate(items)}
            got = ms.recognise(batch, gram, dic, tmp)
            heard.append([got.get(f"{kind}_{c}_{i}", "") for i in range(len(items))])
        names = [f"{lead:g} s" + (f", {gain_db} dB" if gain_db else "") + (", web decoder" if for_web else "")
                 for lead, gain_db, for_web in CONDITIONS]
        scores = ", ".join(f"{sum(h == w for h, w in zip(hs, items))} of {len(items)} after {n}"
                           for hs, n in zip(heard, names))
        print(f"### {kind}: {scores}\n")
        print("| item | file | kB | seconds played | first sound ms | peak dBFS | " +
              " | ".join(f"heard after {n}" for n in names) + " |")
        print("|---|---|---|---|---|---|" + "---|" * len(names))
        for i, w in enumerate(items):
            x = clips[paths[w]]
            peak = 20 * np.log10(max(1e-9, np.abs(x).max()))
            marks = " | ".join(hs[i] if hs[i] == w else f"**{hs[i] or '(nothing)'}**" for hs in heard)
            print(f"| {w} | {os.path.relpath(paths[w], assets)} | {os.path.getsize(paths[w]) / 1000:.1f} | "
                  f"{len(x) / 16000:.2f} | {onset(x) * 1000:.0f} | {peak:.1f} | {marks} |")
        print()
    subprocess.run(["rm", "-rf", tmp], check=True)


if __name__ == "__main__":
    main()
