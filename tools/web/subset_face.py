#!/usr/bin/env python3
"""Splits the page's regular face in two: FACE itself becomes the subset the interface and the content
use (the Latin letters of most names, the marks, the punctuation, and each character of the program's texts, the word
lists, the seed files and the quiz database that the face has), and the whole face goes beside it as
BASE.full.EXT, with BASE.more.json naming it and the Unicode ranges only it covers.  The page loads the
subset with its first frame and the whole face the first time a text needs one of those ranges (a name
in Greek, say).  The desktop program keeps the whole face; only the built page is split.
Usage: subset_face.py SITE_ASSETS_DIR FACE SOURCE_DIR...   (FACE relative to SITE_ASSETS_DIR)"""
import json
import os
import sqlite3
import subprocess
import sys

from fontTools.ttLib import TTFont

# Always in the subset: the Latin letters of most names (Basic Latin, Latin-1, Latin Extended-A), the
# combining marks, the general punctuation, the currency signs and the replacement character.
KEEP = [(0x0020, 0x007E), (0x00A0, 0x017F), (0x0300, 0x036F), (0x2000, 0x206F), (0x20A0, 0x20BF), (0xFFFD, 0xFFFD)]
TEXT_FILES = ('.cpp', '.h', '.json', '.txt')


def used_characters(sources, assets):
    """Every character of the program's texts and the content files."""
    chars = set()

    def add_text(text):
        chars.update(ord(c) for c in text)

    for source in sources:
        for folder, _, names in os.walk(source):
            for name in names:
                if name.endswith(TEXT_FILES):
                    with open(os.path.join(folder, name), encoding='utf-8', errors='ignore') as f:
                        add_text(f.read())
    for name in os.listdir(assets):
        path = os.path.join(assets, name)
        if name.endswith('.json'):
            with open(path, encoding='utf-8', errors='ignore') as f:
                add_text(f.read())
        elif name.endswith('.sqlite'):
            db = sqlite3.connect('file:%s?mode=ro' % path, uri=True)
            try:
                for (table,) in db.execute("SELECT name FROM sqlite_master WHERE type = 'table'"):
                    for row in db.execute('SELECT * FROM "%s"' % table.replace('"', '""')):
                        for value in row:
                            if isinstance(value, str):
                                add_text(value)
            finally:
                db.close()
    return chars


def ranges(points):
    """Sorted code points as CSS unicode-range text: "U+370-3FF,U+1F00"."""
    out = []
    points = sorted(points)
    i = 0
    while i < len(points):
        j = i
        while j + 1 < len(points) and points[j + 1] == points[j] + 1:
            j += 1
        out.append('U+%X' % points[i] if i == j else 'U+%X-%X' % (points[i], points[j]))
        i = j + 1
    return ','.join(out)


def main():
    assets, face, sources = sys.argv[1], sys.argv[2], sys.argv[3:]
    path = os.path.join(assets, face)
    base, ext = os.path.splitext(face)
    full_name = base + '.full' + ext
    full_path = os.path.join(assets, full_name)
    os.replace(path, full_path)
    cmap = set(TTFont(full_path).getBestCmap())
    keep = {c for lo, hi in KEEP for c in range(lo, hi + 1)} | used_characters(sources, assets)
    subset = sorted(cmap & keep)
    subprocess.run(['pyftsubset', full_path, '--output-file=' + path, '--unicodes=' + ranges(subset),
                    '--layout-features=*', '--no-hinting', '--desubroutinize', '--name-IDs=*', '--notdef-outline'],
                   check=True)
    more = sorted(cmap - set(TTFont(path).getBestCmap()))
    with open(os.path.join(assets, base + '.more.json'), 'w', encoding='utf-8') as f:
        json.dump({'file': full_name, 'unicodeRange': ranges(more)}, f)
    print('%s: %d of %d characters, %d KB of %d KB' % (face, len(subset), len(cmap), os.path.getsize(path) // 1024,
                                                       os.path.getsize(full_path) // 1024))


if __name__ == '__main__':
    main()
