// Drives the Wordlark page in a browser tab the way a child does: by touch, at content coordinates, and
// reads what the page exposes for tests on its one `window.wordlark` object:
//   ready          true once the first menu frame has been drawn
//   frames         frames drawn so far
//   scene          name of the scene on screen; transitioning: true while a screen transition runs
//   content        the logical screen { width, height } the content size table chose
//   sounds         every sound the page played, oldest first: { file, channel, ... }
//   timings        the latest frames' { scene, update, draw } in ms; clearTimings()
//   screenshot()   the canvas as a PNG data URL
//   saved()        a promise that resolves once every change of the documents is in IndexedDB
//   adverts        every advert event, [phase, kind]
//   shots, scriptDone  with a driving script: its shots by file name, and true once it has run
// Taps are placed by this file's own reading of the letterbox (the canvas's box and the logical screen
// the device must get), not by the page's, so a wrong letterbox on the page shows as missed taps.
// This file is the only place that knows those names.
import { decodePng } from './png.mjs';

// Bounds of the waits: generous, since a wait ends as soon as its condition holds, and a loaded two-core
// machine draws slowly.
const kBootLimitMs = 120000;
const kWaitLimitMs = 30000;
const kTouchFrames = 2; // a finger stays down at least this many frames, as on a device

// A new tab of `browser` that reports itself and its screen as `profile`'s device.
export async function profileTab(browser, profile) {
  const page = await browser.newPage();
  await page.setUserAgent(profile.userAgent);
  await page.setViewport(profile.viewport);
  return page;
}

export class WordlarkPage {
  // Opens `url` in a new tab of `browser` set up as `profile`. `prepare(page)`, when given, runs on the
  // tab before anything is loaded in it (the browser's settings, scripts for every new document).
  static async open(browser, profile, url, prepare) {
    const page = await profileTab(browser, profile);
    if (prepare) await prepare(page);
    const w = new WordlarkPage(page, profile);
    await w.goto(url);
    return w;
  }

  constructor(page, profile) {
    this.page = page;
    this.profile = profile;
    this.console = [];
    this.errors = [];
    page.on('console', (m) => this.console.push(m.text()));
    page.on('pageerror', (e) => this.errors.push(String(e)));
  }

  async goto(url) {
    await this.page.goto(url, { waitUntil: 'load' });
    await this.waitForReady();
  }

  async reload() {
    this.console = [];
    await this.page.reload({ waitUntil: 'load' });
    await this.waitForReady();
  }

  async waitForReady() {
    await this.page.waitForFunction(() => window.wordlark?.ready === true, { timeout: kBootLimitMs, polling: 50 });
    // The sound's context is made just after the first menu frame.
    await this.page.evaluate(() => Promise.resolve(WL.audio.made).then(() => true));
  }

  // The logical screen the page chose: { width, height }.
  content() {
    return this.page.evaluate(() => {
      const c = window.wordlark.content;
      return { width: c.width, height: c.height };
    });
  }

  // Waits until the documents folder's changes are in IndexedDB.
  saved() {
    return this.page.evaluate(() => window.wordlark.saved());
  }

  scene() {
    return this.page.evaluate(() => window.wordlark.scene);
  }

  frames() {
    return this.page.evaluate(() => window.wordlark.frames);
  }

  // The files of every sound played so far.
  sounds() {
    return this.page.evaluate(() => window.wordlark.sounds.map((s) => (typeof s === 'string' ? s : s.file)));
  }

  async waitForScene(name, timeout = kWaitLimitMs) {
    await this.page.waitForFunction(
      (n) => window.wordlark.scene === n && !window.wordlark.transitioning,
      { timeout, polling: 50 },
      name,
    );
  }

  // Waits until the page has played `file` at least `count` times in all.
  async waitForSound(file, count = 1, timeout = kWaitLimitMs) {
    await this.page.waitForFunction(
      (f, n) => window.wordlark.sounds.filter((s) => (typeof s === 'string' ? s : s.file) === f).length >= n,
      { timeout, polling: 50 },
      file,
      count,
    );
  }

