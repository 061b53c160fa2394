// The web backend's JavaScript layer on its own, without a browser: what it reads from picture headers,
// which picture variant it asks the server for, and what it tells the app about the device. The page
// itself (WebGL, Web Audio, IndexedDB) is played in a real browser by the tests in tests/web/.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import vm from 'node:vm';
import { execFileSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const layer = path.join(root, 'src/engine/web/js/layer');

// The layer's files in a context of their own, with the browser's objects they read at load time.
function loadLayer(navigator = {}) {
  const ctx = vm.createContext({ navigator, console, Module: {}, location: { href: 'http://x/', origin: 'http://x' } });
  for (const f of ['00_core.js', '30_pictures.js', '85_system.js']) {
    vm.runInContext(fs.readFileSync(path.join(layer, f), 'utf8'), ctx, { filename: f });
  }
  return vm.runInContext('WL', ctx);
}

// Values made in the layer's context, as plain values of this one (arrays of another realm compare unequal).
const plain = (v) => (v === null || v === undefined ? v : JSON.parse(JSON.stringify(v)));
const asset = (p) => new Uint8Array(fs.readFileSync(path.join(root, 'assets', p)));

test('picture sizes come from PNG and JPEG headers; anything else has none', () => {
  const WL = loadLayer();
  // Every picture of the resource folder: the page reads the size the build's index wrote (two readers,
  // one in the build's Python and one in the page; a JPEG's size sits behind its other segments).
  const index = JSON.parse(execFileSync('python3', [path.join(root, 'tools/web/manifest.py'), path.join(root, 'assets')],
                                        { maxBuffer: 1 << 24 })).files;
  const pictures = Object.keys(index).filter((p) => /\.(png|jpe?g)$/i.test(p));
  assert.ok(pictures.some((p) => /\.jpe?g$/i.test(p)) && pictures.some((p) => /\.png$/i.test(p)));
  for (const p of pictures) assert.deepEqual(plain(WL.pictures.headerSize(asset(p))), index[p].slice(1), p);
  const png = asset('images/camera@2x.png'), jpeg = asset('images/bg_star.jpg');
  const broken = [
    ['a PNG cut inside its header', png.slice(0, 20)],
    ['a JPEG cut before its frame header', jpeg.slice(0, 40)],
    ['text', new TextEncoder().encode('not a picture at all, just some words')],
    ['nothing', null],
  ];
  for (const [what, bytes] of broken) assert.equal(WL.pictures.headerSize(bytes), null, what);
});

test('the variant asked for first follows the pixel factor, then the others', () => {
  const WL = loadLayer();
  const order = (name, suffix) => plain(WL.pictures.variants(name, suffix).map((v) => [v.path, v.factor]));
  assert.deepEqual(order('images/star.png', '@4x'), [['images/star@4x.png', 4], ['images/star@2x.png', 2], ['images/star.png', 1]]);
  assert.deepEqual(order('images/star.png', '@2x'), [['images/star@2x.png', 2], ['images/star.png', 1], ['images/star@4x.png', 4]]);
  assert.deepEqual(order('images/star.png', ''), [['images/star.png', 1], ['images/star@2x.png', 2], ['images/star@4x.png', 4]]);
  // A dot in a folder name is no extension.
  assert.deepEqual(order('my.pics/star', '@2x')[0], ['my.pics/star@2x', 2]);
});

test('a picture that exists only in @2x has half its pixels as its natural size', () => {
  const WL = loadLayer();
  WL.manifest = { 'a.png': [10, 40, 20], 'b@2x.png': [10, 64, 32], 'sound.mp3': [10, 0, 0] };
  assert.deepEqual(plain(WL.pictures.size('a.png')), [40, 20]);
  assert.deepEqual(plain(WL.pictures.size('b.png')), [32, 16]);
  assert.deepEqual(plain(WL.pictures.size('missing.png')), [0, 0]);
  assert.deepEqual(plain(WL.pictures.size('sound.mp3')), [0, 0]);
});

test('the browser reports the device as a phone system would', () => {
  const cases = [
    // user agent, touch points -> platform, model (the content size table reads the model's prefix)
    ['Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/156.0 Mobile Safari/537.36', 5, ['android', 'Pixel 8']],
    ['Mozilla/5.0 (Linux; Android 10; K) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/156.0 Mobile Safari/537.36', 5, ['android', 'Android']],
    ['Mozilla/5.0 (Linux; Android 9; SM-T820 Build/PPR1.180610.011) AppleWebKit/537.36 Chrome/100.0 Safari/537.36', 5, ['android', 'SM-T820']],
    ['Mozilla/5.0 (iPhone; CPU iPhone OS 17_0 like Mac OS X) AppleWebKit/605.1.15 Mobile/15E148', 5, ['ios', 'iPhone']],
    ['Mozilla/5.0 (iPad; CPU OS 16_0 like Mac OS X) AppleWebKit/605.1.15 Mobile/15E148', 5, ['ios', 'iPad']],
    // An iPad asks for the desktop site by default: it says Macintosh, and has a touch screen.
    ['Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 Version/17.0 Safari/605.1.15', 5, ['ios', 'iPad']],
    ['Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 Version/17.0 Safari/605.1.15', 0, ['desktop', 'Desktop']],
    ['Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/156.0 Safari/537.36', 0, ['desktop', 'Desktop']],
  ];
  for (const [userAgent, maxTouchPoints, expected] of cases) {
    const WL = loadLayer({ userAgent, maxTouchPoints });
    assert.deepEqual(plain(WL.system.model()), expected, userAgent);
  }
});

test('Chinese language tags get the script a phone adds, and the country is the region', () => {
  const cases = [
    // browser's tag -> reported preference, country
    ['zh-TW', 'zh-Hant-TW', 'TW'],
    ['zh-HK', 'zh-Hant-HK', 'HK'],
    ['zh-MO', 'zh-Hant-MO', 'MO'],
    ['zh-CN', 'zh-Hans-CN', 'CN'],
    ['zh-SG', 'zh-Hans-SG', 'SG'],
    ['zh-Hant-TW', 'zh-Hant-TW', 'TW'],
    ['zh', 'zh', 'US'],
    ['en-GB', 'en-GB', 'GB'],
    ['fr', 'fr', 'US'],
  ];
  for (const [tag, preference, country] of cases) {
    const WL = loadLayer({ languages: [tag], language: tag });
    const reported = WL.system.language();
    assert.equal(reported, preference, tag);
    assert.equal(WL.system.country(reported), country, tag);
  }
});
