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

// A Web Audio context the test holds: it runs only when the test says so, its clock moves only when the
// test moves it, its resume() never settles (a browser with no audio device) and its sources never fire
// their end event.
function heldAudio() {
  const ctx = {
    state: 'suspended', currentTime: 0, destination: {}, listeners: [], sources: [],
    resume: () => new Promise(() => {}),
    suspend: () => Promise.resolve(),
    addEventListener(type, fn) { if (type === 'statechange') this.listeners.push(fn); },
    become(state) { this.state = state; this.listeners.forEach((fn) => fn()); },
    decodeAudioData(bytes, ok, bad) { if (bytes.byteLength === 3) bad(new Error('not a sound')); else ok({ duration: 0.5 }); },
    createGain: () => ({ gain: { setValueAtTime() {}, linearRampToValueAtTime() {} }, connect() {} }),
    createBufferSource() {
      const src = { stopped: false, connect() {}, disconnect() {}, start() {}, stop(when) { if (when === undefined) src.stopped = true; } };
      this.sources.push(src);
      return src;
    },
  };
  const page = { now: 0, timers: [], lines: [] };
  const sandbox = vm.createContext({
    console, Module: {}, location: { href: 'http://x/', origin: 'http://x' }, navigator: {},
    window: { AudioContext: function () { return ctx; } },
    document: { visibilityState: 'visible' },
    performance: { now: () => page.now },
    setTimeout: (fn, ms) => page.timers.push({ at: page.now + ms, fn }),
    fetch: async (url) => ({ ok: true, arrayBuffer: async () => new ArrayBuffer(url.includes('broken') ? 3 : 8) }),
  });
  for (const f of ['00_core.js', '40_audio.js']) vm.runInContext(fs.readFileSync(path.join(layer, f), 'utf8'), sandbox, { filename: f });
  const WL = vm.runInContext('WL', sandbox);
  // The page as far as the sound layer reads it: its console, and a first menu frame already drawn.
  WL.page = { console: (line) => page.lines.push(line), firstFrame: Promise.resolve() };
  WL.manifest = { 'music/song.mp3': [8, 0, 0], 'music/clap.mp3': [8, 0, 0], 'music/broken.mp3': [3, 0, 0] };
  WL.audio.init();
  page.advance = (ms) => {
    page.now += ms;
    const due = page.timers.filter((t) => t.at <= page.now);
    page.timers = page.timers.filter((t) => t.at > page.now);
    due.forEach((t) => t.fn());
  };
  return { WL, ctx, page };
}
const settle = () => new Promise((ok) => setImmediate(ok));

test('a context that does not start: every one-shot still gets a channel, and it is said once', async () => {
  const { WL, ctx, page } = heldAudio();
  const song = WL.audio.load('music/song.mp3'), clap = WL.audio.load('music/clap.mp3');
  await settle();
  await settle();
  assert.equal(WL.audio.play(song, 1, -1, 5000), 1);
  WL.audio.unlock(); // the first touch: the context is asked to run, and never does
  // A child's visit plays far more one-shots than there are channels; each one's time passes on the
  // page's clock, and its channel is free again (none of them has an end event).
  for (let i = 0; i < 60; ++i) {
    assert.notEqual(WL.audio.play(clap, -1, 0, 0), -1, `one-shot ${i}`);
    page.advance(250);
  }
  assert.equal(WL.audio.state(1), 1, 'the music keeps its channel');
  assert.deepEqual(page.lines.filter((l) => l.includes('the sound cannot start')).length, 1, page.lines.join('\n'));
  assert.match(page.lines[0], /still "suspended"/);
  // A refused start later (a touch asks again) is not said a second time.
  ctx.resume = () => Promise.reject(new Error('not allowed'));
  WL.audio.start();
  await settle();
  assert.equal(page.lines.length, 1);
});

test('one-shots are free when their time has passed on the audio clock; those missed while held are not heard late', async () => {
  const { WL, ctx, page } = heldAudio();
  const song = WL.audio.load('music/song.mp3'), clap = WL.audio.load('music/clap.mp3');
  await settle();
  await settle();
  WL.audio.unlock();
  WL.audio.play(song, 1, -1, 0);
  const early = WL.audio.play(clap, -1, 0, 0), missed = WL.audio.play(clap, -1, 0, 0);
  page.advance(2000); // held past their time: they were never heard
  const recent = WL.audio.play(clap, -1, 0, 0);
  assert.equal(recent, early, 'the first free channel is the one whose sound has had its time');
  const [music, earlySrc, missedSrc, recentSrc] = ctx.sources;
  assert.equal(earlySrc.stopped, true);
  ctx.become('running');
  assert.equal(missedSrc.stopped, true, 'a one-shot whose moment has passed does not come when the sound does');
  assert.equal(WL.audio.state(missed), 0);
  assert.equal(recentSrc.stopped, false, 'a one-shot of this moment plays');
  assert.equal(music.stopped, false, 'the music goes on');
  // Running: the audio clock frees the channel, with no end event.
  assert.equal(WL.audio.state(recent), 1);
  ctx.currentTime = 0.49;
  assert.equal(WL.audio.state(recent), 1);
  ctx.currentTime = 0.5;
  assert.equal(WL.audio.state(recent), 0);
  assert.equal(WL.audio.soundOn(recent), 0);
  // And later sounds play as before.
  assert.notEqual(WL.audio.play(clap, -1, 0, 0), -1);
  assert.equal(ctx.sources.length, 5);
});

