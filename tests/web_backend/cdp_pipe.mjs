// A small Chrome DevTools Protocol client over Chromium's debugging pipe, and a static server for the
// page, so the web backend's own browser tests need nothing from npm.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';

const kTypes = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.json': 'application/json',
                 '.png': 'image/png', '.jpg': 'image/jpeg', '.mp3': 'audio/mpeg', '.ttf': 'font/ttf', '.otf': 'font/otf' };

// Serves `dir` on a free loopback port; resolves with {origin, close()}.
export function serveFolder(dir) {
  const root = path.resolve(dir);
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://x');
    const file = path.resolve(root, '.' + decodeURIComponent(url.pathname === '/' ? '/index.html' : url.pathname));
    if (!file.startsWith(root + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { 'Content-Type': kTypes[path.extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-cache' });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((ok) => server.listen(0, '127.0.0.1', () => ok({
    origin: `http://127.0.0.1:${server.address().port}`,
    close: () => new Promise((done) => server.close(done)),
  })));
}

export function findChromium() {
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const candidate = path.join(dir, name);
      if (fs.existsSync(candidate)) return candidate;
    }
  }
  return null;
}

export class Browser {
  // A headless Chromium with a profile folder of its own (kept across pages of this browser, removed on
  // close), driven through its debugging pipe.
  static async launch(executable, profileDir = fs.mkdtempSync(path.join(os.tmpdir(), 'wordlark-cdp-'))) {
    const args = ['--headless=new', '--remote-debugging-pipe', `--user-data-dir=${profileDir}`, '--no-first-run',
                  '--disable-background-networking', '--disable-component-update', '--enable-unsafe-swiftshader',
                  'about:blank'];
    if (process.getuid?.() === 0) args.unshift('--no-sandbox');
    const child = spawn(executable, args, { stdio: ['ignore', 'ignore', 'ignore', 'pipe', 'pipe'] });
    const b = new Browser(child, profileDir);
    await b.send('Target.setDiscoverTargets', { discover: true });
    return b;
  }

  constructor(child, profileDir) {
    this.child = child;
    this.profileDir = profileDir;
    this.nextId = 1;
    this.waiting = new Map();
    this.listeners = [];
    let buffer = '';
    child.stdio[4].on('data', (chunk) => {
      buffer += chunk.toString('utf8');
      let end;
      while ((end = buffer.indexOf('\0')) >= 0) {
        const message = JSON.parse(buffer.slice(0, end));
        buffer = buffer.slice(end + 1);
        if (message.id && this.waiting.has(message.id)) {
          const { ok, fail } = this.waiting.get(message.id);
          this.waiting.delete(message.id);
          if (message.error) fail(new Error(message.error.message));
          else ok(message.result);
        } else if (message.method) {
          for (const l of this.listeners) l(message);
        }
      }
    });
  }

  send(method, params = {}, sessionId = undefined) {
    const id = this.nextId++;
    const message = { id, method, params };
    if (sessionId) message.sessionId = sessionId;
    this.child.stdio[3].write(JSON.stringify(message) + '\0');
    return new Promise((ok, fail) => this.waiting.set(id, { ok, fail }));
  }

  // The first event `method` of `sessionId` for which `test` holds.
  event(method, sessionId, test = () => true, timeoutMs = 30000) {
    return new Promise((ok, fail) => {
      const timer = setTimeout(() => fail(new Error(`no ${method} within ${timeoutMs} ms`)), timeoutMs);
      const l = (m) => {
        if (m.method === method && (!sessionId || m.sessionId === sessionId) && test(m.params)) {
          clearTimeout(timer);
          this.listeners.splice(this.listeners.indexOf(l), 1);
          ok(m.params);
        }
      };
      this.listeners.push(l);
    });
  }

  // A new tab on `url` with the phone's size; resolves with its page.
  async open(url) {
    const { targetId } = await this.send('Target.createTarget', { url: 'about:blank' });
    const { sessionId } = await this.send('Target.attachToTarget', { targetId, flatten: true });
    const page = new Page(this, targetId, sessionId);
    await page.send('Emulation.setDeviceMetricsOverride', { width: 412, height: 915, deviceScaleFactor: 1, mobile: true });
    await page.send('Page.enable');
    await page.send('Runtime.enable');
    await page.send('Page.navigate', { url });
    return page;
  }

  async close() {
    const exited = new Promise((ok) => (this.child.exitCode !== null ? ok() : this.child.once('exit', ok)));
    this.send('Browser.close').catch(() => {});
    const killer = setTimeout(() => this.child.kill('SIGKILL'), 5000);
    await exited;
    clearTimeout(killer);
    fs.rmSync(this.profileDir, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
  }
}

class Page {
  constructor(browser, targetId, sessionId) {
    Object.assign(this, { browser, targetId, sessionId });
  }

  send(method, params = {}) {
    return this.browser.send(method, params, this.sessionId);
  }

  async evaluate(expression) {
    const r = await this.send('Runtime.evaluate', { expression, awaitPromise: true, returnByValue: true });
    if (r.exceptionDetails) throw new Error(`${expression}: ${r.exceptionDetails.exception?.description ?? r.exceptionDetails.text}`);
    return r.result.value;
  }

  // Polls `expression` until it is true.
  async waitFor(expression, timeoutMs = 60000) {
    const end = Date.now() + timeoutMs;
    while (!(await this.evaluate(`(() => { try { return !!(${expression}); } catch (e) { return false; } })()`))) {
      if (Date.now() > end) throw new Error(`waited ${timeoutMs} ms for ${expression}`);
      await new Promise((ok) => setTimeout(ok, 50));
    }
  }

  // The tab goes as a killed one does: no unload, nothing more of its work.
  async kill() {
    await this.browser.send('Target.closeTarget', { targetId: this.targetId });
  }
}
