// Compares two screenshots of the same moment that come from different renderers (the native software
// renderer and the browser's WebGL canvas).
//
// Both pictures are cut into the same grid of blocks (a block is `block` content units square, mapped onto
// each picture by its own size, so a slightly different canvas size does not matter) and each block is
// reduced to its mean colour. A block differs when one channel of its mean differs by more than
// `threshold` (0..255). The pictures agree when at most `maxDifferingShare` of the blocks differ.
//
// Why blocks: text is rasterised by two different engines (hinting, anti-aliasing, sub-pixel placement),
// which moves single pixels but hardly a block's mean; a picture drawn in the wrong place, at the wrong
// size or in the wrong colour, a missing picture or a wrong blend changes the mean of every block it
// covers. So no text masks are needed, and the bound stays tight for everything but glyph edges.
export const kDefaultTolerance = { block: 4, threshold: 48, maxDifferingShare: 0.005 };

function blockMeans(pic, cols, rows) {
  const { width, height, data } = pic;
  const sums = new Float64Array(cols * rows * 3);
  const counts = new Float64Array(cols * rows);
  for (let y = 0; y < height; ++y) {
    const by = Math.min(rows - 1, Math.floor((y * rows) / height));
    for (let x = 0; x < width; ++x) {
      const bx = Math.min(cols - 1, Math.floor((x * cols) / width));
      const b = by * cols + bx, p = (y * width + x) * 4;
      // Screenshots are opaque; a transparent pixel counts as black, as the screen shows it.
      const a = data[p + 3] / 255;
      sums[b * 3] += data[p] * a;
      sums[b * 3 + 1] += data[p + 1] * a;
      sums[b * 3 + 2] += data[p + 2] * a;
      counts[b] += 1;
    }
  }
  for (let b = 0; b < cols * rows; ++b) for (let c = 0; c < 3; ++c) sums[b * 3 + c] /= Math.max(1, counts[b]);
  return sums;
}

// `units`: the screenshot's size in content units (the whole canvas, bars included).
// Returns { agree, share, differing, blocks, worst, diff } where `diff` is a picture of `b` with the
// differing blocks tinted red, for a person to look at.
export function comparePictures(a, b, units, tolerance = kDefaultTolerance) {
  const aspectA = a.width / a.height, aspectB = b.width / b.height;
  if (Math.abs(aspectA - aspectB) > 0.01) {
    return { agree: false, reason: `different shapes: ${a.width}x${a.height} and ${b.width}x${b.height}` };
  }
  const cols = Math.max(1, Math.round(units.width / tolerance.block));
  const rows = Math.max(1, Math.round(units.height / tolerance.block));
  const ma = blockMeans(a, cols, rows), mb = blockMeans(b, cols, rows);
  const differs = new Uint8Array(cols * rows);
  let differing = 0, worst = 0;
  for (let k = 0; k < cols * rows; ++k) {
    let d = 0;
    for (let c = 0; c < 3; ++c) d = Math.max(d, Math.abs(ma[k * 3 + c] - mb[k * 3 + c]));
    worst = Math.max(worst, d);
    if (d > tolerance.threshold) {
      differs[k] = 1;
      ++differing;
    }
  }
  const diff = { width: b.width, height: b.height, data: Uint8Array.from(b.data) };
  for (let y = 0; y < b.height; ++y) {
    const by = Math.min(rows - 1, Math.floor((y * rows) / b.height));
    for (let x = 0; x < b.width; ++x) {
      if (!differs[by * cols + Math.min(cols - 1, Math.floor((x * cols) / b.width))]) continue;
      const p = (y * b.width + x) * 4;
      diff.data[p] = 255;
      diff.data[p + 1] >>= 2;
      diff.data[p + 2] >>= 2;
      diff.data[p + 3] = 255;
    }
  }
  const share = differing / (cols * rows);
  return { agree: share <= tolerance.maxDifferingShare, share, differing, blocks: cols * rows, worst, diff };
}