  // Waits until a console line contains `text` (returns that line).
  async waitForConsole(text, timeout = kWaitLimitMs) {
    const end = Date.now() + timeout;
    for (;;) {
      const line = this.console.find((l) => l.includes(text));
      if (line !== undefined) return line;
      if (Date.now() > end) throw new Error(`no console line with "${text}"; last lines: ${this.console.slice(-8).join(' | ')}`);
      await this.waitFrames(1);
    }
  }

  // Waits until a text input has the focus: the phone's own keyboard comes up for it.
  async waitForTextField() {
    await this.page.waitForFunction(() => ['INPUT', 'TEXTAREA'].includes(document.activeElement?.tagName), { timeout: kWaitLimitMs, polling: 50 });
  }

  // Keys for the focused element.
  async type(text) {
    await this.page.keyboard.type(text);
  }

  async backspace(n) {
    for (let i = 0; i < n; ++i) await this.page.keyboard.press('Backspace');
  }

  // Answers the grown-ups' check on screen as a grown-up would: reads its question (the console has it in
  // English words) and taps the answer's digits and OK on its number pad.
  async passParentalGate() {
    const line = await this.waitForConsole("the grown-ups' check asks: ");
    const asked = this.console.filter((l) => l.includes("the grown-ups' check asks: ")).pop() || line;
    const words = ['zero', 'one', 'two', 'three', 'four', 'five', 'six', 'seven', 'eight', 'nine'];
    const m = /asks: (\w+) times (\w+)/.exec(asked);
    if (!m) throw new Error(`cannot read the check's question: ${asked}`);
    const answer = words.indexOf(m[1]) * words.indexOf(m[2]);
    // The pad as the check lays it out: three columns of four rows under the question, in content units.
    const { width: W, height: H } = this.profile.content;
    const panelW = Math.min(300, W - 20), panelH = Math.min(420, H - 20);
    const padTop = H / 2 - panelH / 2 + 160;
    const keyW = Math.min(72, (panelW - 32) / 3);
    const key = (row, col) => [W / 2 + (col - 1) * (keyW + 8), padTop + 26 + row * 60];
    for (const digit of String(answer)) {
      const d = Number(digit);
      await this.tap(...(d === 0 ? key(3, 1) : key(Math.floor((d - 1) / 3), (d - 1) % 3)));
    }
    await this.tap(...key(3, 2));
    await this.waitForConsole("the grown-ups' check was passed");
  }

  async waitFrames(n) {
    const start = await this.frames();
    // Headless Chromium here draws 30 to 60 frames a second; a tenth of a second a frame is ample.
    await this.page.waitForFunction((s, k) => window.wordlark.frames >= s + k, { timeout: Math.max(kWaitLimitMs, n * 100), polling: 20 }, start, n);
  }

  // True while a full-screen advert covers the page.
  interstitialShowing() {
    return this.page.evaluate(() => {
      const count = (phase) => window.wordlark.adverts.filter(([p, k]) => p === phase && k === 'interstitial').length;
      return count('shown') > count('closed');
    });
  }

  // A menu button may bring up the full-screen advert (about one press in three): a child closes it with its
  // cross in the top right corner (the advert is 300 x 440, centred; the cross 40 units square, 4 in), and
  // taps it again when it did not close (a tap during a screen change under the advert is not taken).
  async closeInterstitial(tries = 10) {
    await this.waitFrames(3);
    if (!(await this.interstitialShowing())) return false;
    const { width: W, height: H } = this.profile.content;
    for (let i = 1; ; ++i) {
      await this.tap(W / 2 + 150 - 4 - 20, H / 2 - 220 + 4 + 20);
      try {
        await this.page.waitForFunction(
          () => window.wordlark.adverts.filter(([p, k]) => p === 'closed' && k === 'interstitial').length >=
            window.wordlark.adverts.filter(([p, k]) => p === 'shown' && k === 'interstitial').length,
          { timeout: 3000, polling: 50 },
        );
        return true;
      } catch (e) {
        if (i >= tries) throw new Error(`the advert's cross was tapped ${i} times and the advert stayed: ${e.message}`);
      }
    }
  }

  // CSS pixel of a content point: the content area is letterboxed and centred in the canvas.
  async toPage(x, y) {
    const box = await this.page.evaluate(() => {
      const r = document.querySelector('canvas').getBoundingClientRect();
      return { left: r.left, top: r.top, width: r.width, height: r.height };
    });
    const { width: W, height: H } = this.profile.content;
    const s = Math.min(box.width / W, box.height / H);
    return { x: box.left + (box.width - W * s) / 2 + x * s, y: box.top + (box.height - H * s) / 2 + y * s };
  }

