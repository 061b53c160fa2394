// The web build's gzip and brotli copies (tools/web/compress.py): which files get one, that a copy holds exactly its
// file's bytes, and that the same file gives the same copy (no name or time in the gzip header).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import crypto from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { execFileSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const tool = path.join(root, 'tools/web/compress.py');
const compress = (site) => execFileSync('python3', [tool, site], { encoding: 'utf8' });

// Text that compresses well, and bytes that do not (as a PNG's or an MP3's).
const text = 'function wordlark() { return "a cat, a dog, a fish"; }\n'.repeat(200);
const noise = crypto.randomBytes(4096);

function site() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'wordlark-compress-'));
  const files = {
    'wordlark.js': text, 'wordlark.wasm': text, 'index.html': text, 'manifest.webmanifest': text,
    'assets/fonts/regular.ttf': text, 'assets/fonts/cjk_sc.otf': text, 'assets/animals.json': text,
    'assets/images/cat@2x.png': text, 'assets/english/cat.mp3': text, 'assets/images/photo.jpg': text,
    'assets/fonts/packed.ttf': noise,
  };
  for (const [name, bytes] of Object.entries(files)) {
    fs.mkdirSync(path.dirname(path.join(dir, name)), { recursive: true });
    fs.writeFileSync(path.join(dir, name), bytes);
  }
  return dir;
}

test('compressible files get a copy with their exact bytes; pictures, sounds and incompressible files none', () => {
  const dir = site();
  try {
    compress(dir);
    const cases = [
      ['wordlark.js', true], ['wordlark.wasm', true], ['index.html', true], ['manifest.webmanifest', true],
      ['assets/fonts/regular.ttf', true], ['assets/fonts/cjk_sc.otf', true], ['assets/animals.json', true],
      ['assets/images/cat@2x.png', false], ['assets/english/cat.mp3', false], ['assets/images/photo.jpg', false],
      ['assets/fonts/packed.ttf', false],
    ];
    for (const [name, packed] of cases) {
      const copy = path.join(dir, name + '.gz');
      assert.equal(fs.existsSync(copy), packed, name);
      assert.equal(fs.existsSync(path.join(dir, name + '.br')), packed, name);
      if (!packed) continue;
      assert.deepEqual(zlib.gunzipSync(fs.readFileSync(copy)), fs.readFileSync(path.join(dir, name)), name);
      assert.deepEqual(zlib.brotliDecompressSync(fs.readFileSync(path.join(dir, name + '.br'))),
        fs.readFileSync(path.join(dir, name)), name);
      // The service sends no copy older than its file.
      for (const suffix of ['.gz', '.br']) {
        assert.equal(fs.statSync(path.join(dir, name + suffix)).mtimeMs, fs.statSync(path.join(dir, name)).mtimeMs, name);
      }
    }
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

test('the same file gives the same copy byte for byte, and a changed file a new one', () => {
  const dir = site();
  try {
    compress(dir);
    const wasm = path.join(dir, 'wordlark.wasm');
    const first = fs.readFileSync(wasm + '.gz');
    // gzip header: no file name flag, no modification time.
    assert.equal(first[3] & 0x08, 0);
    assert.deepEqual([...first.subarray(4, 8)], [0, 0, 0, 0]);
    fs.utimesSync(wasm, new Date(), new Date(Date.now() + 5000));
    compress(dir);
    assert.deepEqual(fs.readFileSync(wasm + '.gz'), first);

    fs.writeFileSync(wasm, text + 'changed');
    compress(dir);
    assert.equal(zlib.gunzipSync(fs.readFileSync(wasm + '.gz')).toString(), text + 'changed');
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

const built = path.join(root, 'build-web');
const builtWasm = fs.existsSync(built) && fs.readdirSync(built).find((f) => /^wordlark\.[0-9a-f]{8}\.wasm$/.test(f));
test('the built page: every copy holds its file', { skip: !builtWasm }, () => {
  const web = built;
  const copies = fs.readdirSync(web, { recursive: true }).filter((f) => f.endsWith('.gz') || f.endsWith('.br'));
  assert.ok(copies.includes(`${builtWasm}.gz`) && copies.includes(`${builtWasm}.br`), 'the program has its copies');
  for (const copy of copies) {
    const plain = path.join(web, copy.slice(0, -3));
    const unpack = copy.endsWith('.gz') ? zlib.gunzipSync : zlib.brotliDecompressSync;
    assert.deepEqual(unpack(fs.readFileSync(path.join(web, copy))), fs.readFileSync(plain), copy);
  }
});
