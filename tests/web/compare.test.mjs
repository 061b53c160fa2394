// The screenshot comparison itself, on pictures made from the shipped artwork: what it must let through
// (the small, scattered pixel changes of another text rasteriser) and what it must catch (a picture moved,
// resized, recoloured or missing).
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import test from 'node:test';
import { fileURLToPath } from 'node:url';
import { comparePictures } from './lib/compare.mjs';
import { decodePng, encodePng } from './lib/png.mjs';

const assets = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../assets');
const load = (f) => decodePng(fs.readFileSync(path.join(assets, f)));
const background = load('images/bg@2x.png'); // 720 x 1140: a 360 x 570 screen at factor 2
const dog = load('images/animals/dog.png');
const units = { width: 360, height: 570 };
const kFactor = 2;

// The background with the dog drawn over it (alpha blended) at content (x, y), `size` units square,
// multiplied by `tint`.
function scene({ x = 180, y = 200, size = 90, tint = [1, 1, 1], withDog = true } = {}) {
  const pic = { width: background.width, height: background.height, data: Uint8Array.from(background.data) };
  if (!withDog) return pic;
  const s = size * kFactor, x0 = Math.round((x - size / 2) * kFactor), y0 = Math.round((y - size / 2) * kFactor);
  for (let j = 0; j < s; ++j) {
    for (let i = 0; i < s; ++i) {
      const sx = Math.floor((i * dog.width) / s), sy = Math.floor((j * dog.height) / s);
      const sp = (sy * dog.width + sx) * 4, dp = ((y0 + j) * pic.width + x0 + i) * 4;
      const a = dog.data[sp + 3] / 255;
      for (let c = 0; c < 3; ++c) pic.data[dp + c] = Math.round(dog.data[sp + c] * tint[c] * a + pic.data[dp + c] * (1 - a));
    }
  }
  return pic;
}

// Glyph-edge noise as another rasteriser makes it: thin dark strokes (a line of "text") drawn one device
// pixel apart, with different grey levels on their edges.
function withText(pic, shift, edge) {
  const out = { width: pic.width, height: pic.height, data: Uint8Array.from(pic.data) };
  for (let row = 0; row < 3; ++row) {
    const top = (420 + row * 20) * kFactor;
    for (let gx = 60 * kFactor; gx < 300 * kFactor; gx += 7) {
      for (let h = 0; h < 24; ++h) {
        for (const [dx, v] of [[0, edge], [1, 0], [2, 0], [3, edge]]) {
          const p = ((top + h) * out.width + gx + dx + shift) * 4;
          out.data[p] = out.data[p + 1] = out.data[p + 2] = v;
        }
      }
    }
  }
  return out;
}

test('the PNG reader gives the artwork its own size and opaque corners', () => {
  assert.equal(background.width, 720);
  assert.equal(background.height, 1140);
  assert.equal(background.data[3], 255);
  // A picture written and read back is the same picture.
  const again = decodePng(encodePng(dog));
  assert.deepEqual([again.width, again.height], [dog.width, dog.height]);
  assert.ok(Buffer.from(again.data).equals(Buffer.from(dog.data)));
});

const cases = [
  { what: 'the same picture', other: () => scene(), agree: true },
  { what: 'the same text from another rasteriser', base: () => withText(scene(), 0, 90), other: () => withText(scene(), 1, 160), agree: true },
  { what: 'the dog moved by 6 units', other: () => scene({ x: 186 }), agree: false },
  { what: 'the dog drawn at 70 units instead of 90', other: () => scene({ size: 70 }), agree: false },
  { what: 'the dog missing', other: () => scene({ withDog: false }), agree: false },
  { what: 'the dog tinted blue', other: () => scene({ tint: [0.3, 0.3, 1] }), agree: false },
];

for (const c of cases) {
  test(`screenshots compared: ${c.what} ${c.agree ? 'agrees' : 'differs'}`, () => {
    const r = comparePictures(c.base ? c.base() : scene(), c.other(), units);
    assert.equal(r.agree, c.agree, `share of differing blocks ${(r.share * 100).toFixed(2)} %, worst ${r.worst?.toFixed(1)}`);
  });
}

test('screenshots of different shapes never agree', () => {
  const half = { width: 720, height: 570, data: new Uint8Array(720 * 570 * 4) };
  assert.equal(comparePictures(scene(), half, units).agree, false);
});
