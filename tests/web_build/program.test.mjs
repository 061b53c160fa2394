// The program's names in the built page (tools/web/program.py): each carries the hash of its own bytes, the
// page loads the script by that name and the script its wasm, the service worker keeps both, and a build
// leaves no program of an earlier build beside them.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import crypto from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { execFileSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const tool = path.join(root, 'tools/web/program.py');
const web = process.env.WORDLARK_WEB_DIR || path.join(root, 'build-web');
const hash8 = (bytes) => crypto.createHash('sha256').update(bytes).digest('hex').slice(0, 8);
const kIndex = "<script>var s = document.createElement('script'); s.src = 'wordlark.js';</script>\n";
const kScript = 'var wasmBinaryFile;wasmBinaryFile="wordlark.wasm";load(wasmBinaryFile);\n';

function run(site, wasm, script, index) {
  const obj = fs.mkdtempSync(path.join(os.tmpdir(), 'wordlark-program-obj-'));
  try {
    fs.writeFileSync(path.join(obj, 'wordlark.wasm'), wasm);
    fs.writeFileSync(path.join(obj, 'wordlark.js'), script);
    fs.writeFileSync(path.join(obj, 'index.html'), index);
    execFileSync('python3', [tool, site, path.join(obj, 'wordlark.wasm'), path.join(obj, 'wordlark.js'),
      path.join(obj, 'index.html'), path.join(obj, 'program.list')], { stdio: 'pipe' });
    return fs.readFileSync(path.join(obj, 'program.list'), 'utf8').trim().split('\n');
  } finally {
    fs.rmSync(obj, { recursive: true, force: true });
  }
}

test('a rebuild names the new program by its bytes and removes the old ones, plain or hashed', () => {
  const site = fs.mkdtempSync(path.join(os.tmpdir(), 'wordlark-program-'));
  try {
    // What an older build left: the program under its plain names, with compressed copies.
    for (const f of ['wordlark.js', 'wordlark.wasm', 'wordlark.js.gz', 'wordlark.wasm.br', 'notes.js']) {
      fs.writeFileSync(path.join(site, f), 'old');
    }
    const first = run(site, 'wasm one', kScript, kIndex);
    const [js, wasm] = first;
    assert.equal(wasm, `wordlark.${hash8('wasm one')}.wasm`);
    const script = fs.readFileSync(path.join(site, js), 'utf8');
    assert.equal(js, `wordlark.${hash8(script)}.js`);
    assert.ok(script.includes(`"${wasm}"`) && !script.includes('"wordlark.wasm"'), script);
    const page = fs.readFileSync(path.join(site, 'index.html'), 'utf8');
    assert.ok(page.includes(`'${js}'`) && !page.includes("'wordlark.js'"), page);
    assert.deepEqual(fs.readdirSync(site).sort(), ['index.html', 'notes.js', js, wasm].sort());

    // A new wasm gives both files new names (the script names the wasm); the first build's go.
    fs.writeFileSync(path.join(site, `${wasm}.gz`), 'copy');
    const second = run(site, 'wasm two', kScript, kIndex);
    assert.notEqual(second[0], js);
    assert.notEqual(second[1], wasm);
    assert.deepEqual(fs.readdirSync(site).sort(), ['index.html', 'notes.js', ...second].sort());
    // The same input gives the same names.
    assert.deepEqual(run(site, 'wasm two', kScript, kIndex), second);
  } finally {
    fs.rmSync(site, { recursive: true, force: true });
  }
});

test('a program that does not name its wasm once fails the build', () => {
  const site = fs.mkdtempSync(path.join(os.tmpdir(), 'wordlark-program-'));
  try {
    assert.throws(() => run(site, 'wasm', 'no name here', kIndex), /names "wordlark.wasm" 0 times/);
    assert.throws(() => run(site, 'wasm', kScript, '<p>no script</p>'), /names 'wordlark.js' 0 times/);
  } finally {
    fs.rmSync(site, { recursive: true, force: true });
  }
});

const hasPage = fs.existsSync(path.join(web, 'index.html'));
test('the built page loads its program by the names of their contents', { skip: !hasPage && `${web} has no page` }, () => {
  const names = fs.readdirSync(web);
  assert.ok(!names.includes('wordlark.js') && !names.includes('wordlark.wasm'), 'no program under a plain name');
  const scripts = names.filter((f) => /^wordlark\.[0-9a-f]{8}\.js$/.test(f));
  const wasms = names.filter((f) => /^wordlark\.[0-9a-f]{8}\.wasm$/.test(f));
  assert.equal(scripts.length, 1, names.join(' '));
  assert.equal(wasms.length, 1, names.join(' '));
  const [js, wasm] = [scripts[0], wasms[0]];
  const script = fs.readFileSync(path.join(web, js));
  assert.equal(js, `wordlark.${hash8(script)}.js`);
  assert.equal(wasm, `wordlark.${hash8(fs.readFileSync(path.join(web, wasm)))}.wasm`);
  assert.ok(script.toString().includes(`"${wasm}"`), 'the script loads its wasm');
  assert.ok(fs.readFileSync(path.join(web, 'index.html'), 'utf8').includes(`'${js}'`), 'the page loads its script');
  const worker = fs.readFileSync(path.join(web, 'sw.js'), 'utf8');
  const files = JSON.parse(/^const BUILD = (\{.*\});$/m.exec(worker)[1]).files.map(([f]) => f);
  assert.deepEqual(files.slice(0, 3), ['index.html', js, wasm]);
  for (const f of [js, wasm]) {
    assert.ok(names.includes(`${f}.gz`) && names.includes(`${f}.br`), `${f} has its compressed copies`);
  }
});