  async press(x, y) {
    const p = await this.toPage(x, y);
    await this.page.touchscreen.touchStart(p.x, p.y);
  }

  async move(x, y) {
    const p = await this.toPage(x, y);
    await this.page.touchscreen.touchMove(p.x, p.y);
  }

  async release() {
    await this.page.touchscreen.touchEnd();
  }

  async tap(x, y) {
    await this.press(x, y);
    await this.waitFrames(kTouchFrames);
    await this.release();
    await this.waitFrames(1);
  }

  // Taps (x, y) until the screen `scene` shows, as a child taps again when nothing happened: a card takes
  // no touches at all during its exercise's lead-in, which a slow machine can reach between two taps.
  // Taps again only while the screen it started on is still showing, with no change under way.
  async tapUntilScene(x, y, scene, tries = 6) {
    const from = await this.scene();
    for (let i = 1; ; ++i) {
      await this.tap(x, y);
      try {
        return await this.waitForScene(scene, 3000);
      } catch (e) {
        const still = await this.page.evaluate(
          (f) => window.wordlark.scene === f && !window.wordlark.transitioning, from);
        if (i >= tries || !still) return this.waitForScene(scene);
      }
    }
  }

  // A finger drawn from one point to another over about `frames` frames.
  async drag(x1, y1, x2, y2, frames = 12) {
    await this.press(x1, y1);
    for (let i = 1; i <= frames; ++i) {
      await this.waitFrames(1);
      await this.move(x1 + ((x2 - x1) * i) / frames, y1 + ((y2 - y1) * i) / frames);
    }
    await this.release();
    await this.waitFrames(1);
  }

  // The canvas as the page renders it, decoded to RGBA.
  async screenshot() {
    const url = await this.page.evaluate(() => Promise.resolve(window.wordlark.screenshot()));
    return decodePng(Buffer.from(url.slice(url.indexOf(',') + 1), 'base64'));
  }

  // A page opened with a driving script (`?seed=N&script=TEXT`) runs it on the app's virtual clock and
  // keeps each `shot NAME.png` as a PNG data URL; this waits for the end of the script and decodes them.
  async scriptShots(names, timeout) {
    await this.page.waitForFunction(() => window.wordlark.scriptDone === true, { timeout, polling: 100 });
    const urls = await this.page.evaluate(() => ({ ...window.wordlark.shots }));
    const out = {};
    for (const n of names) {
      const url = urls[`${n}.png`];
      if (url) out[n] = decodePng(Buffer.from(url.slice(url.indexOf(',') + 1), 'base64'));
    }
    return out;
  }

  // Every file the page keeps in the browser's IndexedDB, as { path: Buffer }, read straight from the
  // database (not through the page), so it shows what a reload will find.
  storedFiles() {
    return this.page
      .evaluate(async () => {
        const out = {};
        const dbs = await indexedDB.databases();
        for (const { name } of dbs) {
          const db = await new Promise((ok, no) => {
            const r = indexedDB.open(name);
            r.onsuccess = () => ok(r.result);
            r.onerror = () => no(r.error);
          });
          for (const store of db.objectStoreNames) {
            const tx = db.transaction(store, 'readonly');
            const os = tx.objectStore(store);
            const [keys, values] = await Promise.all(
              [os.getAllKeys(), os.getAll()].map((r) => new Promise((ok, no) => { r.onsuccess = () => ok(r.result); r.onerror = () => no(r.error); })),
            );
            keys.forEach((k, i) => {
              const v = values[i];
              if (v && v.contents) out[String(k)] = Array.from(new Uint8Array(v.contents.buffer ?? v.contents));
            });
          }
          db.close();
        }
        return out;
      })
      .then((files) => Object.fromEntries(Object.entries(files).map(([k, v]) => [k, Buffer.from(v)])));
  }

  async close() {
    await this.page.close();
  }
}

// The one stored file whose path ends in `/name`, or undefined.
export function storedFile(files, name) {
  const hits = Object.keys(files).filter((p) => p === name || p.endsWith('/' + name));
  return hits.length === 1 ? files[hits[0]] : undefined;
}
