#!/usr/bin/env python3
"""Writes the resource folder's index for the web page: every file with its size in bytes and, for PNG
and JPEG pictures, its pixel size, so the page knows what exists and how large a picture is before it
has downloaded it; and "build", a hash of the contents of every file of the page (the resource folder
and the FILES given), which names one build as a whole.
Usage: manifest.py RESOURCE_DIR [FILES...] > resources.json"""
import hashlib
import json
import os
import struct
import sys


def picture_size(path):
    with open(path, 'rb') as f:
        head = f.read(32)
        if head[:8] == b'\x89PNG\r\n\x1a\n' and len(head) >= 24:
            return struct.unpack('>II', head[16:24])
        if head[:2] != b'\xff\xd8':
            return 0, 0
        f.seek(2)
        while True:
            b = f.read(1)
            if not b:
                return 0, 0
            if b != b'\xff':
                continue
            marker = f.read(1)
            while marker == b'\xff':
                marker = f.read(1)
            if not marker:
                return 0, 0
            m = marker[0]
            if m in (0xD8, 0x01) or 0xD0 <= m <= 0xD7:
                continue
            length = struct.unpack('>H', f.read(2))[0]
            if 0xC0 <= m <= 0xCF and m not in (0xC4, 0xC8, 0xCC):
                h, w = struct.unpack('>xHH', f.read(5))
                return w, h
            f.seek(length - 2, 1)


def main():
    root = sys.argv[1]
    digest = hashlib.sha256()
    files = {}
    for folder, dirs, names in os.walk(root):
        dirs.sort()
        for name in sorted(names):
            path = os.path.join(folder, name)
            rel = os.path.relpath(path, root).replace(os.sep, '/')
            w, h = picture_size(path) if name.lower().endswith(('.png', '.jpg', '.jpeg')) else (0, 0)
            files[rel] = [os.path.getsize(path), w, h]
            add_to(digest, 'assets/' + rel, path)
    for path in sys.argv[2:]:
        add_to(digest, os.path.basename(path), path)
    json.dump({'build': digest.hexdigest()[:16], 'files': files}, sys.stdout, separators=(',', ':'), sort_keys=True)


def add_to(digest, name, path):
    digest.update(name.encode() + b'\0')
    with open(path, 'rb') as f:
        digest.update(hashlib.sha256(f.read()).digest())


if __name__ == '__main__':
    main()
