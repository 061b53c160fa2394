// The page in the engines behind the other phone browsers: Firefox ESR through the pinned puppeteer-core
// over WebDriver BiDi, and WebKitGTK (the engine of Safari) through its WebKitWebDriver over classic W3C
// WebDriver. Both draw in a window, so they run on an Xvfb display of their own, beside a PulseAudio
// server with a null sink (without a sound server Firefox's audio context never starts, and WebKitGTK's
// page process crashed in software GL). Each driver offers the same few calls to the tests:
//   evaluate(fn, ...args)  runs fn in the page (a promise it returns is awaited) and gives its result
//   touch(kind, x, y)      a finger going "down", "move" or "up" at page (CSS) coordinates
//   type(text)             keys for the focused element, a character at a time; backspace(n)
//   reload(), close()
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

const kStartLimitMs = 30000;

function waitFor(what, test, limitMs = kStartLimitMs) {
  return new Promise((resolve, reject) => {
    const end = Date.now() + limitMs;
    const poll = async () => {
      let value;
      try {
        value = await test();
      } catch {
        value = null;
      }
      if (value) return resolve(value);
      if (Date.now() > end) return reject(new Error(`${what} did not start within ${limitMs} ms`));
      setTimeout(poll, 100);
    };
    poll();
  });
}

function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

function stopChild(child) {
  return new Promise((resolve) => {
    if (!child || child.exitCode !== null || child.signalCode !== null) return resolve();
    const timer = setTimeout(() => child.kill('SIGKILL'), 5000);
    child.once('exit', () => {
      clearTimeout(timer);
      resolve();
    });
    child.kill('SIGTERM');
  });
}

// An X display and a sound server of our own, removed at stop(); `env` is what a browser needs of them.
export async function startDesk() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'wordlark-desk-'));
  const children = [];
  try {
    // Xvfb picks a free display number and writes it to the descriptor given.
    const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'],
                       { stdio: ['ignore', 'ignore', 'pipe', 'pipe'] });
    children.push(xvfb);
    let number = '';
    xvfb.stdio[3].setEncoding('utf8');
    xvfb.stdio[3].on('data', (d) => { number += d; });
    const display = await waitFor('Xvfb', () => /\d+\n/.test(number) && `:${number.trim()}`);
    const socket = path.join(dir, 'pulse.sock');
    const pulse = spawn('pulseaudio', ['-n', '--daemonize=no', '--exit-idle-time=-1', '--use-pid-file=no',
      `--load=module-native-protocol-unix socket=${socket} auth-anonymous=1`, '--load=module-null-sink sink_name=wordlark'],
    { stdio: 'ignore', env: { ...process.env, HOME: dir, XDG_RUNTIME_DIR: dir } });
    children.push(pulse);
    await waitFor('pulseaudio', () => fs.existsSync(socket));
    const env = { DISPLAY: display, PULSE_SERVER: `unix:${socket}`, XDG_RUNTIME_DIR: dir, LANG: 'en_US.UTF-8' };
    return {
      env,
      async stop() {
        for (const c of children.reverse()) await stopChild(c);
        fs.rmSync(dir, { recursive: true, force: true });
      },
    };
  } catch (e) {
    for (const c of children.reverse()) await stopChild(c);
    fs.rmSync(dir, { recursive: true, force: true });
    throw e;
  }
}

// Firefox ESR in a window on the desk, the profile's screen and user agent, touch events on.
export class FirefoxDriver {
  static async open(desk, profile, url) {
    const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'wordlark-firefox-'));
    const browser = await puppeteer.launch({
      browser: 'firefox',
      protocol: 'webDriverBiDi',
      executablePath: process.env.WORDLARK_FIREFOX || '/usr/bin/firefox-esr',
      headless: false,
      userDataDir,
      env: { ...process.env, ...desk.env },
      extraPrefsFirefox: {
        'general.useragent.override': profile.userAgent,
        'dom.w3c_touch_events.enabled': 1,
        'media.autoplay.default': 0,
        'media.autoplay.blocking_policy': 0,
      },
    });
    const page = (await browser.pages())[0] || (await browser.newPage());
    await page.setViewport(profile.viewport);
    const d = new FirefoxDriver(browser, page, userDataDir);
    await page.goto(url, { waitUntil: 'load' });
    return d;
  }

  constructor(browser, page, userDataDir) {
    this.browser = browser;
    this.page = page;
    this.userDataDir = userDataDir;
    this.name = 'Firefox';
  }

  evaluate(fn, ...args) {
    return this.page.evaluate(fn, ...args);
  }

  async touch(kind, x, y) {
    const t = this.page.touchscreen;
    if (kind === 'down') await t.touchStart(x, y);
    else if (kind === 'move') await t.touchMove(x, y);
    else await t.touchEnd();
  }

  async type(text) {
    await this.page.keyboard.type(text);
  }

  async backspace(n) {
    for (let i = 0; i < n; ++i) await this.page.keyboard.press('Backspace');
  }

  async reload() {
    await this.page.reload({ waitUntil: 'load' });
  }

  async close() {
    try {
      await this.browser.close();
    } finally {
      fs.rmSync(this.userDataDir, { recursive: true, force: true });
    }
  }
}

