"""Builds the resource folder from the sources in this folder.

Usage: python3 build.py OUT_DIR   (build.sh passes the repository's assets/ folder)
Everything is deterministic: fixed seeds, no time stamps, the same tools give the same bytes."""
import concurrent.futures
import json
import os
import shutil
import sqlite3
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "lib"))

import audio  # noqa: E402
import drawn  # noqa: E402
import fonts  # noqa: E402
import music  # noqa: E402
import pictures  # noqa: E402
import sfx  # noqa: E402
import speech  # noqa: E402
from svgkit import icon  # noqa: E402

TMP = "/tmp/build-assets/work"
CATEGORIES = (("animals", "animals.json", "english/animal/"), ("fruit", "fruit.json", "english/fruit/"),
              ("food", "food.json", "english/food/"))
GRID_COUNTS = {"animals": 29, "fruit": 23, "food": 18}
MAX_WORD = 10
LEVEL_COUNT = 12


def log(msg):
    print(f"[assets] {msg}", flush=True)


def load(name):
    with open(os.path.join(HERE, "content", name), encoding="utf-8") as f:
        return json.load(f)


def write_json(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(json.dumps(data, ensure_ascii=False, indent=1) + "\n")


# ---------------------------------------------------------------- content
def check_vocabulary(vocab):
    problems = []
    for cat, _, _ in CATEGORIES:
        items = vocab[cat]
        if len(items) < GRID_COUNTS[cat]:
            problems.append(f"{cat}: {len(items)} items, the grid shows {GRID_COUNTS[cat]}")
        seen = set()
        for it in items:
            en = it["en"]
            if not (en.isascii() and en.isalpha()) or len(en) > MAX_WORD:
                problems.append(f"{cat}: bad word {en!r}")
            if en != en.lower():
                problems.append(f"{cat}: {en!r} is not in lower case like the rest")
            if en.lower() in seen:
                problems.append(f"{cat}: {en!r} twice")
            seen.add(en.lower())
            for k in ("zh-Hant", "zh-Hans"):
                if not it.get(k):
                    problems.append(f"{cat}: {en!r} has no {k}")
            if "drawn" in it:
                if it["drawn"] not in drawn.PICTURES:
                    problems.append(f"{cat}: {en!r} names no drawn picture")
            else:
                icon("noto", it["emoji"])
    if not any(len(vocab[c]) > GRID_COUNTS[c] for c in GRID_COUNTS):
        problems.append("no list is longer than its grid")
    if problems:
        raise SystemExit("vocabulary: " + "; ".join(problems))


def build_content(out, vocab):
    for cat, file_name, _ in CATEGORIES:
        items = []
        for it in vocab[cat]:
            row = {"en": it["en"], "zh-Hant": it["zh-Hant"], "zh-Hans": it["zh-Hans"]}
            if cat == "animals":
                row["sound"] = "cry" in it
            items.append(row)
        write_json(os.path.join(out, file_name), items)


def build_seeds(out):
    write_json(os.path.join(out, "playerinfo.json"), [{
        "connected": False, "playername": "", "country": "", "city": "", "age": 0, "gender": "M",
        "mysql_player_id": 0, "playerid": 0, "rank_position": 0}])
    # the level table of a player who has not played yet
    write_json(os.path.join(out, "levels.json"),
               [{"highscore": 0, "complete": False} for _ in range(LEVEL_COUNT)])
    with open(pictures.ISO_3166, encoding="utf-8") as f:
        names = {c["alpha_2"]: c.get("common_name", c["name"]) for c in json.load(f)["3166-1"]}
    rows = []
    for src in load("ranking.json")["rows"]:
        row = {"playername": src["playername"], "country": src["country"],
               "country_name": names[src["country"]], "gender": src["gender"]}
        for k in ("age", "total_score"):
            if k in src:
                row[k] = src[k]
        for k in src.get("omit", []):
            row.pop(k, None)
        rows.append(row)
    write_json(os.path.join(out, "ranking_data.json"), rows)
    db = os.path.join(out, "voc.sqlite")
    if os.path.exists(db):
        os.remove(db)
    con = sqlite3.connect(db)
    con.execute("CREATE TABLE photo_query (num INTEGER, photo1 TEXT, photo2 TEXT, photo3 TEXT, "
                "photo4 TEXT, anwer TEXT)")
    con.commit()
    con.close()
    return rows


# ---------------------------------------------------------------- sounds
def sound_jobs(vocab):
    jobs = []
    for cat, _, prefix in CATEGORIES:
        for it in vocab[cat]:
            word = it["en"].lower()
            jobs.append(("word", prefix + word + ".mp3", word))
            if cat == "animals" and "cry" in it:
                jobs.append(("cry", "animals_sound/" + word + ".mp3", it["cry"]))
    for c in speech.LETTER_NAMES:
        jobs.append(("letter", f"letter_sound/{c}.mp3", c))
    for name in ("claphand", "bad", "tick", "victory", "failure"):
        jobs.append(("sfx", f"music/{name}.mp3", name))
    jobs.append(("sfx", "music/explosion2.aac", "explosion"))
    jobs.append(("music", "music/Day_With_Kate_060_sec_mp3.mp3", None))
    return jobs


SFX = {"claphand": sfx.applause, "bad": sfx.soft_buzz, "tick": sfx.tick, "victory": sfx.victory,
       "failure": sfx.failure, "explosion": sfx.explosion}


def make_sound(job, out):
    kind, path, what = job
    dest = os.path.join(out, path)
    tag = path.replace("/", "_")
    if kind in ("word", "letter"):
        voice = speech.word_voice(what) if kind == "word" else speech.letter_voice(what)
        text = speech.spoken_word(what) if kind == "word" else speech.letter_text(what, voice)
        x, fs = speech.synthesise(text, voice, TMP, tag)
        x = speech.to_rate(x, fs, audio.SPEECH_RATE)
        audio.encode_mp3(audio.normalise(x, audio.SPEECH_RATE), audio.SPEECH_RATE, dest, 64, TMP)
    elif kind == "cry":
        if what.startswith("synth:"):
            x = sfx.CALLS[what[6:]]()
            x = speech.trim(x, sfx.FS, -60)
        else:
            x, fs = speech.synthesise(what, speech.CRY_VOICE, TMP, tag)
            x = speech.to_rate(x, fs, audio.SPEECH_RATE)
        audio.encode_mp3(audio.normalise(x, audio.SPEECH_RATE), audio.SPEECH_RATE, dest, 64, TMP)
    elif kind == "sfx":
        x = audio.normalise(SFX[what](), sfx.FS)
        if path.endswith(".aac"):
            audio.encode_aac(x, sfx.FS, dest, TMP)
        else:
            audio.encode_mp3(x, sfx.FS, dest, 64, TMP)
    elif kind == "music":
        x = audio.normalise(music.render(), music.FS)
        audio.encode_mp3(x, music.FS, dest, 128, TMP)
    return dest


# ---------------------------------------------------------------- pictures
PICTURES = []


def render_picture(i, out):
    return pictures.render(PICTURES[i], out, TMP)


# ---------------------------------------------------------------- licences
def write_licences(out):
    import gzip
    with open(os.path.join(HERE, "content", "LICENSES.head"), encoding="utf-8") as f:
        text = f.read()
    with open(os.path.join(HERE, "content", "MIT-flag-icons.txt"), encoding="utf-8") as f:
        text += "\n\n==== MIT License (flag-icons) ====\n\n" + f.read()
    with gzip.open("/usr/share/doc/fonts-comfortaa/OFL.txt.gz", "rt", encoding="utf-8") as f:
        text += "\n\n==== SIL Open Font License 1.1 ====\n\n" + f.read()
    with open("/usr/share/common-licenses/Apache-2.0", encoding="utf-8") as f:
        text += "\n\n==== Apache License 2.0 (Noto Emoji) ====\n\n" + f.read()
    with open(os.path.join(out, "LICENSES"), "w", encoding="utf-8") as f:
        f.write(text)


# ---------------------------------------------------------------- checks and records
def check_outputs(out):
    from PIL import Image
    bad = []
    loudness = {}
    files = []
    for root, _, names in os.walk(out):
        for n in names:
            files.append(os.path.join(root, n))
    pics = [f for f in files if f.endswith((".png", ".jpg"))]
    sounds = [f for f in files if f.endswith((".mp3", ".aac"))]
    for f in pics:
        try:
            with Image.open(f) as im:
                im.load()
        except Exception as e:  # noqa: BLE001 - any decode failure is reported
            bad.append(f"{f}: {e}")

    def check_sound(f):
        x, fs, ch = audio.decode(f)
        if ch != 1:
            raise ValueError(f"{f}: {ch} channels")
        return f, audio.loudness(x, fs), len(x) / fs

    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count()) as ex:
        for fut in [ex.submit(check_sound, f) for f in sounds]:
            try:
                f, lufs, secs = fut.result()
                loudness[os.path.relpath(f, out)] = (lufs, secs)
            except Exception as e:  # noqa: BLE001
                bad.append(str(e))
    if bad:
        raise SystemExit("outputs that do not decode:\n" + "\n".join(bad))
    return len(pics), loudness


