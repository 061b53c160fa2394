#!/usr/bin/env python3
"""Writes a gzip copy, FILE.gz, and a brotli copy, FILE.br (Debian's brotli), beside each compressible
file of the built page (the program, the scripts, the page, its data files and fonts), which
wordlark-rankd --web sends to browsers that take them (brotli first).  Pictures and sounds are
compressed already and get none.  Run last, after every file is in place.
Usage: compress.py SITE_DIR

The copies are reproducible: no name or time in the gzip header, so the same file gives the same copy
byte for byte.  Each copy gets its file's modification time; the service sends no copy older than its
file.  A copy that would save too little is not written, and an old one is removed."""
import gzip
import os
import subprocess
import sys

SUFFIX = '.gz'
BROTLI_SUFFIX = '.br'
BROTLI = 'brotli'
COMPRESSIBLE = {'.wasm', '.js', '.mjs', '.json', '.ttf', '.otf', '.html', '.htm', '.webmanifest', '.svg', '.css',
                '.txt'}
LEVEL = 9
# Below this saving a copy is not worth a second file.
MIN_SAVING = 0.05


def gzip_bytes(data, _path):
    return gzip.compress(data, compresslevel=LEVEL, mtime=0)


def brotli_bytes(data, path):
    """Brotli's best quality and largest window, through Debian's brotli (reads standard input)."""
    try:
        return subprocess.run([BROTLI, '-c', '-q', '11', '-w', '24'], input=data, stdout=subprocess.PIPE,
                              check=True).stdout
    except (OSError, subprocess.CalledProcessError) as error:
        sys.exit('compress.py: brotli failed on %s: %s (tools/deps.sh --web installs it)' % (path, error))


def pack(path, suffix=SUFFIX, coder=gzip_bytes):
    """Writes path + suffix (or removes it); the bytes (plain, packed) for the summary."""
    with open(path, 'rb') as f:
        data = f.read()
    packed = coder(data, path)
    target = path + suffix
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
    plain = packed = brotli = count = 0
    for folder, dirs, names in os.walk(site):
        dirs.sort()
        for name in sorted(names):
            if os.path.splitext(name)[1].lower() not in COMPRESSIBLE:
                continue
            path = os.path.join(folder, name)
            a, b = pack(path)
            _, c = pack(path, BROTLI_SUFFIX, brotli_bytes)
            plain += a
            packed += b
            brotli += c
            count += a != b
    print('compressed copies of %d files: %d KB sent as %d KB gzip, %d KB brotli' %
          (count, plain // 1024, packed // 1024, brotli // 1024))


if __name__ == '__main__':
    main()