// WebKitGTK's MiniBrowser driven by WebKitWebDriver: its window sized as the profile's screen.
export class WebKitDriver {
  static async open(desk, profile, url) {
    const port = await freePort();
    const driver = spawn(process.env.WORDLARK_WEBKIT_DRIVER || 'WebKitWebDriver', [`--port=${port}`],
                         { stdio: 'ignore', env: { ...process.env, ...desk.env } });
    const d = new WebKitDriver(driver, `http://127.0.0.1:${port}`);
    try {
      await waitFor('WebKitWebDriver', () => fetch(`${d.base}/status`).then((r) => r.ok));
      const binary = process.env.WORDLARK_MINIBROWSER || '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';
      const session = await d.call('POST', '/session', {
        capabilities: {
          alwaysMatch: {
            browserName: 'MiniBrowser',
            'webkitgtk:browserOptions': { binary, args: ['--automation', `--user-agent=${profile.userAgent}`] },
          },
        },
      });
      d.session = `/session/${session.sessionId}`;
      const { width, height } = profile.viewport;
      await d.call('POST', `${d.session}/window/rect`, { width, height });
      // The window's outer size includes nothing else in automation mode; the page's is what counts.
      const inner = await d.evaluate(() => [innerWidth, innerHeight]);
      if (inner[0] !== width || inner[1] !== height) {
        await d.call('POST', `${d.session}/window/rect`, { width: 2 * width - inner[0], height: 2 * height - inner[1] });
      }
      await d.call('POST', `${d.session}/url`, { url });
      return d;
    } catch (e) {
      await d.close();
      throw e;
    }
  }

  constructor(child, base) {
    this.child = child;
    this.base = base;
    this.session = null;
    this.name = 'WebKitGTK';
  }

