// What a test needs to see of the page's offline side: the build's service worker as tools/web/offline.py
// wrote it, the caches in the browser, and a copy of the page that a test may rebuild.
import { execFileSync } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { env } from './env.mjs';

const kInstallLimitMs = 120000;

// The build written into a site's sw.js: { hash, files: [[path, digest]] }.
export function siteBuild(site) {
  const text = fs.readFileSync(path.join(site, 'sw.js'), 'utf8');
  const m = /^const BUILD = (\{.*\});$/m.exec(text);
  if (!m) throw new Error(`${site}/sw.js holds no build`);
  return JSON.parse(m[1]);
}

// A throwaway copy of the built page, removed by the returned function.
export function copySite() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'wordlark-site-'));
  // Each file keeps its time, as the build wrote it (a compressed copy has its file's time exactly).
  fs.cpSync(env.webDir, dir, { recursive: true, preserveTimestamps: true });
  return { dir, remove: () => fs.rmSync(dir, { recursive: true, force: true }) };
}

// The build step that names the cache, run again over a changed copy (as `make web` does after a change).
export function rewriteWorker(site) {
  execFileSync('python3', [path.join(env.root, 'tools/web/offline.py'), site, path.join(env.root, 'src/app/web/sw.js')]);
}

export function sha256(bytes) {
  return crypto.createHash('sha256').update(bytes).digest('hex');
}

// Waits until a worker controls the page and its install has filled its cache (activation comes only
// after that).
export async function waitForOffline(page, timeout = kInstallLimitMs) {
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout, polling: 100 });
}

// After a start with a new build on the server: waits until the new worker has installed beside the old
// one and waits its turn. The start's own look for a new worker is asked for again now: Chromium holds
// that look back 55 to 80 s after a reload (measured), and one wait in the page may not pass the
// protocol's three minutes.
export async function waitForWaitingWorker(page, timeout = kInstallLimitMs) {
  await page.evaluate(async () => {
    const reg = await navigator.serviceWorker.getRegistration();
    if (reg && !reg.waiting && !reg.installing) await reg.update().catch(() => {});
  });
  await page.waitForFunction(async () => !!(await navigator.serviceWorker.getRegistration())?.waiting, { timeout, polling: 200 });
}

// Cache names of the origin, and the entries of one: { path: sha256 of the body }.
export function cacheNames(page) {
  return page.evaluate(() => caches.keys());
}

export async function cacheContents(page, name) {
  return page.evaluate(async (n) => {
    const cache = await caches.open(n);
    const hex = (buf) => Array.from(new Uint8Array(buf), (b) => b.toString(16).padStart(2, '0')).join('');
    const digestOf = async (req) => [
      decodeURIComponent(new URL(req.url).pathname).slice(1),
      hex(await crypto.subtle.digest('SHA-256', await (await cache.match(req)).arrayBuffer())),
    ];
    // A few dozen at a time: one by one, the round trips to the cache take long on a busy machine.
    const requests = await cache.keys(), out = {};
    for (let i = 0; i < requests.length; i += 64) {
      for (const [path, digest] of await Promise.all(requests.slice(i, i + 64).map(digestOf))) out[path] = digest;
    }
    return out;
  }, name);
}