def write_manifest(out):
    paths = []
    for root, _, names in os.walk(out):
        for n in names:
            paths.append(os.path.relpath(os.path.join(root, n), out))
    paths.sort()
    with open(os.path.join(HERE, "manifest.txt"), "w", encoding="utf-8") as f:
        f.write("\n".join(paths) + "\n")
    return paths


def folder_size(out):
    return sum(os.path.getsize(os.path.join(r, n)) for r, _, ns in os.walk(out) for n in ns)


def main():
    out = os.path.abspath(sys.argv[1])
    t0 = time.time()
    vocab = load("vocabulary.json")
    check_vocabulary(vocab)
    if os.path.isdir(out):
        shutil.rmtree(out)
    os.makedirs(out)
    shutil.rmtree(TMP, ignore_errors=True)
    os.makedirs(TMP)

    build_content(out, vocab)
    ranking = build_seeds(out)
    log("content and seed files written")

    workers = os.cpu_count() or 2
    # the worker processes are forked after this, so they inherit the catalogue
    PICTURES[:] = pictures.catalogue(vocab)
    with concurrent.futures.ProcessPoolExecutor(max_workers=workers) as ex:
        sound_futs = [ex.submit(make_sound, j, out) for j in sound_jobs(vocab)]
        pic_futs = [ex.submit(render_picture, i, out) for i in range(len(PICTURES))]
        font_fut = ex.submit(fonts.build_bitmap_font, out, TMP)
        for f in pic_futs + sound_futs + [font_fut]:
            f.result()
    log(f"pictures and sounds made ({time.time() - t0:.0f} s)")

    fonts.copy_text_fonts(out)
    strings = load("interface_strings.json")
    chars = set("0123456789 :()")
    chars |= {chr(c) for c in range(0x21, 0x7F)}
    for cat, _, _ in CATEGORIES:
        for it in vocab[cat]:
            chars |= set(it["zh-Hant"]) | set(it["zh-Hans"])
    for s in strings["zh-Hant"] + strings["zh-Hans"]:
        chars |= set(s)
    for row in ranking:
        chars |= {c for c in row["playername"] if ord(c) >= 0x2E80}
    fonts.cjk_subsets(out, chars)
    fonts.script_subsets(out)
    write_licences(out)
    log("fonts written")

    n_pics, loud = check_outputs(out)
    paths = write_manifest(out)
    lufs = [v[0] for v in loud.values()]
    log(f"{n_pics} pictures decode; {len(loud)} recordings decode, loudness "
        f"{min(lufs):.1f} to {max(lufs):.1f} LUFS (target {audio.TARGET_LUFS})")
    music_secs = loud["music/Day_With_Kate_060_sec_mp3.mp3"][1]
    log(f"music {music_secs:.3f} s")
    log(f"{len(paths)} files, {folder_size(out) / 1e6:.1f} MB in {out} ({time.time() - t0:.0f} s)")


if __name__ == "__main__":
    main()
