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