  async call(method, route, body) {
    const r = await fetch(this.base + route, {
      method,
      headers: { 'Content-Type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const answer = await r.json().catch(() => ({}));
    if (!r.ok) throw new Error(`WebDriver ${method} ${route}: ${r.status} ${JSON.stringify(answer.value ?? answer)}`);
    return answer.value;
  }

  // The function's text runs in the page; WebDriver awaits a promise it returns.
  evaluate(fn, ...args) {
    return this.call('POST', `${this.session}/execute/sync`, { script: `return (${fn}).apply(null, arguments);`, args });
  }

  async touch(kind, x, y) {
    const finger = { type: 'pointer', id: 'finger', parameters: { pointerType: 'touch' }, actions: [] };
    if (kind !== 'up') finger.actions.push({ type: 'pointerMove', x: Math.round(x), y: Math.round(y), origin: 'viewport', duration: 0 });
    if (kind === 'down') finger.actions.push({ type: 'pointerDown', button: 0 });
    if (kind === 'up') finger.actions.push({ type: 'pointerUp', button: 0 });
    // WebKitWebDriver now and then answers an action with 500 while the page's process is busy (seen once
    // in a loaded run): the action was not performed, so it is given again, as a child taps again.
    for (let tries = 1; ; ++tries) {
      try {
        await this.call('POST', `${this.session}/actions`, { actions: [finger] });
        return;
      } catch (e) {
        if (tries >= 3 || !/: 500 /.test(e.message)) throw e;
        await this.call('DELETE', `${this.session}/actions`).catch(() => {});
        await new Promise((done) => setTimeout(done, 250));
      }
    }
  }

  async type(text) {
    const actions = [];
    for (const c of text) actions.push({ type: 'keyDown', value: c }, { type: 'keyUp', value: c });
    await this.call('POST', `${this.session}/actions`, { actions: [{ type: 'key', id: 'keys', actions }] });
  }

  async backspace(n) {
    await this.type('\uE003'.repeat(n));
  }

  async reload() {
    await this.call('POST', `${this.session}/refresh`, {});
  }

  async close() {
    try {
      if (this.session) await this.call('DELETE', this.session);
    } catch {
      // the session went with the browser
    }
    await stopChild(this.child);
  }
}

const kWaitMs = 30000;
const kBootMs = 120000;
const pause = (ms) => new Promise((r) => setTimeout(r, ms));

// The Wordlark page in one of these engines, driven by touch as a child does, with the same calls as
// WordlarkPage (wordlark_page.mjs) for what a visit needs. Every wait polls the page's `window.wordlark`.
export class EnginePage {
  // Starts a desk and `Driver` (FirefoxDriver or WebKitDriver) on it, set up as `profile`, at `url`.
  static async open(Driver, profile, url) {
    const desk = await startDesk();
    try {
      return new EnginePage(desk, await Driver.open(desk, profile, url), profile);
    } catch (e) {
      await desk.stop();
      throw e;
    }
  }

  constructor(desk, driver, profile) {
    this.desk = desk;
    this.d = driver;
    this.profile = profile;
  }

  evaluate(fn, ...args) {
    return this.d.evaluate(fn, ...args);
  }

  // Polls the page until `fn(arg)` gives something true, and gives that.
  async until(what, fn, arg, limit = kWaitMs) {
    const end = Date.now() + limit;
    for (;;) {
      const v = await this.d.evaluate(fn, arg);
      if (v) return v;
      if (Date.now() > end) throw new Error(`${what}: not within ${limit} ms`);
      await pause(50);
    }
  }

  waitForReady(what = 'the first menu frame') {
    return this.until(what, () => window.wordlark?.ready === true, undefined, kBootMs);
  }

  content() {
    return this.d.evaluate(() => ({ width: window.wordlark.content.width, height: window.wordlark.content.height }));
  }

  frames() {
    return this.d.evaluate(() => window.wordlark.frames);
  }

  async waitFrames(n) {
    const start = await this.frames();
    await this.until(`${n} frames`, (k) => window.wordlark.frames >= k, start + n);
  }

  scene() {
    return this.d.evaluate(() => window.wordlark.scene);
  }

  waitForScene(name) {
    return this.until(`scene ${name}`, (s) => window.wordlark.scene === s && !window.wordlark.transitioning, name);
  }

  // The files of every sound played so far.
  sounds() {
    return this.d.evaluate(() => window.wordlark.sounds.map((s) => s.file));
  }

  // Waits until the page has played `file` at least `count` times in all.
  waitForSound(file, count = 1, limit = kWaitMs) {
    return this.until(`sound ${file}`, ([f, n]) => window.wordlark.sounds.filter((s) => s.file === f).length >= n, [file, count], limit);
  }

  // Waits until a line the page wrote to its console contains `text`.
  waitForConsole(text, limit = kWaitMs) {
    return this.until(`a console line with "${text}"`, (t) => window.wordlark.console.some((l) => l.includes(t)), text, limit);
  }

  waitForTextField() {
    return this.until('the text field focused', () => ['INPUT', 'TEXTAREA'].includes(document.activeElement?.tagName));
  }

  // Content units to page coordinates, from the canvas's box and the logical screen this device must get.
  async toPage(x, y) {
    const { width: W, height: H } = this.profile.content;
    const [left, top, width, height, cw, ch] = await this.d.evaluate(() => {
      const c = document.getElementById('wordlark-canvas'), r = c.getBoundingClientRect();
      return [r.left, r.top, r.width, r.height, c.width, c.height];
    });
    const scale = Math.min(cw / W, ch / H);
    const ox = (cw - W * scale) / 2, oy = (ch - H * scale) / 2;
    return [left + ((ox + x * scale) * width) / cw, top + ((oy + y * scale) * height) / ch];
  }

  // A finger down for a couple of frames, as on a device.
  async tap(x, y) {
    const [px, py] = await this.toPage(x, y);
    await this.d.touch('down', px, py);
    await this.waitFrames(2);
    await this.d.touch('up', px, py);
    await this.waitFrames(1);
  }

  // Taps again, as a child does, until the screen `name` shows.
  async tapUntilScene(x, y, name, tries = 8) {
    for (let i = 0; i < tries; ++i) {
      await this.tap(x, y);
      try {
        await this.until(`scene ${name}`, (s) => window.wordlark.scene === s, name, 3000);
        return this.waitForScene(name);
      } catch {
        // not taken yet
      }
    }
    throw new Error(`${name} did not come after ${tries} taps`);
  }

  type(text) {
    return this.d.type(text);
  }

  backspace(n) {
    return this.d.backspace(n);
  }

  async reload() {
    await this.d.reload();
    await this.waitForReady('the first menu frame after the reload');
  }

  async close() {
    try {
      await this.d.close();
    } finally {
      await this.desk.stop();
    }
  }
}
