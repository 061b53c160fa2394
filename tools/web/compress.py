#!/usr/bin/env python3
"""Writes a gzip copy, FILE.gz, beside each compressible file of the built page (the program, the
scripts, the page, its data files and fonts), which wordlark-rankd --web sends to browsers that take
gzip.  Pictures and sounds are compressed already and get none.  Run last, after every file is in place.
Usage: compress.py SITE_DIR

The copies are reproducible: no name or time in the gzip header, so the same file gives the same copy
byte for byte.  Each copy gets its file's modification time; the service sends no copy older than its
file.  A copy that would save too little is not written, and an old one is removed."""
import gzip
import os
import sys

SUFFIX = '.gz'
COMPRESSIBLE = {'.wasm', '.js', '.mjs', '.json', '.ttf', '.otf', '.html', '.htm', '.webmanifest', '.svg', '.css',
                '.txt'}
LEVEL = 9
# Below this saving a copy is not worth a second file.
MIN_SAVING = 0.05


def pack(path):
    """Writes path + SUFFIX (or removes it); the bytes (plain, packed) for the summary."""
    with open(path, 'rb') as f:
        data = f.read()
    packed = gzip.compress(data, compresslevel=LEVEL, mtime=0)
    target = path + SUFFIX
    if len(packed) > len(data) * (1 - MIN_SAVING):
        if os.path.exists(target):
            os.remove(target)
        return len(data), len(data)
    with open(target + '.tmp', 'wb') as f:
        f.write(packed)
    stat = os.stat(path)
    os.utime(target + '.tmp', ns=(stat.st_atime_ns, stat.st_mtime_ns))
    os.replace(target + '.tmp', target)
    return len(data), len(packed)


def main():
    site = sys.argv[1]
    plain = packed = count = 0
    for folder, dirs, names in os.walk(site):
        dirs.sort()
        for name in sorted(names):
            if os.path.splitext(name)[1].lower() not in COMPRESSIBLE:
                continue
            a, b = pack(os.path.join(folder, name))
            plain += a
            packed += b
            count += a != b
    print('gzip copies of %d files: %d KB sent as %d KB' % (count, plain // 1024, packed // 1024))


if __name__ == '__main__':
    main()