test('a play that waits for a sound which then cannot be decoded frees its channel', async () => {
  const { WL } = heldAudio();
  const broken = WL.audio.load('music/broken.mp3');
  const channel = WL.audio.play(broken, -1, 0, 0);
  assert.equal(WL.audio.state(channel), 1, 'waiting for its sound');
  await settle();
  await settle();
  assert.equal(WL.audio.state(channel), 0);
});

// The engine's layer with the page's own scripts after it (src/app/web/js/), as the build links them.
const appJs = path.join(root, 'src/app/web/js');
function loadWithPage(extra = {}) {
  const ctx = vm.createContext({ navigator: {}, console, Module: {}, location: { href: 'http://x/', origin: 'http://x' },
                                 window: {}, performance: { now: () => 0 }, ...extra });
  for (const f of ['00_core.js', '90_page.js']) vm.runInContext(fs.readFileSync(path.join(layer, f), 'utf8'), ctx, { filename: f });
  const WL = vm.runInContext('WL', ctx);
  WL.audio = { played: [] };
  for (const f of fs.readdirSync(appJs).filter((n) => n.endsWith('.js')).sort()) {
    vm.runInContext(fs.readFileSync(path.join(appJs, f), 'utf8'), ctx, { filename: f });
  }
  return { WL, ctx };
}

test("the page's scripts name its own elements, the children's folder and its worker's message", () => {
  const head = [];
  const document = { createElement: (tag) => ({ tag, setAttribute() {} }), head: { appendChild: (e) => head.push(e) } };
  const { WL } = loadWithPage({ document });
  const s = WL.settings;
  const html = fs.readFileSync(path.join(root, 'src/app/web/index.html'), 'utf8');
  const ids = new Set([...html.matchAll(/\bid="([^"]+)"/g)].map((m) => m[1]));
  for (const key of ['canvas', 'loading', 'textField', 'camera']) assert.ok(ids.has(s[key]), `${key}: #${s[key]} in index.html`);
  // The sideways picture is made by the page's script, under the id the layer looks for.
  const panel = s.uprightPicture();
  assert.equal(panel.id, s.upright);
  assert.ok(head[0].textContent.includes(`#${s.upright}[hidden] { display: none; }`), 'hidden hides it');
  // Stored data and older workers keep their names: the documents folder lies in the folder kept in
  // IndexedDB, and sw.js takes over on the message the page sends.
  const main = fs.readFileSync(path.join(root, 'src/app/web/web_main.cpp'), 'utf8');
  assert.equal(/kDocumentsDir = "([^"]+)"/.exec(main)[1], `${s.filesRoot}/documents`);
  assert.equal(s.filesRoot, '/wordlark');
  const sw = fs.readFileSync(path.join(root, 'src/app/web/sw.js'), 'utf8');
  assert.equal(/event\.data === '([^']+)'/.exec(sw)[1], s.activateMessage);
  // A mistyped name would leave the neutral default in place: it is refused.
  assert.throws(() => WL.configure({ textfield: 'x' }), /no setting "textfield"/);
});

test('the hooks are ready on the first frame after the first scene shows with every picture drawn', () => {
  const cases = [
    // events in order -> ready after them
    [[['frame', true]], false],
    [[['scene', 'scene_play', 'create'], ['frame', true]], false],
    [[['scene', 'scene_play', 'show did'], ['frame', false]], false],
    [[['scene', 'scene_play', 'show did'], ['frame', false], ['frame', true]], true],
  ];
  for (const [events, ready] of cases) {
    const { WL, ctx } = loadWithPage();
    let starts = 0;
    WL.page.start = () => starts++;
    WL.page.content = () => ({ width: 320, height: 512 });
    WL.files = { saves: 0 };
    const h = vm.runInContext('window.wordlark', ctx);
    for (const [name, ...args] of events) {
      if (name === 'frame') WL.emit('frame', { update: 1, draw: 2, complete: args[0] });
      else WL.emit(name, ...args);
    }
    assert.equal(h.ready, ready, JSON.stringify(events));
    assert.equal(starts, ready ? 1 : 0, 'the page starts with the first ready frame');
    assert.equal(h.frames, events.filter((e) => e[0] === 'frame').length);
  }
});
