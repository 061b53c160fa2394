"""Renders pictures whose path contains one of the given words and lays them out on one sheet,
for a person to look at: python3 preview.py OUT.png WORD..."""
import json
import os
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "lib"))
from PIL import Image  # noqa: E402

import pictures  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))


def main():
    out, words = sys.argv[1], sys.argv[2:]
    with open(os.path.join(HERE, "content", "vocabulary.json"), encoding="utf-8") as f:
        vocab = json.load(f)
    jobs = [j for j in pictures.catalogue(vocab) if any(w in j[0] for w in words)]
    tmp = tempfile.mkdtemp(prefix="preview-", dir="/tmp/build-assets")
    tiles = []
    for job in jobs:
        paths = pictures.render(job, tmp, tmp)
        tiles.append(Image.open(paths[1]).convert("RGBA"))  # the @2x picture
    width = 1200
    x = y = row_h = 0
    placed = []
    for t in tiles:
        if x + t.width > width:
            x, y, row_h = 0, y + row_h + 8, 0
        placed.append((t, x, y))
        x += t.width + 8
        row_h = max(row_h, t.height)
    sheet = Image.new("RGBA", (width, y + row_h), (120, 120, 120, 255))
    for t, px, py in placed:
        sheet.alpha_composite(t, (px, py))
    sheet.save(out)


if __name__ == "__main__":
    main()
