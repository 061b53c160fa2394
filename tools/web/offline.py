#!/usr/bin/env python3
"""Makes the built page installable and playable offline: writes its service worker, sw.js, from the
template src/app/web/sw.js with the build's content hash and the list of every file the page may need,
in the order the screens need them.  Run after every other file of the page is in place.
Usage: offline.py SITE_DIR TEMPLATE

The hash is taken over the names and bytes of every listed file, so any change to the page, the program
or the resource folder gives a new hash, a new cache name and a new service worker; an unchanged build
gives the same sw.js byte for byte, and browsers keep what they stored."""
import hashlib
import json
import os
import re
import sys

TOKEN = '__WORDLARK_BUILD__'
HASH_CHARS = 16

# What the page itself is made of, fetched before anything else: the page, the program (its script and
# wasm, under the names with their contents' hash that tools/web/program.py gives them), the resource
# folder's index and the manifest.
SHELL = ['index.html', 'wordlark.js', 'wordlark.wasm', 'resources.json', 'manifest.webmanifest']
PROGRAM = re.compile(r'^wordlark\.[0-9a-f]{8}\.(js|wasm)$')

# The resource folder in the order a child meets the screens: what the main menu draws and plays (and the
# data files the program reads at start), the category grids, the picture card and its spelling
# exercise, the quiz hub with its board, the profile, then the quiz round and whatever is left.  Each
# entry matches the start of a path under assets/; the first that matches gives a file its place.
SCREEN_ORDER = [
    ('menu', [r'fonts/(regular|bold|cjk_)', r'[^/]+$', r'images/(bg|logo_en|baby_bus|sound_on|sound_off|font_)[.@_]',
              r'menu_images/', r'button/', r'music/', r'gfx_particles/', r'ads/']),
    ('grids', [r'images/(animal_bg|bg_animal|bg_fruit|bg_food)', r'images/(animals|fruit|food)/', r'animals_sound/']),
    ('card', [r'english/', r'letter_sound/', r'images/(keyboard|placeholder_card|hint_image|one_tap_finger)']),
    ('hub', [r'images/(bg_rank|rank_|wood_panel|water|fish)', r'country/']),
    ('profile', [r'images/(boy|girl|camera|country_icon)']),
    ('quiz', [r'images/']),
]


def place(path):
    """(group, pattern) rank of a resource file; unmatched files come last."""
    rank = 0
    for _, patterns in SCREEN_ORDER:
        for p in patterns:
            if re.match(p, path):
                return rank
            rank += 1
    return rank


def digest(path):
    h = hashlib.sha256()
    with open(path, 'rb') as f:
        for block in iter(lambda: f.read(1 << 16), b''):
            h.update(block)
    return h.hexdigest()


def main():
    site, template = sys.argv[1], sys.argv[2]
    program = sorted((f for f in os.listdir(site) if PROGRAM.match(f)), key=lambda f: f.endswith('.wasm'))
    shell = [f for f in SHELL if os.path.isfile(os.path.join(site, f))]
    shell[1:1] = program
    icons = sorted('icons/' + f for f in os.listdir(os.path.join(site, 'icons')))
    resources = []
    for folder, dirs, names in os.walk(os.path.join(site, 'assets')):
        dirs.sort()
        for name in names:
            rel = os.path.relpath(os.path.join(folder, name), os.path.join(site, 'assets')).replace(os.sep, '/')
            resources.append(rel)
    resources.sort(key=lambda p: (place(p), p))
    files = shell + icons + ['assets/' + p for p in resources]

    digests = {f: digest(os.path.join(site, f)) for f in files}
    whole = hashlib.sha256()
    for f in sorted(files):
        whole.update(f.encode() + b'\0' + digests[f].encode() + b'\n')
    # Each file with the start of its own digest, so the worker can refuse a file of another build.
    build = {'hash': whole.hexdigest()[:HASH_CHARS], 'files': [[f, digests[f][:HASH_CHARS]] for f in files]}

    with open(template, encoding='utf-8') as f:
        text = f.read()
    if TOKEN not in text:
        sys.exit(template + ': no ' + TOKEN + ' in the template')
    out = os.path.join(site, 'sw.js')
    with open(out + '.tmp', 'w', encoding='utf-8') as f:
        f.write(text.replace(TOKEN, json.dumps(build, separators=(',', ':'))))
    os.replace(out + '.tmp', out)
    print('offline cache wordlark-%s: %d files' % (build['hash'], len(files)))


if __name__ == '__main__':
    main()
