#!/usr/bin/env python3
"""Puts the program into the built page under names that carry a hash of their contents, so a browser
may keep them for good: wordlark.HASH.wasm, and wordlark.HASH.js that loads that wasm; and writes the
page, index.html, from its template with the script's name in it.  The program's files of earlier
builds (hashed or not, with their compressed copies) are removed.  The names written go to LIST, one a
line, for the steps after this one.
Usage: program.py SITE_DIR WASM JS INDEX_TEMPLATE LIST"""
import hashlib
import os
import re
import sys

HASH_CHARS = 8
NAME = 'wordlark'
# The program's files of any build: wordlark.js, wordlark.wasm or hashed, and their compressed copies.
PROGRAM_FILE = re.compile(r'^%s(\.[0-9a-f]{%d})?\.(js|wasm)(\.gz|\.br)?$' % (NAME, HASH_CHARS))


def hashed(data, ext):
    return '%s.%s.%s' % (NAME, hashlib.sha256(data).hexdigest()[:HASH_CHARS], ext)


def replace_once(text, old, new, where):
    if text.count(old) != 1:
        sys.exit('program.py: %s names %s %d times, not once' % (where, old, text.count(old)))
    return text.replace(old, new)


def write(path, data):
    """Writes only what differs, so an unchanged file keeps its time (and its compressed copies)."""
    if os.path.isfile(path):
        with open(path, 'rb') as f:
            if f.read() == data:
                return
    with open(path + '.tmp', 'wb') as f:
        f.write(data)
    os.replace(path + '.tmp', path)


def main():
    site, wasm_path, js_path, template, listing = sys.argv[1:6]
    with open(wasm_path, 'rb') as f:
        wasm = f.read()
    wasm_name = hashed(wasm, 'wasm')
    with open(js_path, encoding='utf-8') as f:
        js = f.read()
    # The generated code asks for the wasm by the name it was linked under.
    js = replace_once(js, '"%s.wasm"' % NAME, '"%s"' % wasm_name, js_path).encode('utf-8')
    js_name = hashed(js, 'js')
    with open(template, encoding='utf-8') as f:
        page = replace_once(f.read(), "'%s.js'" % NAME, "'%s'" % js_name, template)

    keep = {wasm_name, js_name}
    for name in sorted(os.listdir(site)):
        m = PROGRAM_FILE.match(name)
        if not m:
            continue
        base = name[:-len(m.group(3))] if m.group(3) else name
        if base not in keep:
            os.remove(os.path.join(site, name))
    write(os.path.join(site, wasm_name), wasm)
    write(os.path.join(site, js_name), js)
    write(os.path.join(site, 'index.html'), page.encode('utf-8'))
    with open(listing + '.tmp', 'w', encoding='utf-8') as f:
        f.write(js_name + '\n' + wasm_name + '\n')
    os.replace(listing + '.tmp', listing)
    print('the program as %s and %s' % (js_name, wasm_name))


if __name__ == '__main__':
    main()
