// Drives the page through nginx's TLS in Chromium: a secure context on the site's own name, the
// certificate from the throwaway authority, the wasm loaded, the service worker registered and the
// protocol answered on the same origin. Settings come from run.sh.
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const webTests = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../web');
const { findChromium, chromiumFlags } = await import(path.join(webTests, 'lib/chromium.mjs'));
const puppeteer = createRequire(path.join(webTests, 'package.json'))('puppeteer-core');

const site = process.env.SITE;
const siteName = process.env.SITE_NAME;
const executablePath = findChromium();
if (!executablePath) {
  console.log('page over TLS skipped: no Chromium');
  process.exit(77);
}
const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'wordlark-tls-'));
const browser = await puppeteer.launch({
  executablePath,
  headless: true,
  userDataDir,
  args: [
    ...chromiumFlags(),
    `--host-resolver-rules=MAP ${siteName} 127.0.0.1`,
    `--ignore-certificate-errors-spki-list=${process.env.CA_SPKI}`,
  ],
});
try {
  const page = await browser.newPage();
  await page.setViewport({ width: 360, height: 740, isMobile: true, hasTouch: true, deviceScaleFactor: 2 });
  const wasm = page.waitForResponse((r) => r.url().endsWith('.wasm') && r.status() === 200, { timeout: 60000 });
  const answer = await page.goto(`${site}/`, { waitUntil: 'load', timeout: 60000 });
  assert.equal(answer.status(), 200);
  const security = answer.securityDetails();
  assert.ok(security, 'the page came over TLS');
  assert.equal(security.issuer(), 'Wordlark throwaway authority');
  assert.equal(security.subjectName(), siteName);
  await wasm;
  const state = await page.evaluate(async () => {
    const list = await fetch('ranking_all.php?');
    const ready = 'serviceWorker' in navigator ? navigator.serviceWorker.ready : Promise.resolve(null);
    const registration = await Promise.race([ready, new Promise((resolve) => setTimeout(() => resolve(null), 30000))]);
    return {
      secure: window.isSecureContext,
      origin: location.origin,
      listStatus: list.status,
      listType: list.headers.get('content-type'),
      worker: registration ? registration.active?.scriptURL ?? '' : '',
      camera: !!navigator.mediaDevices?.getUserMedia,
    };
  });
  assert.equal(state.secure, true, 'a secure context: installable, with the camera');
  assert.equal(state.origin, site);
  assert.equal(state.listStatus, 200);
  assert.match(state.listType, /^application\/json/);
  assert.ok(state.worker.startsWith(site), `the service worker from the site: ${state.worker}`);
  assert.equal(state.camera, true);
  const shot = path.join(os.tmpdir(), 'wordlark-page-over-tls.png');
  await page.screenshot({ path: shot });
  console.log(`page over TLS: ${site} secure, ${state.worker}; screenshot ${shot}`);
} finally {
  await browser.close();
  fs.rmSync(userDataDir, { recursive: true, force: true });
}
